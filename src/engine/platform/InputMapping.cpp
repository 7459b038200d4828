/*
 * Translates SDL button and axis numbers into the game's slots and key names, and raw axis
 * readings into floats. The functions keep no state: a caller first asks for the slot, where -1
 * means ignore the input, then passes that slot to axisValue, which uses it to choose clamping or
 * flipping. Buttons without a key give an empty string.
 */
#include "engine/platform/InputMapping.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine::inputmap {

// SDL numbers the middle button before the right one, so the values cannot simply be shifted by
// one.
int mouseButton(std::uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

int gamepadAxis(int sdlAxis) {
    switch (sdlAxis) {
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return 0;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return 1;
    case SDL_CONTROLLER_AXIS_LEFTX:
        return 2;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return 3;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return 4;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return 5;
    default:
        return -1;
    }
}

int joystickAxis(int sdlAxis) {
    return sdlAxis >= 0 && sdlAxis < 4 ? sdlAxis : -1;
}

float axisValue(int slot, std::int16_t raw, float deadZone) {
    // The two halves have different divisors because the range is uneven: -32768 gives exactly -1
    // and 32767 exactly 1.
    float v = raw < 0 ? raw / 32768.0f : raw / 32767.0f;
    if (slot == 4 || slot == 5) v = std::max(v, 0.0f);
    if (slot == 1 || slot == 3) v = -v;
    float magnitude = std::abs(v);
    if (magnitude <= deadZone) return 0.0f;
    // Stretches what lies beyond the dead zone back to 0..1: with 0.12, a magnitude of 0.56 gives
    // 0.44 / 0.88 = 0.5.
    float scaled = (magnitude - deadZone) / (1.0f - deadZone);
    return std::copysign(std::min(scaled, 1.0f), v);
}

std::string gamepadButtonKey(int sdlButton) {
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
        return "Space";
    case SDL_CONTROLLER_BUTTON_Y:
        return "Q";
    case SDL_CONTROLLER_BUTTON_X:
        return "W";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return "A";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return "Z";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return "S";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return "X";
    case SDL_CONTROLLER_BUTTON_START:
        return "Escape";
    // B cancels a dialog; Back pauses; the d-pad's sides move a dialog's focus (and roll).
    case SDL_CONTROLLER_BUTTON_B:
        return "Backspace";
    case SDL_CONTROLLER_BUTTON_BACK:
        return "P";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return "Left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return "Right";
    default:
        return {};
    }
}

std::string joystickButtonKey(int button) {
    switch (button) {
    case 0:
        return "Space";
    case 1:
        return "Q";
    case 2:
        return "W";
    default:
        return {};
    }
}

} // namespace engine::inputmap
