#pragma once

namespace engine {
class Scene;
}

/// Builds "TargetDronesScene": flat ground, the main camera with its flight camera, the clock and
/// map stand-ins, the player's spawn point, the nine aircraft templates, the in-flight interface
/// and the practice controller.
void buildTargetDronesScene(engine::Scene& scene);
/// Builds "ExScene": the same world with the experimental controller and its authored spawn point.
void buildExScene(engine::Scene& scene);
/// Registers both scenes.
void registerPractiseScenes();
