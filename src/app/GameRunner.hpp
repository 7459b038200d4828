#pragma once

#include "app/Options.hpp"

namespace app {

/// Frame time of headless runs: 50 frames per simulated second, one fixed step each.
inline constexpr float kHeadlessFrameSeconds = 1.0f / 50.0f;

/// Runs the game with parsed options and returns the process exit code: 0 after a normal run,
/// 2 for an unknown scene or a bad script (one line on stderr), 1 when the data directory cannot
/// be created. Scenes must be registered before (registerScenes).
///
/// Headless (or when no window can be opened) the scene runs on the virtual clock with a fixed
/// frame time, paced at --speed times real time (or as fast as possible), and the debug log goes
/// to stdout. With a window the frame time is measured on the real clock.
int runGame(const Options& options);

} // namespace app
