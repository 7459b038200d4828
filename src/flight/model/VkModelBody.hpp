#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

/// The rigid-body operations the aerodynamic model uses, in world units and seconds.
/// `VkAircraft` adapts its engine rigid body to this; tests and benchmarks use a plain integrator.
class VkModelBody {
public:
    virtual ~VkModelBody() = default;
    /// Origin of the body's object in world coordinates.
    virtual glm::vec3 position() const = 0;
    virtual glm::quat rotation() const = 0;
    /// World linear velocity of the centre of mass.
    virtual glm::vec3 velocity() const = 0;
    /// World angular velocity in radians per second.
    virtual glm::vec3 angularVelocity() const = 0;
    virtual glm::vec3 velocityAtPoint(const glm::vec3& worldPoint) const = 0;
    virtual void addForceAtPosition(const glm::vec3& worldForce, const glm::vec3& worldPoint) = 0;
    /// Force in body coordinates through the centre of mass.
    virtual void addRelativeForce(const glm::vec3& localForce) = 0;
    /// Torque in body coordinates.
    virtual void addRelativeTorque(const glm::vec3& localTorque) = 0;
};
