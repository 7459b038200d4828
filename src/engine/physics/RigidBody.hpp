#pragma once

#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace engine {

namespace physics_detail {
struct BodyNode;
class WorldImpl;
} // namespace physics_detail

/// How a force-like value is applied.
enum class ForceMode {
    /// A force (mass * units/s^2) acting over the next physics step.
    Force,
    /// An acceleration (units/s^2) over the next step, whatever the mass.
    Acceleration,
    /// An instant impulse (mass * units/s).
    Impulse,
    /// An instant change of velocity (units/s), whatever the mass.
    VelocityChange,
};

/// A simulated rigid body. Its object's transform follows the body after every physics step, and a
/// transform moved by code is read back (a teleport) before the next one. Colliders on the object
/// and on children without their own body make up its shape.
///
/// Units: mass in mass units, lengths in world units, time in seconds, angles in radians for
/// angular velocities. Axes follow the engine's left-handed convention: a positive angular velocity
/// about an axis turns clockwise seen looking along it; torque = r x F. There is no gyroscopic
/// term: without torques and contacts the angular velocity stays as it is.
///
/// The body joins the physics world in `awake`; everything set before that is kept and applied
/// then. The body never sleeps unless `setSleepingAllowed(true)` or `sleep()`. Non-finite vectors
/// given to the setters and forces are ignored with a debug line; a force or torque of zero does
/// nothing (it wakes no sleeping body).
class RigidBody : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    float mass() const { return mass_; }
    /// Mass (> 0; smaller values are raised to 1e-6). Automatic inertia scales with it.
    void setMass(float mass);

    /// Linear damping per second: each step the velocity is divided by (1 + dt * drag).
    float drag() const { return drag_; }
    void setDrag(float drag);
    /// Angular damping per second, applied like `drag`.
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float angularDrag);

    /// Upper bound of |angular velocity| in rad/s, enforced every step (default 7).
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float radiansPerSecond);

    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);

    /// A kinematic body is moved only by code (setPosition/setRotation or its transform); it pushes
    /// dynamic bodies and ignores forces.
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);

    /// Swept collision detection for fast bodies (projectiles): the motion of every step is swept
    /// against all colliders, so thin colliders are hit at any speed and reported on both sides;
    /// solid colliders also stop the body.
    bool continuousCollision() const { return continuous_; }
    void setContinuousCollision(bool on);

    bool sleepingAllowed() const { return sleepingAllowed_; }
    void setSleepingAllowed(bool allowed);

    /// Puts the body to rest now: its velocities become zero, and the world neither moves it nor
    /// tests it against static colliders (its contacts with them stay as they were) until it
    /// wakes. It wakes when a force, torque or impulse other than zero is added, when code sets its
    /// velocity, position or rotation or changes its settings, or when a moving body touches it;
    /// then it stays awake until the next `sleep()` (or, with sleeping allowed, until it falls
    /// asleep by itself). Nothing happens to a kinematic body or one that is not in a world yet.
    void sleep();
    bool isSleeping() const;

    /// Centre of mass in the object's local coordinates. Automatic (the volume-weighted centre of
    /// the solid colliders) until set; `resetCenterOfMass` makes it automatic again.
    Vec3 centerOfMass() const;
    void setCenterOfMass(Vec3 local);
    void resetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    /// Principal moments of inertia (mass * units^2) about the centre of mass, along the axes
    /// `inertiaTensorRotation` (relative to the object). Automatic (from the solid colliders, their
    /// volumes sharing the mass) until set; `resetInertiaTensor` makes both automatic again.
    Vec3 inertiaTensor() const;
    void setInertiaTensor(Vec3 principalMoments);
    Quat inertiaTensorRotation() const;
    void setInertiaTensorRotation(Quat local);
    void resetInertiaTensor();

    /// Velocity of the centre of mass, world units/s.
    Vec3 velocity() const;
    void setVelocity(Vec3 worldVelocity);
    /// Angular velocity, world axes, rad/s.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 worldRadiansPerSecond);

    /// World position and rotation of the object (its origin, not the centre of mass). Setting them
    /// moves the body and the transform at once, keeping the velocities.
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);

    /// Velocity of the body's material at a world point: v + w x (p - centre of mass).
    Vec3 velocityAtPoint(Vec3 worldPoint) const;

    void addForce(Vec3 worldForce, ForceMode mode = ForceMode::Force);
    /// A force at a world point: also a torque (p - centre of mass) x F.
    void addForceAtPosition(Vec3 worldForce, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    /// A force given in the object's local axes.
    void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    /// A torque about world axes (mass * units^2 / s^2 for Force).
    void addTorque(Vec3 worldTorque, ForceMode mode = ForceMode::Force);
    /// A torque about the object's local axes.
    void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class physics_detail::WorldImpl;
    void detach();

    physics_detail::BodyNode* node_ = nullptr;
    physics_detail::WorldImpl* world_ = nullptr;
    std::uint64_t id_;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7.0f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    bool continuous_ = false;
    bool sleepingAllowed_ = false;
    bool autoCenterOfMass_ = true;
    bool autoInertia_ = true;
    bool autoInertiaRotation_ = true;
    Vec3 centerOfMass_{0.0f};
    Vec3 inertia_{1.0f};
    Quat inertiaRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    // Kept until the body joins the world.
    Vec3 pendingVelocity_{0.0f};
    Vec3 pendingAngularVelocity_{0.0f};
};

} // namespace engine
