#pragma once

#include <glm/common.hpp>

#include "engine/core/Transform.hpp"
#include "engine/physics/detail/BulletMath.hpp"

namespace engine::physics_detail {

/// Size of the transform's world scale along each axis (shapes cannot mirror).
inline Vec3 absScale(const Transform& t) {
    return glm::abs(t.lossyScale());
}

/// The transform's world placement without its scale.
inline Pose worldPose(const Transform& t) {
    return Pose{t.position(), t.rotation()};
}

} // namespace engine::physics_detail
