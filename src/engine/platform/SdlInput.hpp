#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/core/Math.hpp"
#include "engine/platform/TiltEmulator.hpp"

union SDL_Event;

namespace engine {

/// Feeds engine::Input from SDL events: keyboard (by SDL key name), typed text, mouse (origin at
/// the bottom left), wheel, game controllers and plain joysticks (sticks to the axis slots, buttons
/// to the keys of InputMapping), touches (every finger, for the UI's pointers), the Android back button as
/// the "Escape" key (every scene's "back"), and the accelerometer: the device's own sensor through SDL's
/// sensor interface (a phone's), else a controller's motion sensor, else the I/K/J/L keys tilting a virtual
/// device. Opens controllers and sensors as they appear.
class SdlInput {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Window height in pixels (to turn SDL's top-left mouse origin into the bottom-left one).
    void setWindowSize(int width, int height);
    void handle(const SDL_Event& event);
    /// Once per frame after the events: moves the tilt stand-in and publishes the acceleration.
    void update(float dt);

    const TiltEmulator& tilt() const { return tilt_; }
    /// Opens every accelerometer SDL lists (phones have one; desktops usually none).
    int openSensors();

    /// A device accelerometer reading as SDL gives it (m/s², the device's natural axes: x right, y up,
    /// z out of the screen as held in portrait; 1 g away from the earth at rest) as the game's
    /// gravity in g in the screen's axes (see Input::acceleration), for a game held in
    /// `landscapeLeft` (device turned a quarter counter-clockwise) or landscape right.
    static Vec3 deviceToScreen(Vec3 metresPerSecond2, bool landscapeLeft);
    int openControllers() const { return static_cast<int>(controllers_.size() + joysticks_.size()); }

private:
    void press(const std::string& key, bool down);
    void addDevice(int deviceIndex);
    void removeDevice(int instanceId);

    int width_ = 1280;
    int height_ = 720;
    std::map<int, void*> controllers_;
    std::map<int, void*> joysticks_;
    std::map<int, void*> sensors_;
    std::set<std::string> tiltKeys_;
    TiltEmulator tilt_;
};

} // namespace engine
