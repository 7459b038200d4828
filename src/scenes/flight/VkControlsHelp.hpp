#pragma once

#include <string>

/// The controls page the Help shows after the dot commands: keys, mouse and gamepad, throttle and
/// trim, and the aiming aids, in the lines of a dialog.
std::string vkControlsHelpText();
