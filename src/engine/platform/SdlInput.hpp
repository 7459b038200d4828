#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/platform/TiltEmulator.hpp"

union SDL_Event;

namespace engine {

/// Feeds engine::Input from SDL events: keyboard (by SDL key name), typed text, mouse (origin at
/// the bottom left), wheel, game controllers and plain joysticks (sticks to the axis slots, buttons
/// to the keys of InputMapping), touches (the first finger acts as the left mouse button) and the
/// accelerometer stand-in (a controller's motion sensor, or the I/K/J/L keys tilting a virtual
/// device). Opens controllers as they are plugged in.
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
    int openControllers() const { return static_cast<int>(controllers_.size() + joysticks_.size()); }

private:
    void press(const std::string& key, bool down);
    void addDevice(int deviceIndex);
    void removeDevice(int instanceId);

    int width_ = 1280;
    int height_ = 720;
    std::map<int, void*> controllers_;
    std::map<int, void*> joysticks_;
    std::set<std::string> tiltKeys_;
    long long activeFinger_ = -1;
    TiltEmulator tilt_;
};

} // namespace engine
