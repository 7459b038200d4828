#pragma once

namespace app {

/// Registers every scene the game knows (the app's own demo scene and, as they arrive, the
/// scenes of the authoring library). Call once at start-up, before runGame.
void registerScenes();

} // namespace app
