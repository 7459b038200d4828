#pragma once

#include <memory>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.hpp"

namespace engine::physics_detail {

/// A collider's shape as Bullet sees it, with whatever data it references (Bullet's mesh and
/// heightfield shapes keep pointers into it).
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<void> storage;
    /// Extra translation of the shape in the collider's frame, after `center` (world units).
    Vec3 offset{0.0f};
    /// Volume in world units^3, used to share a body's mass between its colliders.
    float volume = 0.0f;
};

} // namespace engine::physics_detail
