#include "engine/physics/BoxCollider.hpp"

#include "engine/physics/detail/BuiltShape.hpp"
#include "engine/physics/detail/BulletMath.hpp"

namespace engine {

BoxCollider::BoxCollider(Vec3 size, Vec3 center) : size_(glm::abs(size)) {
    setCenter(center);
}

void BoxCollider::setSize(Vec3 size) {
    size_ = glm::abs(size);
    shapeChanged();
}

void BoxCollider::buildShape(physics_detail::BuiltShape& out, Vec3 scale, bool) const {
    const Vec3 half = glm::max(0.5f * size_ * scale, Vec3(1e-4f));
    // Bullet shrinks its margin for thin boxes, so the box keeps its exact size.
    out.shape = std::make_unique<btBoxShape>(physics_detail::toBt(half));
    out.volume = 8.0f * half.x * half.y * half.z;
}

} // namespace engine
