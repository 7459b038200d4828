/*
 * Flies an aircraft by feedback: the hold and steer methods read its attitude, speed and spin and
 * write clamped control inputs. Height control feeds vertical-speed control, which feeds pitch
 * control, and yaw control feeds roll control. Holding vertical speed and holding speed by pitch
 * share the running pitchCommand, so use only one of them per step.
 */
#include "authoring/VkTestPilot.hpp"

#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"

#include <algorithm>
#include <cmath>

namespace {
// Turns the world-space spin into the aircraft's own axes, whose x, y and z rates damp pitch, yaw
// and roll.
engine::Vec3 localAngularVelocity(const VkAircraft& ac) {
    if (!ac.rigidBody) return engine::Vec3(0.0f);
    return glm::conjugate(ac.rigidBody->rotation()) * ac.rigidBody->angularVelocity();
}
float verticalSpeed(const VkAircraft& ac) {
    return ac.rigidBody ? ac.rigidBody->velocity().y : 0.0f;
}
} // namespace

float VkTestPilot::wrap(float d) {
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

void VkTestPilot::holdPitch(float targetPitch) {
    const float scale = 1.4f / (ac.vkAircraftModel ? ac.vkAircraftModel->elevatorFactor : 1.4f);
    const engine::Vec3 w = localAngularVelocity(ac);
    // Positive elevator lowers the nose; a positive x rate is the nose going down.
    ac.elevatorInput = std::clamp(scale * (0.04f * (ac.pitch - targetPitch) - 0.5f * w.x), -1.0f, 1.0f);
}

void VkTestPilot::holdVerticalSpeed(float targetVs, float dt) {
    const float vs = verticalSpeed(ac);
    // The summed command removes steady error and its clamp stops windup; the direct term comes on
    // top and may exceed that range.
    pitchCommand = std::clamp(pitchCommand + 20.0f * (targetVs - vs) * dt, -20.0f, 30.0f);
    holdPitch(pitchCommand + 3.0f * (targetVs - vs));
}

void VkTestPilot::holdHeight(float targetHeight, float dt, float maxVs) {
    const float h = ac.rigidBody ? ac.rigidBody->position().y : ac.transform().position().y;
    // With the default limit of 2 units/s the command saturates 2.5 units from the target.
    holdVerticalSpeed(std::clamp(-0.8f * (h - targetHeight), -maxVs, maxVs), dt);
}

void VkTestPilot::holdSpeedWithPitch(float targetSpeed, float dt) {
    pitchCommand = std::clamp(pitchCommand + 0.6f * (ac.speed - targetSpeed) * dt, -10.0f, 25.0f);
    holdPitch(pitchCommand + 0.3f * (ac.speed - targetSpeed));
}

void VkTestPilot::holdRoll(float targetRoll) {
    const engine::Vec3 w = localAngularVelocity(ac);
    // Positive aileron rolls to the right (toward negative roll).
    ac.aileronInput = std::clamp(0.03f * (ac.roll - targetRoll) + 0.25f * w.z, -1.0f, 1.0f);
}

void VkTestPilot::holdYaw(float targetYaw, float maxBank) {
    const float error = wrap(targetYaw - ac.yaw);
    // A target to the right is a positive error but a right bank is negative roll, hence the
    // minus. An error of 20 degrees already asks for a bank of 30.
    holdRoll(-std::clamp(1.5f * error, -maxBank, maxBank));
}

void VkTestPilot::steerRudder(float targetYaw) {
    const engine::Vec3 w = localAngularVelocity(ac);
    ac.rudderInput = std::clamp(0.08f * wrap(targetYaw - ac.yaw) - 1.0f * w.y, -1.0f, 1.0f);
}

void VkTestPilot::holdSpeedWithThrottle(float targetSpeed) {
    ac.throttleInput = std::clamp(0.5f + 0.08f * (targetSpeed - ac.speed), 0.0f, 1.0f);
}

float VkTestPilot::trackYaw(float lineX, float lineZ, float courseYaw) const {
    const engine::Vec3 p = ac.transform().position();
    const float c = glm::radians(courseYaw);
    // Along-course unit (sin, cos) in (x, z); the right-hand normal is (cos, -sin).
    const float cross = (p.x - lineX) * std::cos(c) - (p.z - lineZ) * std::sin(c);
    // At 50 units right of a course of 0 this gives a heading of -15; the 35-degree limit is
    // reached at about 117 units.
    return wrap(courseYaw - std::clamp(0.3f * cross, -35.0f, 35.0f));
}
