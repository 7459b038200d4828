#pragma once

#include <string>

class VkAircraft;

/// The visible and audible side of VkAircraft: the distance to the main camera and the scaling of
/// distant aircraft, the levels of detail, the cockpit or outside model, the propeller blade or
/// disc, the control surfaces, the name tag and the engine and over-speed sounds. It reads the
/// aircraft's state and writes only to its visual and audio objects. VkAircraft calls it after all
/// frame updates, when the frame's physics steps are done, in the order below; nothing of it runs
/// inside a physics step.
class VkAircraftPresentation {
public:
    /// The main camera's view as the flight camera publishes it (its CAMERA_MODE_* value); the
    /// cockpit and padlock views show the own aircraft from inside.
    static inline int mainCameraMode = 0;
    static constexpr int VIEW_COCKPIT = 1;
    static constexpr int VIEW_PADLOCK = 3;
    /// The padlock view looks well away from the nose (the flight camera sets it): the own
    /// aircraft is then left out of the picture, as a pilot leaning out sees past the cockpit.
    static inline bool padlockLooksOut = false;

    /// Colours of the name tag: the own team's, the other team's, and beyond 250 units.
    static constexpr float TAG_FRIEND[4] = {1.0f, 0.92156863f, 0.015686275f, 1.0f};
    static constexpr float TAG_FOE[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr float TAG_FAR[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    /// 1. `cameraDistance`, the distance scaling of other aircraft (up to 4.5 times at 1000 units)
    /// and, on the own aircraft, the over-speed sound.
    static void distanceAndScale(VkAircraft& aircraft);
    /// 2. The engine sound's pitch and volume from the throttle.
    static void engineSound(VkAircraft& aircraft, float throttle);
    /// 3. Levels of detail, cockpit, propeller, control surfaces, name tag. A headless run only
    /// switches which parts show: nothing is turned, spun or labelled.
    static void afterUpdate(VkAircraft& aircraft);

    /// The name tag's text at `distance` (units) for that aircraft, as the rules below 150, below
    /// 250 and from 250 units give it.
    static std::string tagText(const VkAircraft& aircraft, float distance);
};
