#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

#include <string_view>

/// The rigid-body settings of one aircraft type. The model's speeds are tied to the 0.02 s physics
/// step (speed in mph = |v| x 0.02 x 34.8684 x 10, so 130 mph is 18.64 units/s), and its forces
/// were tuned with these bodies:
/// - mass sets the stall: the weight equals the two main wings' lift at `stallAoa` (6 degrees) at
///   the type's `stallSpeed`, in a slow level deceleration at 500 ft;
/// - drag (per-second linear damping: velocity / (1 + 0.02 x drag) each step) takes up the thrust
///   that the five sections' drag leaves over, so full throttle levels out at `maxSpeed` near 500 ft;
/// - inertia is mass x (5, 6, 3) about (pitch, yaw, roll), which gives the pitch mode about 0.5 of
///   critical damping and the roll about 0.2 s to settle at the control rates of the tables;
/// - the centre of mass sits under the main wings' point of action (z -0.3), a little below it.
/// Mass and drag were found by fitting: fly the type level at 500 ft on full throttle and in a slow
/// deceleration, then scale mass by (stallSpeed / measured stall)^2 and drag by
/// (measured max / maxSpeed)^1.6 until both agree; FlightCheckScene prints the figures.
struct VkAircraftBodySetting {
    const char* type;
    float mass;
    float drag;
};

inline constexpr float AIRCRAFT_ANGULAR_DRAG = 0.05f;
inline constexpr engine::Vec3 AIRCRAFT_INERTIA_PER_MASS{5.0f, 6.0f, 3.0f};
inline constexpr engine::Vec3 AIRCRAFT_CENTER_OF_MASS{0.0f, -0.1f, -0.3f};

/// The settings of `type`; the trainer's for an unknown name.
const VkAircraftBodySetting& vkAircraftBodySetting(std::string_view type);

/// Sets the body's explicit inertia before the first frame (after the aircraft has reset it to
/// the colliders' automatic value when it was created).
class VkAircraftBodyTuning : public engine::Component {
public:
    void start() override;
    engine::Vec3 inertia{1.0f};
};
