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
/// texture is given the tile shows the default terrain texture.
class TerrainTile : public RenderComponent {
public:
    TerrainTile() : RenderComponent(RenderKind::Terrain) {}

    /// `samples` points per side (at least 2), covering `size` world units in x and z; `heights` in
    /// world units, row by row from the smallest z, each row from the smallest x. A short array is
    /// padded with zeros.
    void setHeights(int samples, Vec2 size, std::vector<float> heights);
    int samples() const { return samples_; }
    Vec2 size() const { return size_; }
    /// Height of the surface in world units at a world position (bilinear; edge values outside).
    float heightAt(Vec3 world) const;

    /// The texture of the tile's first layer; null puts back the default.
    void setDiffuseTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& diffuseTexture() const { return texture_; }
    bool hasOwnTexture() const { return texture_ != nullptr; }

    const Mesh& mesh() const { return *mesh_; }
    const Material& material() const { return *material_; }

private:
    void rebuildMesh();
    float sample(int x, int z) const;

    int samples_ = 2;
    Vec2 size_{1, 1};
    std::vector<float> heights_ = std::vector<float>(4, 0.0f);
    std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
    std::shared_ptr<Material> material_ = Material::textured(Texture::defaultTerrain());
    std::shared_ptr<Texture> texture_;
};

} // namespace engine
