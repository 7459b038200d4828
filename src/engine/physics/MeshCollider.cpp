/*
 * Keeps only the triangles whose indices are valid, then builds one of two shapes from them: a
 * convex hull when the collider moves with a body, or the exact triangles in a bounding volume
 * tree when it is static. World scale is baked into the points.
 */
#include "engine/physics/MeshCollider.hpp"

#include <limits>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include "engine/physics/detail/BuiltShape.hpp"
#include "engine/physics/detail/BulletMath.hpp"

namespace engine {

MeshCollider::MeshCollider(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    setMesh(std::move(vertices), std::move(indices));
}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_.clear();
    // A leftover of one or two indices is dropped: with 7 indices, the loop takes those at 0 and 3
    // and stops.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < vertices_.size() && b < vertices_.size() && c < vertices_.size()) {
            indices_.insert(indices_.end(), {a, b, c});
        }
    }
    shapeChanged();
}

void MeshCollider::buildShape(physics_detail::BuiltShape& out, Vec3 scale, bool onBody) const {
    using physics_detail::toBt;
    if (indices_.empty()) return;
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    // Going through the indices leaves out vertices that no triangle uses.
    for (std::uint32_t i : indices_) {
        lo = glm::min(lo, vertices_[i] * scale);
        hi = glm::max(hi, vertices_[i] * scale);
    }
    const Vec3 extent = hi - lo;
    // This is the volume of the bounding box, not of the mesh: a corner tetrahedron with unit
    // edges counts as 1, not 1/6.
    out.volume = extent.x * extent.y * extent.z;
    if (onBody) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update, which recalcLocalAabb then does once for all
        // points.
        for (std::uint32_t i : indices_) hull->addPoint(toBt(vertices_[i] * scale), false);
        hull->setMargin(0.01f);
        hull->recalcLocalAabb();
        out.shape = std::move(hull);
        return;
    }
    auto mesh = std::make_shared<btTriangleMesh>();
    for (std::size_t i = 0; i < indices_.size(); i += 3) {
        mesh->addTriangle(toBt(vertices_[indices_[i]] * scale), toBt(vertices_[indices_[i + 1]] * scale),
                          toBt(vertices_[indices_[i + 2]] * scale), false);
    }
    out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    // The Bullet shape keeps only a pointer to the mesh, so storage has to own it.
    out.storage = mesh;
}

} // namespace engine
