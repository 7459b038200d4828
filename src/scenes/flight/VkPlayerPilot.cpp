/*
 * Turns the latest hands into the aircraft's control record, once per call of writeControls().
 * Stick values pass through the curves, are scaled by the type's settings and are then blended
 * with what the record already holds. The record therefore has to keep its values between calls,
 * because it is the memory of the smoothing. Tilt mode afterwards replaces some of the results.
 */
#include "scenes/flight/VkPlayerPilot.hpp"

#include "flight/VkAircraft.hpp"
#include "session/VkPlayerSettings.hpp"

#include <array>

namespace {
// Each X table pairs by index with its Y table. The stick curve is flatter near the centre: 0.3 in
// gives 0.15 out.
constexpr std::array<float, 7> kStickX{-1.0f, -0.7f, -0.3f, 0.0f, 0.3f, 0.7f, 1.0f};
constexpr std::array<float, 7> kStickY{-1.0f, -0.55f, -0.15f, 0.0f, 0.15f, 0.55f, 1.0f};
constexpr std::array<float, 11> kExpoX{-1.0f, -0.75f, -0.5f, -0.25f, -0.1f, 0.0f,
                                       0.1f,  0.25f,  0.5f,  0.75f,  1.0f};
constexpr std::array<float, 11> kExpoY{-1.0f, -0.55f, -0.25f, -0.075f, -0.02f, 0.0f,
                                       0.02f, 0.075f, 0.25f,  0.55f,   1.0f};
constexpr std::array<float, 2> kTiltX{-0.25f, 0.25f};
constexpr std::array<float, 2> kTiltElevatorY{1.0f, -1.0f};
constexpr std::array<float, 2> kTiltAileronY{-1.0f, 1.0f};
} // namespace

VkPlayerPilot::VkPlayerPilot()
    : stickCurve_(kStickX, kStickY), tiltElevatorCurve_(kTiltX, kTiltElevatorY),
      tiltAileronCurve_(kTiltX, kTiltAileronY), exponentialCurve_(kExpoX, kExpoY) {}

void VkPlayerPilot::writeControls(const VkAircraft& ac, VkControls& c) {
    const VkPilotHands& h = hands_;
    const VkPlayerSettings::StickSetting S = VkPlayerSettings::getStickSetting(ac.aircraftName);
    const VkPlayerSettings::TiltSetting T = VkPlayerSettings::getTiltSetting(ac.aircraftName);
    const float e = S.exponetial;
    // The setting e mixes the raw stick (0) with the exponential curve (1): a stick at 0.5 with e
    // = 1 enters the stick curve as 0.25.
    const float a = stickCurve_.calculate((1 - e) * h.rightHorizontal +
                                          e * exponentialCurve_.calculate(h.rightHorizontal));
    const float p =
        stickCurve_.calculate((1 - e) * h.rightVertical + e * exponentialCurve_.calculate(h.rightVertical));
    const float y = stickCurve_.calculate(h.rudder);
    c.wheel_brake_input = h.rightVertical < -0.5f;
    // Closes 2% of the gap per call: from 0 toward 1 it goes 0.02, then 0.0396.
    c.throttleInput = c.throttleInput * 0.98f + h.throttle * 0.02f;
    c.aileronInput = a * S.aileron * 0.8f + c.aileronInput * 0.2f;
    c.elevatorInput = c.elevatorInput * 0.2f + (p * S.elevator + h.trim * 0.5f) * 0.8f;
    c.rudderInput = y * S.rudder * 0.8f + c.rudderInput * 0.2f;

    if (VkPlayerSettings::currentControlMode == VkPlayerSettings::CONTROL_MODE_TILT) {
        c.wheel_brake_input = h.tiltY > 0.3f;
        c.elevatorInput =
            stickCurve_.calculate(tiltElevatorCurve_.calculate(h.tiltY) * T.elevator) * 0.7f + h.trim * 0.5f;
        c.aileronInput = stickCurve_.calculate(tiltAileronCurve_.calculate(h.tiltX) * T.aileron) * 0.7f;
        c.rudderInput = c.rudderInput * 0.2f + stickCurve_.calculate(h.tiltRudder) * S.rudder * 0.8f;
    }
    c.triggerInput = h.fire ? 1 : 0;
}
