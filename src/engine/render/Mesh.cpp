/*
 * Builds triangle meshes by appending boxes, quads and other meshes to parallel vertex arrays, and
 * derives normals and a bounding sphere from them. Each append notes the current vertex count as
 * the base for its new indices, marks the bounds stale and bumps the version so the renderer
 * uploads again. The bounds are worked out at the next read, or at once by recalculateBounds().
 * The append functions keep positions, normals, colours and texture coordinates in step, provided
 * they were of equal length before.
 */
#include "engine/render/Mesh.hpp"

#include <algorithm>

#include <glm/geometric.hpp>

namespace engine {

void Mesh::recalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0));
    // Stopping at i + 2 leaves out an incomplete triangle at the end of the index list.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points outwards.
        glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The cross product is not normalised: its length is twice the triangle's area, so larger
        // triangles pull the shared normal more.
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (glm::vec3& n : normals) {
        float len = glm::length(n);
        // Vertices used by no triangle, or only by zero-area ones, have no direction to normalise
        // and get straight up instead of a division by zero.
        n = len > 0 ? n / len : glm::vec3(0, 1, 0);
    }
    markChanged();
}

// Needed after editing `positions` directly, since only the append functions mark the bounds
// stale.
void Mesh::recalculateBounds() {
    computeBounds();
}

// Const because the bounds are a mutable cache filled by the getters. The centre is the middle of
// the axis-aligned box and the radius reaches the farthest vertex: points at x = 0 and x = 4 give
// centre 2, radius 2.
void Mesh::computeBounds() const {
    boundsStale_ = false;
    if (positions.empty()) {
        boundsCenter_ = glm::vec3(0);
        boundsRadius_ = 0;
        return;
    }
    glm::vec3 lo = positions.front(), hi = positions.front();
    for (const glm::vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    boundsCenter_ = (lo + hi) * 0.5f;
    float r2 = 0;
    for (const glm::vec3& p : positions) {
        glm::vec3 d = p - boundsCenter_;
        // Compares squared distances so that a single square root at the end is enough.
        r2 = std::max(r2, glm::dot(d, d));
    }
    boundsRadius_ = std::sqrt(r2);
}

void Mesh::appendBox(glm::vec3 center, glm::vec3 size, glm::vec4 color, glm::quat rotation) {
    glm::vec3 h = size * 0.5f;
    // Each face: outward normal n and in-face axes u, v with v x u = n, so the corners
    // (-u-v, -u+v, +u+v, +u-v) run clockwise seen from outside.
    struct Face {
        glm::vec3 n, u, v;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    // Faces share no vertices, because each corner needs its face's own normal: a box adds 24
    // vertices and 36 indices.
    for (const Face& f : faces) {
        auto base = static_cast<std::uint32_t>(positions.size());
        const glm::vec2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const glm::vec2& c : corners) {
            // The bracket is a corner of the cube from -1 to 1, scaled by the half size. For size
            // (2, 4, 6) the first corner of the +x face is (1, -1, -1) * (1, 2, 3) = (1, -2, -3).
            glm::vec3 local = (f.n + f.u * c.x + f.v * c.y) * h;
            positions.push_back(center + rotation * local);
            normals.push_back(rotation * f.n);
            colors.push_back(color);
            uvs.push_back(glm::vec2(c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f));
        }
        // Two triangles share the diagonal from corner 0 to corner 2; with base 24 they are 24,
        // 25, 26 and 24, 26, 27.
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
    }
    boundsStale_ = true;
    markChanged();
}

void Mesh::appendQuadUp(glm::vec3 center, glm::vec2 size, glm::vec4 color) {
    auto base = static_cast<std::uint32_t>(positions.size());
    glm::vec2 h = size * 0.5f;
    // Read as x and z, this order runs clockwise seen from above, so the front faces up.
    const glm::vec2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const glm::vec2& c : corners) {
        positions.push_back(center + glm::vec3(c.x * h.x, 0, c.y * h.y));
        normals.push_back(glm::vec3(0, 1, 0));
        colors.push_back(color);
        uvs.push_back(glm::vec2(c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f));
    }
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
    boundsStale_ = true;
    markChanged();
}

void Mesh::append(const Mesh& other, glm::vec3 offset) {
    auto base = static_cast<std::uint32_t>(positions.size());
    for (std::size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(other.positions[i] + offset);
        // Missing attributes of the other mesh are filled with defaults (up, white, zero), so the
        // arrays stay equally long.
        normals.push_back(i < other.normals.size() ? other.normals[i] : glm::vec3(0, 1, 0));
        colors.push_back(i < other.colors.size() ? other.colors[i] : glm::vec4(1));
        uvs.push_back(i < other.uvs.size() ? other.uvs[i] : glm::vec2(0));
    }
    // The other mesh's indices count from its own first vertex and must be shifted past those
    // already here.
    for (std::uint32_t idx : other.indices) indices.push_back(base + idx);
    boundsStale_ = true;
    markChanged();
}

std::shared_ptr<Mesh> Mesh::box(glm::vec3 size, glm::vec4 color) {
    auto mesh = std::make_shared<Mesh>();
    mesh->appendBox(glm::vec3(0), size, color);
    return mesh;
}

} // namespace engine
