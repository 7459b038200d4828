/*
 * Keeps a capsule's radius, height and axis in valid ranges and turns them into the Bullet capsule
 * of the matching axis, scaled to world size.
 */
#include "engine/physics/CapsuleCollider.hpp"

#include <algorithm>

#include "engine/physics/detail/BuiltShape.hpp"

namespace engine {

CapsuleCollider::CapsuleCollider(float radius, float height, int direction, Vec3 center)
    : radius_(std::abs(radius)), height_(std::abs(height)), direction_(std::clamp(direction, 0, 2)) {
    setCenter(center);
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = std::abs(radius);
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    height_ = std::abs(height);
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    direction_ = std::clamp(axis, 0, 2);
    shapeChanged();
}

void CapsuleCollider::buildShape(physics_detail::BuiltShape& out, Vec3 scale, bool) const {
    const float along = scale[direction_];
    // Caps stay round, so the larger of the two cross-axis scales sets the radius.
    const float across = std::max(scale[(direction_ + 1) % 3], scale[(direction_ + 2) % 3]);
    const float r = std::max(radius_ * across, 1e-4f);
    // Bullet takes the length between the cap centres, not the whole height. Radius 0.5 and height
    // 2 along y at scale (1, 3, 2) give r = 1 and 6 - 2 = 4. A height below the diameter leaves a
    // sphere.
    const float cylinder = std::max(height_ * along - 2.0f * r, 0.0f);
    switch (direction_) {
    case 0:
        out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        break;
    case 2:
        out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        break;
    default:
        out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        break;
    }
    out.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
}

} // namespace engine
