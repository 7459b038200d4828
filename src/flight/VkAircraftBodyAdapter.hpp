#pragma once

#include "engine/physics/RigidBody.hpp"
#include "flight/model/VkModelBody.hpp"

/// The engine rigid body as the aerodynamic model sees it.
class VkAircraftBodyAdapter : public VkModelBody {
public:
    explicit VkAircraftBodyAdapter(engine::RigidBody& body) : rb(body) {}

    glm::vec3 position() const override { return rb.position(); }
    glm::quat rotation() const override { return rb.rotation(); }
    glm::vec3 velocity() const override { return rb.velocity(); }
    glm::vec3 angularVelocity() const override { return rb.angularVelocity(); }
    glm::vec3 velocityAtPoint(const glm::vec3& p) const override { return rb.velocityAtPoint(p); }
    void addForceAtPosition(const glm::vec3& f, const glm::vec3& p) override { rb.addForceAtPosition(f, p); }
    void addRelativeForce(const glm::vec3& f) override { rb.addRelativeForce(f); }
    void addRelativeTorque(const glm::vec3& t) override { rb.addRelativeTorque(t); }

    engine::RigidBody& rb;
};
