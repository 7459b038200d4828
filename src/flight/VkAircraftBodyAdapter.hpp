#pragma once

#include "engine/physics/RigidBody.hpp"
#include "flight/model/VkModelBody.hpp"

#include <glm/geometric.hpp>

/// The engine rigid body as the aerodynamic model sees it. Within a model step (between
/// `beginStep` and `endStep`) the body's state is read once and served from here; outside a step
/// every call goes straight to the body.
class VkAircraftBodyAdapter final : public VkModelBody {
public:
    explicit VkAircraftBodyAdapter(engine::RigidBody& body) : rb(body) {}

    glm::vec3 position() const override { return _inStep ? _position : rb.position(); }
    glm::quat rotation() const override { return _inStep ? _rotation : rb.rotation(); }
    glm::vec3 velocity() const override { return _inStep ? _velocity : rb.velocity(); }
    glm::vec3 angularVelocity() const override { return _inStep ? _angularVelocity : rb.angularVelocity(); }
    /// v + w x (p - centre of mass), the body's own formula on the same values.
    glm::vec3 velocityAtPoint(const glm::vec3& p) const override {
        return _inStep ? _velocity + glm::cross(_angularVelocity, p - _centerOfMass) : rb.velocityAtPoint(p);
    }
    void addForceAtPosition(const glm::vec3& f, const glm::vec3& p) override { rb.addForceAtPosition(f, p); }
    void addRelativeForce(const glm::vec3& f) override { rb.addRelativeForce(f); }
    void addRelativeTorque(const glm::vec3& t) override { rb.addRelativeTorque(t); }

    void beginStep() override {
        _position = rb.position();
        _rotation = rb.rotation();
        _velocity = rb.velocity();
        _angularVelocity = rb.angularVelocity();
        _centerOfMass = rb.worldCenterOfMass();
        _inStep = true;
    }
    void endStep() override { _inStep = false; }

    engine::RigidBody& rb;

private:
    bool _inStep = false;
    glm::vec3 _position{0.0f};
    glm::quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _velocity{0.0f};
    glm::vec3 _angularVelocity{0.0f};
    glm::vec3 _centerOfMass{0.0f};
};
