#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// How SDL devices map onto the game's window-free input (engine::Input): the pure, testable rules.
namespace inputmap {

/// Input slot of the game's mouse buttons: 0 left, 1 right, 2 middle, then extra buttons; -1 unknown.
int mouseButton(std::uint8_t sdlButton);

/// Stick slot (0 right x, 1 right y, 2 left x, 3 left y, 4 left trigger, 5 right trigger) of an
/// SDL game-controller axis, or -1.
int gamepadAxis(int sdlAxis);
/// Slot of a plain joystick's axis: its first two axes are the flight stick (slots 0 and 1), the
/// next two the second stick (2 and 3); -1 beyond.
int joystickAxis(int sdlAxis);
/// Axis value in -1..1 from SDL's -32768..32767. Vertical axes are flipped so that pushing a stick
/// away (up) is positive; values inside the dead zone are 0 and the rest is rescaled to stay
/// continuous. Triggers (slots 4, 5) read 0..1.
float axisValue(int slot, std::int16_t raw, float deadZone = 0.12f);

/// Key name a game-controller button stands for ("Space" fires, "Q" next camera, "W" look back,
/// "A"/"Z" throttle, "S"/"X" trim, "Escape" menu, "Backspace" a dialog's cancel, "P" pause,
/// "Left"/"Right" the d-pad's sides), or empty for none.
std::string gamepadButtonKey(int sdlButton);
/// Same for a plain joystick's numbered buttons.
std::string joystickButtonKey(int button);

} // namespace inputmap

} // namespace engine
