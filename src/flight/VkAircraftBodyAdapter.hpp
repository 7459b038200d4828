#pragma once

#include "engine/physics/RigidBody.hpp"
#include "flight/model/VkModelBody.hpp"

#include <glm/geometric.hpp>

#include <cmath>

/// The engine rigid body as the aerodynamic model sees it. Within a model step (between
/// `beginStep` and `endStep`) the body's state is read once and served from here, and the step's
/// forces and torques are added up here and handed to the body as one force and one torque at the
/// end; outside a step every call goes straight to the body.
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
    /// Also the torque (p - centre of mass) x f, as the body would add it.
    void addForceAtPosition(const glm::vec3& f, const glm::vec3& p) override {
        // The body drops a non-finite force with a debug line; it does so here too, alone.
        if (!_inStep || !finite(f) || !finite(p)) return rb.addForceAtPosition(f, p);
        _force += f;
        _torque += glm::cross(p - _centerOfMass, f);
    }
    void addRelativeForce(const glm::vec3& f) override {
        if (!_inStep || !finite(f)) return rb.addRelativeForce(f);
        _force += _rotation * f;
    }
    void addRelativeTorque(const glm::vec3& t) override {
        if (!_inStep || !finite(t)) return rb.addRelativeTorque(t);
        _torque += _rotation * t;
    }

    void beginStep() override {
        _position = rb.position();
        _rotation = rb.rotation();
        _velocity = rb.velocity();
        _angularVelocity = rb.angularVelocity();
        _centerOfMass = rb.worldCenterOfMass();
        _force = glm::vec3(0.0f);
        _torque = glm::vec3(0.0f);
        _inStep = true;
    }
    void endStep() override {
        _inStep = false;
        rb.addForce(_force);
        rb.addTorque(_torque);
    }

    engine::RigidBody& rb;

private:
    static bool finite(const glm::vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    bool _inStep = false;
    glm::vec3 _position{0.0f};
    glm::quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _velocity{0.0f};
    glm::vec3 _angularVelocity{0.0f};
    glm::vec3 _centerOfMass{0.0f};
    /// The step's sums, world axes; the torque about the centre of mass.
    glm::vec3 _force{0.0f};
    glm::vec3 _torque{0.0f};
};
