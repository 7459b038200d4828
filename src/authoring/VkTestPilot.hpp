#pragma once

class VkAircraft;

/// A simple scripted pilot for flight checks: it writes the aircraft's pilot inputs (stick, rudder,
/// throttle, brake) from a few holding loops. Angles in degrees with the aircraft's conventions
/// (pitch nose up positive, roll positive to the left, yaw -180...180), heights in world units,
/// speeds in the model's mph.
class VkTestPilot {
public:
    explicit VkTestPilot(VkAircraft& aircraft) : ac(aircraft) {}

    /// Elevator that holds `targetHeight`, climbing or sinking at most `maxVerticalSpeed` units/s.
    void holdHeight(float targetHeight, float dt, float maxVerticalSpeed = 2.0f);
    /// Elevator that holds a vertical speed (units/s).
    void holdVerticalSpeed(float targetVerticalSpeed, float dt);
    /// Elevator that holds a pitch attitude.
    void holdPitch(float targetPitch);
    /// Elevator that holds `targetSpeed` by pitching (climbs with the excess power).
    void holdSpeedWithPitch(float targetSpeed, float dt);
    /// Aileron that holds a bank angle (positive to the left).
    void holdRoll(float targetRoll);
    /// Aileron that turns onto `targetYaw`, banking at most `maxBank`.
    void holdYaw(float targetYaw, float maxBank = 30.0f);
    /// Rudder that keeps the nose on `targetYaw` (ground roll).
    void steerRudder(float targetYaw);
    /// Throttle that holds `targetSpeed`.
    void holdSpeedWithThrottle(float targetSpeed);
    /// Heading toward a track line through (x, z) along `courseYaw`, converging by the cross-track error.
    float trackYaw(float lineX, float lineZ, float courseYaw) const;

    static float wrap(float degrees);

    VkAircraft& ac;
    float pitchCommand = 0.0f;
};
