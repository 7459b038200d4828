/*
 * Turns SDL events into calls on Input. handle() deals with one event at a time: it looks up slots
 * and key names in inputmap, flips y to a bottom-left origin and opens or closes devices as they
 * come and go. Accelerometer readings and held tilt keys are not published at once but gathered in
 * tilt_ and tiltKeys_. update() then runs after the frame's events, combines them and hands Input
 * one acceleration.
 */
#include "engine/platform/SdlInput.hpp"

#include <SDL.h>

#include "engine/core/Input.hpp"
#include "engine/platform/InputMapping.hpp"
#include "engine/platform/Screen.hpp"

namespace engine {

namespace {

constexpr float kStandardGravity = 9.80665f;

bool isTiltKey(const std::string& name) {
    return name == "I" || name == "K" || name == "J" || name == "L";
}

} // namespace

// The maps own these handles, so this object must be destroyed while SDL is still running.
SdlInput::~SdlInput() {
    for (auto& [id, s] : sensors_) SDL_SensorClose(static_cast<SDL_Sensor*>(s));
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    for (auto& [id, j] : joysticks_) SDL_JoystickClose(static_cast<SDL_Joystick*>(j));
}

// Returns how many accelerometers are open in total, including those from earlier calls, or 0 when
// SDL's sensor support cannot start.
int SdlInput::openSensors() {
    if (!SDL_WasInit(SDL_INIT_SENSOR) && SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return 0;
    SDL_SensorUpdate();
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        const int id = SDL_SensorGetDeviceInstanceID(i);
        // Keyed by instance id, so a repeated call skips a sensor that is already open.
        if (sensors_.count(id)) continue;
        if (SDL_Sensor* s = SDL_SensorOpen(i)) sensors_[id] = s;
    }
    return static_cast<int>(sensors_.size());
}

// Example for landscape left: held upright at rest, SDL reads about (9.81, 0, 0), which becomes
// about (0, -1, 0), straight down the screen. Lying face up, (0, 0, 9.81) becomes about (0, 0,
// -1).
Vec3 SdlInput::deviceToScreen(Vec3 a, bool landscapeLeft) {
    // SDL reports the push that holds the device up (at rest, 1 g away from the earth); the game
    // reads the pull of gravity. Turned a quarter counter-clockwise, the device's right edge (+x)
    // is the screen's top and its top edge (+y) the screen's left; turned clockwise, the reverse.
    const Vec3 screen = landscapeLeft ? Vec3(a.y, -a.x, -a.z) : Vec3(-a.y, a.x, -a.z);
    return screen / kStandardGravity;
}

void SdlInput::setWindowSize(int width, int height) {
    // Never below 1, so touch scaling keeps a usable size when a window reports 0.
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
}

void SdlInput::press(const std::string& key, bool down) {
    if (key.empty()) return;
    if (down)
        Input::pressKey(key);
    else
        Input::releaseKey(key);
}

// Takes SDL's index in the current device list, unlike removeDevice, which takes the lasting
// instance id; the maps use the id because indices shift as devices come and go.
void SdlInput::addDevice(int deviceIndex) {
    if (SDL_IsGameController(deviceIndex)) {
        SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
        if (!c) return;
        int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        // A controller is announced both as a joystick and as a controller, so it arrives here
        // twice. SDL counts opens, and this close drops only the second one.
        if (controllers_.count(id)) {
            SDL_GameControllerClose(c);
            return;
        }
        controllers_[id] = c;
        if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL))
            SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE);
    } else {
        SDL_Joystick* j = SDL_JoystickOpen(deviceIndex);
        if (!j) return;
        int id = SDL_JoystickInstanceID(j);
        if (joysticks_.count(id)) {
            SDL_JoystickClose(j);
            return;
        }
        joysticks_[id] = j;
    }
}

// Erasing the entry makes the second removal event of the same controller find nothing.
void SdlInput::removeDevice(int instanceId) {
    if (auto it = controllers_.find(instanceId); it != controllers_.end()) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
        controllers_.erase(it);
    }
    if (auto it = joysticks_.find(instanceId); it != joysticks_.end()) {
        SDL_JoystickClose(static_cast<SDL_Joystick*>(it->second));
        joysticks_.erase(it);
    }
}

void SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key repeats its down event; only the first one counts.
        if (e.key.repeat) break;
        // Android's back button arrives as AC Back: the same "back" as Escape on the desktop.
        std::string name =
            e.key.keysym.sym == SDLK_AC_BACK ? std::string("Escape") : SDL_GetKeyName(e.key.keysym.sym);
        bool down = e.type == SDL_KEYDOWN;
        press(name, down);
        // The four tilt keys also reach Input as ordinary keys; the set remembers which are held
        // until update() reads it.
        if (isTiltKey(name)) {
            if (down)
                tiltKeys_.insert(name);
            else
                tiltKeys_.erase(name);
        }
        break;
    }
    case SDL_TEXTINPUT:
        Input::addInputText(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        // With a height of 720, SDL's y of 20 becomes 700.
        if (e.motion.which != SDL_TOUCH_MOUSEID)
            Input::setMousePosition(Vec2(e.motion.x, static_cast<float>(height_ - e.motion.y)));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int b = inputmap::mouseButton(e.button.button);
        Input::setMousePosition(Vec2(e.button.x, static_cast<float>(height_ - e.button.y)));
        if (b >= 0) Input::setMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL:
        Input::addMouseScroll(Vec2(e.wheel.x, e.wheel.y));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Touch coordinates are 0..1 over the window, y down. Every finger is a touch of its own
        // (SDL's mouse copy of the first one is skipped above).
        Input::TouchEvent t;
        t.phase = e.type == SDL_FINGERDOWN ? Input::TouchEvent::Phase::Down
                  : e.type == SDL_FINGERUP ? Input::TouchEvent::Phase::Up
                                           : Input::TouchEvent::Phase::Move;
        t.finger = static_cast<std::int64_t>(e.tfinger.fingerId);
        // In a 1280x720 window a finger at (0.25, 0.25) lands at (320, 540).
        t.position = Vec2(e.tfinger.x * width_, (1.0f - e.tfinger.y) * height_);
        Input::addTouch(t);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_JOYDEVICEADDED:
        // For both added events `which` is a device index, and the two structs share their layout
        // up to it.
        addDevice(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED:
        removeDevice(e.cdevice.which);
        break;
    // The trigger's 0.5 threshold applies after the dead zone, so it fires past about 0.56 of its
    // travel.
    case SDL_CONTROLLERAXISMOTION: {
        int slot = inputmap::gamepadAxis(e.caxis.axis);
        if (slot >= 0) Input::setAxis(slot, inputmap::axisValue(slot, e.caxis.value));
        // A pulled right trigger fires like the space key.
        if (slot == 5) press("Space", inputmap::axisValue(slot, e.caxis.value) > 0.5f);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        press(inputmap::gamepadButtonKey(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    // Any orientation except LandscapeRight is read with the landscape-left axes.
    case SDL_SENSORUPDATE:
        // The device's accelerometer (SDL sends only the sensors it opened, and tests send theirs).
        tilt_.setMeasured(deviceToScreen(Vec3(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]),
                                         Screen::orientation() != Screen::Orientation::LandscapeRight));
        break;
    case SDL_CONTROLLERSENSORUPDATE:
        if (e.csensor.sensor == SDL_SENSOR_ACCEL)
            tilt_.setMeasured(Vec3(e.csensor.data[0], e.csensor.data[1], e.csensor.data[2]) /
                              kStandardGravity);
        break;
    case SDL_JOYAXISMOTION:
        // Game controllers also send raw joystick events; only plain joysticks are read here.
        if (joysticks_.count(e.jaxis.which)) {
            int slot = inputmap::joystickAxis(e.jaxis.axis);
            if (slot >= 0) Input::setAxis(slot, inputmap::axisValue(slot, e.jaxis.value));
        }
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (joysticks_.count(e.jbutton.which))
            press(inputmap::joystickButtonKey(e.jbutton.button), e.type == SDL_JOYBUTTONDOWN);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) setWindowSize(e.window.data1, e.window.data2);
        break;
    default:
        break;
    }
}

void SdlInput::update(float dt) {
    // Opposite keys held together cancel to 0, which leaves a measured reading in force.
    float roll = (tiltKeys_.count("L") ? 1.0f : 0.0f) - (tiltKeys_.count("J") ? 1.0f : 0.0f);
    float pitch = (tiltKeys_.count("I") ? 1.0f : 0.0f) - (tiltKeys_.count("K") ? 1.0f : 0.0f);
    tilt_.update(dt, roll, pitch);
    Input::setAcceleration(tilt_.acceleration());
}

} // namespace engine
