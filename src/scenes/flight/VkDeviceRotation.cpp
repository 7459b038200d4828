/*
 * Turns accelerometer readings into two smoothed axes: calibrate stores an offset, GetAccel adds
 * it to each reading, and update moves axis_x and axis_y towards the result.
 */
#include "scenes/flight/VkDeviceRotation.hpp"

#include "engine/core/Input.hpp"
#include "engine/core/Time.hpp"

#include <algorithm>

void VkDeviceRotation::calibrate() {
    device_default_rotation = engine::Vec3(0.0f, -1.0f, 0.0f) - engine::Input::acceleration();
}

engine::Vec3 VkDeviceRotation::GetAccel() {
    const engine::Vec3 a = engine::Input::acceleration();
    const engine::Vec3& d = device_default_rotation;
    return engine::Vec3(-(a.x + d.x), a.y + d.y, a.z + d.z);
}

float VkDeviceRotation::GetAxisX() {
    return -GetAccel().x;
}

float VkDeviceRotation::GetAxisY() {
    return GetAccel().z;
}

void VkDeviceRotation::update() {
    // Each update closes a quarter of k of the gap: at 1/60 s, k is 16 / 60 = 0.27, so about 7%.
    // The clamp limits a long frame to 25%.
    const float k = std::clamp(lerp_speed * engine::Time::deltaTime(), 0.0f, 1.0f);
    axis_x = axis_x * 0.75f + (axis_x + (GetAxisX() - axis_x) * k) * 0.25f;
    axis_y = axis_y * 0.75f + (axis_y + (GetAxisY() - axis_y) * k) * 0.25f;
}

void VkDeviceRotation::reset() {
    lerp_speed = 16.0f;
    axis_x = 0.0f;
    axis_y = 0.0f;
    device_default_rotation = engine::Vec3(0.0f);
}
