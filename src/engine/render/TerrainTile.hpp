#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/RenderComponent.hpp"

namespace engine {

/// One terrain tile: a height grid over a rectangle whose corner of smallest x and z is the object's
/// position, drawn with one diffuse texture stretched over the whole tile (its first layer). Until a
/// texture is given the tile shows the default terrain texture. A tile's own texture is drawn with
/// the centres of its edge pixels on the tile's edges, so pictures whose edge pixels show the
/// ground along the edge meet their neighbours' without a step in colour.
class TerrainTile : public RenderComponent {
public:
    TerrainTile() : RenderComponent(RenderKind::Terrain) {}

    /// `samples` points per side (at least 2), covering `size` world units in x and z; `heights` in
    /// world units, row by row from the smallest z, each row from the smallest x. A short array is
    /// padded with zeros.
    void setHeights(int samples, Vec2 size, std::vector<float> heights);
    /// The same from a grid one sample larger on every side ((samples + 2)^2 values in the same
    /// order, starting one cell outside the corner). The ring outside the tile only shapes the
    /// normals along its edges, so that neighbouring tiles cut from one ground meet without a
    /// seam in their lighting. A short array is padded with zeros.
    void setHeightsWithBorder(int samples, Vec2 size, const std::vector<float>& bordered);
    int samples() const { return samples_; }
    Vec2 size() const { return size_; }
    /// Height of the surface in world units at a world position (bilinear; edge values outside).
    float heightAt(Vec3 world) const;

    /// The texture of the tile's first layer; null puts back the default.
    void setDiffuseTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& diffuseTexture() const { return texture_; }
    bool hasOwnTexture() const { return texture_ != nullptr; }

    /// Built on first use after the heights change: a tile nobody draws never builds one.
    const Mesh& mesh() const;
    const Material& material() const { return *material_; }

private:
    void rebuildMesh();
    /// Sets the grid's texture coordinates for a picture of `width` x `height` pixels (0: the
    /// whole 0..1 range).
    void fitUvs(int width, int height);
    float sample(int x, int z) const;
    /// Height at a sample that may lie one step outside the tile: from the border ring when the
    /// tile has one, else the nearest edge sample.
    float sampleOrBorder(int x, int z) const;

    int samples_ = 2;
    Vec2 size_{1, 1};
    std::vector<float> heights_ = std::vector<float>(4, 0.0f);
    /// (samples + 2)^2 heights with the ring outside the tile, or empty.
    std::vector<float> border_;
    std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
    std::shared_ptr<Material> material_ = Material::textured(Texture::defaultTerrain());
    std::shared_ptr<Texture> texture_;
    int uvWidth_ = 0, uvHeight_ = 0;
    /// The heights changed since the mesh was built.
    bool meshStale_ = false;
};

} // namespace engine
