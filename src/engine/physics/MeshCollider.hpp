#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/Collider.hpp"

namespace engine {

/// A triangle mesh in local coordinates (three indices per triangle). Static, it collides with its
/// exact triangles (both faces). Attached to a rigid body it collides as the convex hull of its
/// vertices, since moving concave meshes are not simulated.
class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    MeshCollider(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);

    /// Replaces the mesh; indices out of range or a count not divisible by three drop the
    /// offending triangles.
    void setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }

    void buildShape(physics_detail::BuiltShape& out, Vec3 scale, bool onBody) const override;

private:
    std::vector<Vec3> vertices_;
    std::vector<std::uint32_t> indices_;
};

} // namespace engine
