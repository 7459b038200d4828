#pragma once

#include "engine/physics/Collider.hpp"

namespace engine {

/// A capsule at `center` along one local axis (`direction` 0 = x, 1 = y, 2 = z). `height` is the
/// whole length including both caps; it is never less than the diameter.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    CapsuleCollider(float radius, float height, int direction = 1, Vec3 center = Vec3(0.0f));

    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    int direction() const { return direction_; }
    void setDirection(int axis);

    void buildShape(physics_detail::BuiltShape& out, Vec3 scale, bool onBody) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace engine
