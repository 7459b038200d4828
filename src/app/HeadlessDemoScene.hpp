#pragma once

namespace app {

/// Registers "HeadlessDemoScene": three drones circling an airfield and a controller that writes
/// their positions to the debug log once per simulated second and echoes the player's input
/// (messages, key strokes, typed lines, stick axes). It shows that a headless run works before
/// the game's own scenes exist.
void registerHeadlessDemoScene();

} // namespace app
