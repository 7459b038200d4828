#pragma once

#include "engine/core/Math.hpp"

namespace engine {

/// The desktop's stand-in for a phone's accelerometer: a virtual device held in landscape whose roll
/// and pitch follow two inputs in -1..1 (keys or a gamepad stick), easing towards the commanded
/// angle. It reports gravity in g in the device's axes (x right, y up, z out of the screen):
/// (0, -1, 0) when held upright and level.
class TiltEmulator {
public:
    /// Tilt reached at full input, in degrees.
    float maxTiltDeg = 30;
    /// Degrees per second the virtual device turns towards the commanded tilt.
    float turnRateDeg = 90;

    /// Moves the device towards `roll` (positive: right side down) and `pitch` (positive: top edge
    /// away from the player) for `dt` seconds.
    void update(float dt, float roll, float pitch);
    /// A sensor reading to use directly instead (a gamepad's motion sensor), in g.
    void setMeasured(Vec3 g);
    Vec3 acceleration() const;
    float rollDeg() const { return rollDeg_; }
    float pitchDeg() const { return pitchDeg_; }

private:
    float rollDeg_ = 0;
    float pitchDeg_ = 0;
    bool measured_ = false;
    Vec3 measuredG_{0, -1, 0};
};

} // namespace engine
