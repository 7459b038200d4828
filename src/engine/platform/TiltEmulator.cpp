/*
 * Eases a virtual device's roll and pitch towards the requested targets and reports gravity in g
 * from them, unless a measured reading has been set.
 */
#include "engine/platform/TiltEmulator.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float approach(float current, float target, float step) {
    // Clamping to the target stops the last step from overshooting.
    if (current < target) return std::min(current + step, target);
    return std::max(current - step, target);
}

} // namespace

void TiltEmulator::update(float dt, float roll, float pitch) {
    float step = std::max(dt, 0.0f) * turnRateDeg;
    rollDeg_ = approach(rollDeg_, std::clamp(roll, -1.0f, 1.0f) * maxTiltDeg, step);
    pitchDeg_ = approach(pitchDeg_, std::clamp(pitch, -1.0f, 1.0f) * maxTiltDeg, step);
    // Any tilt input drops the measured reading until setMeasured is called again.
    if (roll != 0 || pitch != 0) measured_ = false;
}

void TiltEmulator::setMeasured(Vec3 g) {
    measured_ = true;
    measuredG_ = g;
}

Vec3 TiltEmulator::acceleration() const {
    if (measured_) return measuredG_;
    float r = glm::radians(rollDeg_), p = glm::radians(pitchDeg_);
    // Gravity seen by the device: rolling right moves it towards +x, pitching away towards -z.
    return Vec3(std::sin(r) * std::cos(p), -std::cos(r) * std::cos(p), -std::sin(p));
}

} // namespace engine
