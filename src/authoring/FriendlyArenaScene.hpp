#pragma once

namespace engine {
class Scene;
}

/// Builds "FriendlyArenaScene": the world with the AF04 race course's gates as triggers, a spawn
/// point on every airfield and one in the air for the lessons, the flight scene's interface with
/// the four lesson highlights (throttle, trim, stick pad, map), the scene controller and the friendly
/// arena's game-play controller.
void buildFriendlyArenaScene(engine::Scene& scene);
void registerFriendlyArenaScene();
