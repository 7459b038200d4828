#pragma once

#include "engine/physics/Collider.hpp"

namespace engine {

/// A sphere of `radius` (local units, scaled by the largest axis of the world scale) at `center`.
class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius, Vec3 center = Vec3(0.0f));

    float radius() const { return radius_; }
    void setRadius(float radius);

    void buildShape(physics_detail::BuiltShape& out, Vec3 scale, bool onBody) const override;

private:
    float radius_ = 0.5f;
};

} // namespace engine
