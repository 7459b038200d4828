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

    /// The model brackets each step with these. Between them the body's state does not change
    /// (forces act only when the physics world steps), so a body may read it once in `beginStep`
    /// and hand on the step's forces in `endStep`. The defaults do nothing.
    virtual void beginStep() {}
    virtual void endStep() {}
};

/// The body's place as the model reads it once per step.
struct VkBodyPose {
    VkBodyPose(const glm::vec3& p, const glm::quat& q)
        : position(p), rotation(q), inverse(glm::conjugate(q)) {}
    explicit VkBodyPose(const VkModelBody& body) : VkBodyPose(body.position(), body.rotation()) {}

    glm::vec3 position;
    glm::quat rotation;
    /// World to body coordinates (the rotation is a unit quaternion).
    glm::quat inverse;
};
