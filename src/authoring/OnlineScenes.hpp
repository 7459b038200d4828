#pragma once

namespace engine {
class Scene;
}

/// Builds "FurballScene": the terrain with its airfields, guns and balloons, the main camera with its
/// flight camera, the in-flight map, the environment, the nine aircraft templates, the in-flight
/// interface, the online scene controller (with the shell for remote bursts) and the furball's
/// game-play controller.
void buildFurballScene(engine::Scene& scene);
/// Builds "TeamFurballScene": the same world with the team furball's game-play controller.
void buildTeamFurballScene(engine::Scene& scene);
/// Registers both. Started directly with the desktop log-in options (-login true -name ... -email
/// ... -psw ...) and no player yet, a scene first logs in through the log-in exchange and then loads
/// itself again.
void registerOnlineScenes();
