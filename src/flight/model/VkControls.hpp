#pragma once

#include "flight/model/VkAutoPilot.hpp"

/// The inputs of one aircraft, as its one writer fills them before every physics step: the
/// player's pilot (sticks, tilt, keys), a test or scene pilot, a replay, or a network proxy.
/// AI aircraft leave the record alone and fly on the autopilot's share (vkAutoPilotShare).
struct VkControls {
    /// Stick and pedals, −1…1.
    float aileronInput = 0.0f;
    float elevatorInput = 0.0f;
    float rudderInput = 0.0f;
    /// 0…1.
    float throttleInput = 0.0f;
    /// 1 while firing.
    int triggerInput = 0;
    bool wheel_brake_input = false;

    /// Makes the record safe for the flight model, once, where it is taken for a step: a value
    /// that is not finite becomes 0, the stick axes are held to −1…1, the throttle to 0…1 and the
    /// trigger to 0 or 1. Returns false when a value was not finite.
    bool clean();
};

/// The autopilot's outputs made safe once, where they are taken: finite (0 otherwise) and within
/// ±1e6, the throttle 0…1. Returns false when a value was not finite.
bool vkCleanAutoPilotOutputs(VkAutoPilotState& autopilot);

/// The stick an aircraft on the autopilot flies with: each axis (1 − share) × pilot + share ×
/// autopilot (share is the player's autopilot mix on the own aircraft, one half on any other);
/// throttle and trigger are the autopilot's. The brake stays the pilot's.
VkControls vkAutoPilotShare(const VkControls& pilot, const VkAutoPilotState& autopilot, float share);
