#pragma once

#include "engine/core/Math.hpp"

/// The device tilt as two stick axes for tilt control: process-wide, read from the accelerometer
/// (engine::Input::acceleration, in g). `calibrate` takes the present attitude as zero; `update`
/// (once per after-update in tilt mode) eases `axis_x` (roll, aileron) and `axis_y` (pitch,
/// elevator) towards the reading.
class VkTiltInput {
public:
    static inline float lerp_speed = 16.0f;
    static inline float axis_x = 0.0f;
    static inline float axis_y = 0.0f;
    /// Calibration offset added to the reading.
    static inline engine::Vec3 device_default_rotation{0.0f};

    /// device_default_rotation = (0, -1, 0) - acceleration, so both axes read 0 at this attitude.
    static void calibrate();
    /// Smooths the axes towards GetAxisX/GetAxisY by the frame time.
    static void update();
    /// (-(a.x + d.x), a.y + d.y, a.z + d.z).
    static engine::Vec3 GetAccel();
    static float GetAxisX() { return -GetAccel().x; }
    static float GetAxisY() { return GetAccel().z; }

    /// Back to the start values (tests).
    static void reset();
};
