#pragma once

#include "flight/model/VkModelBody.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

/// A free rigid body with a diagonal inertia tensor that records every force and torque the model
/// applies, and can integrate them (semi-implicit Euler) for simple flight tests without the engine.
class VkTestBody : public VkModelBody {
public:
    glm::vec3 pos{0.0f};
    glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 vel{0.0f};
    glm::vec3 angVel{0.0f};
    /// Centre of mass in body coordinates.
    glm::vec3 centerOfMass{0.0f};
    float mass = 600.0f;
    glm::vec3 inertia{2000.0f, 2000.0f, 2000.0f};

    glm::vec3 force{0.0f};
    glm::vec3 torque{0.0f};
    glm::vec3 relativeTorque{0.0f};
    glm::vec3 relativeForce{0.0f};
    int forceCalls = 0;

    glm::vec3 position() const override { return pos; }
    glm::quat rotation() const override { return rot; }
    glm::vec3 velocity() const override { return vel; }
    glm::vec3 angularVelocity() const override { return angVel; }
    glm::vec3 worldCenterOfMass() const { return pos + rot * centerOfMass; }
    glm::vec3 velocityAtPoint(const glm::vec3& p) const override {
        return vel + glm::cross(angVel, p - worldCenterOfMass());
    }
    void addForceAtPosition(const glm::vec3& f, const glm::vec3& p) override {
        force += f;
        torque += glm::cross(p - worldCenterOfMass(), f);
        ++forceCalls;
    }
    void addRelativeForce(const glm::vec3& f) override {
        relativeForce += f;
        force += rot * f;
    }
    void addRelativeTorque(const glm::vec3& t) override {
        relativeTorque += t;
        torque += rot * t;
    }

    void clearForces() {
        force = torque = relativeTorque = relativeForce = glm::vec3(0.0f);
        forceCalls = 0;
    }

    /// Advances by dt with the accumulated forces plus gravity, then clears them.
    void integrate(float dt, float gravity = -9.81f) {
        vel += (force / mass + glm::vec3(0.0f, gravity, 0.0f)) * dt;
        const glm::vec3 localTorque = glm::conjugate(rot) * torque;
        glm::vec3 localOmega = glm::conjugate(rot) * angVel;
        localOmega += localTorque / inertia * dt;
        angVel = rot * localOmega;
        pos += vel * dt;
        const float angle = glm::length(angVel) * dt;
        if (angle > 0.0f) rot = glm::normalize(glm::angleAxis(angle, glm::normalize(angVel)) * rot);
        clearForces();
    }
};
