#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/GpuResource.hpp"

namespace engine {

/// Triangle mesh in model units: positions, normals, per-vertex colours and texture coordinates,
/// and indices (three per triangle). A face is the front when its corners run clockwise as seen
/// from outside (the convention of the left-handed world). Call markChanged() after editing the
/// arrays so the renderer uploads them again.
class Mesh : public GpuResource {
public:
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colors;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;

    /// Optional runs of the index list with their own bounds (in model units). When the mesh is drawn
    /// once (terrain tiles) the renderer draws only the runs in view, in one call, and beyond
    /// `chunkDetailDistance` a chunk's coarser versions (every second, every fourth sample).
    struct Chunk {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
        glm::vec3 center{0};
        float radius = 0;
        std::uint32_t coarseFirst[2] = {0, 0};
        std::uint32_t coarseCount[2] = {0, 0};
    };
    std::vector<Chunk> chunks;
    /// World distance from which chunks use their first coarse version; the second from 2.5 times
    /// as far. 0 keeps full detail everywhere.
    float chunkDetailDistance = 0;

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t triangleCount() const { return indices.size() / 3; }

    /// Smooth normals from the triangles (area weighted).
    void recalculateNormals();
    /// Centre and radius of a sphere around every vertex (the renderer culls with it).
    void recalculateBounds();
    glm::vec3 boundsCenter() const {
        refreshBounds();
        return boundsCenter_;
    }
    float boundsRadius() const {
        refreshBounds();
        return boundsRadius_;
    }

    /// Appends a box of the given size centred on `center`, turned by `rotation`, in one colour,
    /// with flat normals and 0..1 texture coordinates on each face.
    void appendBox(glm::vec3 center, glm::vec3 size, glm::vec4 color,
                   glm::quat rotation = glm::quat(1, 0, 0, 0));
    /// Appends a flat quad facing up (+y) of the given size in x and z, centred on `center`.
    void appendQuadUp(glm::vec3 center, glm::vec2 size, glm::vec4 color);
    /// Appends another mesh moved by `offset`.
    void append(const Mesh& other, glm::vec3 offset = glm::vec3(0));

    static std::shared_ptr<Mesh> box(glm::vec3 size, glm::vec4 color = glm::vec4(1));

private:
    /// The append functions leave the bounds to the next reader, so a mesh built from many parts
    /// walks its vertices once instead of once per part.
    void refreshBounds() const {
        if (boundsStale_) computeBounds();
    }
    void computeBounds() const;

    mutable glm::vec3 boundsCenter_{0};
    mutable float boundsRadius_ = 0;
    mutable bool boundsStale_ = false;
};

} // namespace engine
