/*
 * Turns a remote player's updates into a proxy that flies on by itself. apply() takes each
 * received state: it stores the inputs, sets velocity and spin, then either snaps the pose or
 * queues small steps toward it. writeControls() hands the stored inputs to the flight model
 * between updates.
 */
#include "scenes/online/VkProxyPilot.hpp"

#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"

#include <cmath>

void VkProxyPilot::writeControls(const VkAircraft&, VkControls& c) {
    c.rudderInput = rudder;
    c.elevatorInput = elevator;
    c.aileronInput = aileron;
    c.throttleInput = throttle;
    c.triggerInput = trigger;
    c.wheel_brake_input = false;
}

VkProxyPilot::Correction VkProxyPilot::apply(VkAircraft& proxy, const vkarena::AircraftState& s,
                                             float cameraDistance, std::int64_t nowMs, bool first) {
    rudder = s.rudder;
    elevator = s.elevator;
    aileron = s.aileron;
    throttle = s.throttle;
    proxy.rudderInput = s.rudder;
    proxy.elevatorInput = s.elevator;
    proxy.aileronInput = s.aileron;
    proxy.throttleInput = s.throttle;

    const bool longSilence = lastUpdateMs_ >= 0 && nowMs - lastUpdateMs_ > SNAP_AFTER_SILENCE_MS;
    lastUpdateMs_ = nowMs;
    engine::RigidBody* body = proxy.rigidBody;
    // Steps left from the previous update were measured from an older position; kept, they would
    // add to the new correction or undo a snap.
    proxy.positionBlendQueue.clear();
    proxy.rotationBlendQueue.clear();
    if (!body) {
        proxy.transform().setPosition(s.position);
        proxy.transform().setRotation(s.rotation);
        ++snaps_;
        return Correction::Snap;
    }

    const engine::Vec3 present = body->position();
    const engine::Quat presentRotation = body->rotation();
    const engine::Vec3 error = s.position - present;
    const bool finitePresent =
        std::isfinite(present.x) && std::isfinite(present.y) && std::isfinite(present.z);
    const bool jump = !finitePresent || glm::length(error) > SNAP_DISTANCE;
    const bool throughTerrain = !jump && crossesTerrain && crossesTerrain(present, s.position);

    body->setVelocity(s.velocity);
    // Far from the camera the new spin is 4.5% received plus 85.5% present, so it changes gently
    // and fades.
    if (cameraDistance < NEAR_CAMERA || first)
        body->setAngularVelocity(s.angularVelocity);
    else
        body->setAngularVelocity((s.angularVelocity * 0.05f + body->angularVelocity() * 0.95f) * 0.9f);

    if (first || jump || longSilence || throughTerrain) {
        body->setPosition(s.position);
        body->setRotation(s.rotation);
        ++snaps_;
        return Correction::Snap;
    }
    // Position steps are offsets, rotation entries are absolute: an error of 50 units gives 25
    // steps of 2, and the last rotation equals the received one.
    const engine::Vec3 step = error / static_cast<float>(BLEND_FRAMES);
    for (int i = 1; i <= BLEND_FRAMES; ++i) {
        proxy.positionBlendQueue.push_back(step);
        proxy.rotationBlendQueue.push_back(
            engine::slerp(presentRotation, s.rotation, static_cast<float>(i) / BLEND_FRAMES));
    }
    ++blends_;
    return Correction::Blend;
}
