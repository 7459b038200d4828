/*
 * Keeps a non-negative radius and turns it into a Bullet sphere with its volume.
 */
#include "engine/physics/SphereCollider.hpp"

#include <algorithm>

#include "engine/physics/detail/BuiltShape.hpp"

namespace engine {

SphereCollider::SphereCollider(float radius, Vec3 center) : radius_(std::abs(radius)) {
    setCenter(center);
}

void SphereCollider::setRadius(float radius) {
    radius_ = std::abs(radius);
    shapeChanged();
}

void SphereCollider::buildShape(physics_detail::BuiltShape& out, Vec3 scale, bool) const {
    // Radius 0.5 under scale (1, 2, 3) gives 1.5; the floor keeps a zero radius or scale from
    // making an empty sphere.
    const float r = std::max(radius_ * std::max({scale.x, scale.y, scale.z}), 1e-4f);
    out.shape = std::make_unique<btSphereShape>(r);
    out.volume = 4.0f / 3.0f * kPi * r * r * r;
}

} // namespace engine
