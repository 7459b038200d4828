#pragma once

#include "flight/VkControlsWriter.hpp"
#include "flight/model/VkInterpolator.hpp"

/// What the player's hands and device give in one frame, as the flight scene reads them.
struct VkPilotHands {
    /// The right stick (the standard or the advanced one, by the interface mode), −1…1.
    float rightHorizontal = 0.0f;
    float rightVertical = 0.0f;
    /// The left stick's horizontal with the keyboard rudder added, −1…1.
    float rudder = 0.0f;
    /// The throttle and trim sliders.
    float throttle = 0.0f;
    float trim = 0.0f;
    /// Tilt mode: the device axes and the tilt stick's horizontal with the keyboard rudder added.
    float tiltX = 0.0f;
    float tiltY = 0.0f;
    float tiltRudder = 0.0f;
    bool fire = false;
};

/// The player's pilot: the one writer of the player aircraft's controls record. The flight scene
/// gives it the hands after every frame's updates; the aircraft asks it for the record in each
/// physics step, and it turns the latest hands into stick, pedals, throttle, brake and trigger
/// through the stick curves and the aircraft type's stick and tilt settings, smoothed against the
/// record as the aircraft last took it (one smoothing step per physics step).
class VkPlayerPilot : public VkControlsWriter {
public:
    VkPlayerPilot();

    void setHands(const VkPilotHands& hands) { hands_ = hands; }
    const VkPilotHands& hands() const { return hands_; }

    void writeControls(const VkAircraft& aircraft, VkControls& controls) override;

private:
    VkPilotHands hands_;
    VkInterpolator stickCurve_;
    VkInterpolator tiltElevatorCurve_;
    VkInterpolator tiltAileronCurve_;
    VkInterpolator exponentialCurve_;
};
