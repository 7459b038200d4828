/*
 * Bounds the control values and blends the pilot's sticks with the autopilot's. Both cleaning
 * functions repair values in place and return false if one was NaN or infinite. The blend itself
 * checks nothing, so its sticks can leave -1...1 until clean() runs on the result.
 */
#include "flight/model/VkControls.hpp"

#include <algorithm>
#include <cmath>

namespace {
// Tests before clamping because std::clamp lets NaN through; `finite` is only ever lowered, so one
// flag serves several calls.
float held(float v, float lo, float hi, bool& finite) {
    if (!std::isfinite(v)) {
        finite = false;
        return 0.0f;
    }
    return std::clamp(v, lo, hi);
}
} // namespace

bool VkControls::clean() {
    bool finite = true;
    aileronInput = held(aileronInput, -1.0f, 1.0f, finite);
    elevatorInput = held(elevatorInput, -1.0f, 1.0f, finite);
    rudderInput = held(rudderInput, -1.0f, 1.0f, finite);
    throttleInput = held(throttleInput, 0.0f, 1.0f, finite);
    triggerInput = triggerInput == 1 ? 1 : 0;
    return finite;
}

bool vkCleanAutoPilotOutputs(VkAutoPilotState& a) {
    bool finite = true;
    a.aileronInputAuto = held(a.aileronInputAuto, -1e6f, 1e6f, finite);
    a.elevatorInputAuto = held(a.elevatorInputAuto, -1e6f, 1e6f, finite);
    a.rudderInputAuto = held(a.rudderInputAuto, -1e6f, 1e6f, finite);
    a.throttleInputAuto = held(a.throttleInputAuto, 0.0f, 1.0f, finite);
    return finite;
}

VkControls vkAutoPilotShare(const VkControls& pilot, const VkAutoPilotState& autopilot, float m) {
    VkControls c = pilot;
    // With m = 0.25, pilot 0.8 and auto -0.4 give 0.6 - 0.1 = 0.5.
    c.aileronInput = (1.0f - m) * pilot.aileronInput + m * autopilot.aileronInputAuto;
    c.elevatorInput = (1.0f - m) * pilot.elevatorInput + m * autopilot.elevatorInputAuto;
    c.rudderInput = (1.0f - m) * pilot.rudderInput + m * autopilot.rudderInputAuto;
    // Throttle and trigger ignore m: the autopilot's replace the pilot's even at m = 0.
    c.throttleInput = autopilot.throttleInputAuto;
    c.triggerInput = autopilot.triggerInputAuto;
    return c;
}
