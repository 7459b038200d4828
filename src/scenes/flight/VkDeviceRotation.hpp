#pragma once

#include "engine/core/Math.hpp"

/// The device's tilt as two stick axes for tilt control: process-wide, no instances. The
/// accelerometer (in g, device axes) is read from the engine's input state; `calibrate()` makes the
/// present attitude read 0 on both axes, and `update()` smooths the axes once per frame.
class VkDeviceRotation {
public:
    static inline float lerp_speed = 16.0f;
    /// Smoothed tilt axes (x: roll, y: pitch), in g.
    static inline float axis_x = 0.0f;
    static inline float axis_y = 0.0f;
    /// Calibration offset added to the accelerometer.
    static inline engine::Vec3 device_default_rotation{0.0f};

    /// The present attitude becomes neutral: device_default_rotation = (0, -1, 0) - accelerometer.
    static void calibrate();
    /// Smooths axis_x and axis_y towards the present tilt with the frame time.
    static void update();
    static float GetAxisX();
    static float GetAxisY();
    /// The calibrated acceleration, x mirrored.
    static engine::Vec3 GetAccel();

    /// Back to the start values (tests).
    static void reset();
};
