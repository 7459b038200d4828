#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

class Collider;
class GameObject;
class RigidBody;

/// One point where two colliders touch, seen from the collider that receives the callback.
struct ContactPoint {
    /// World position on the surface of the other collider.
    Vec3 point{0.0f};
    /// Unit normal pointing from the other collider toward this one.
    Vec3 normal{0.0f};
    /// Signed distance between the surfaces (negative when they overlap).
    float separation = 0.0f;
};

/// A contact between two solid colliders, as handed to onCollisionEnter/Stay/Exit of the
/// components on `collider`'s object and on its rigid body's object. "Other" is the far side.
/// On exit the geometry is the last one seen while they touched. The pointers are valid for the
/// duration of the callback.
class Collision {
public:
    Collider* collider = nullptr;
    Collider* otherCollider = nullptr;
    GameObject* gameObject = nullptr;
    RigidBody* rigidbody = nullptr;
    std::string otherTag;
    /// Mean of the contact points (world).
    Vec3 point{0.0f};
    /// Mean contact normal, pointing from the other collider toward this one (unit length).
    Vec3 normal{0.0f};
    /// Velocity of the other side minus velocity of this side at `point` (units/s).
    Vec3 relativeVelocity{0.0f};
    /// Impulse the contact applied to this side during the last step (mass units * units/s).
    Vec3 impulse{0.0f};
    std::vector<ContactPoint> contacts;
};

} // namespace engine
