#pragma once

namespace engine {
class Scene;
}

/// The world every flight scene flies in: sun, fog, the terrain with its woods and water, and the
/// world's airfields, guns, balloons, buildings and race gates. `fetchInScene`: the scene fetches
/// its terrain pictures itself.
void vkBuildFlightWorld(engine::Scene& scene, bool fetchInScene);

/// Builds "TargetDronesScene": flat ground, the main camera with its flight camera, the clock and
/// map stand-ins, the player's spawn point, the nine aircraft templates, the in-flight interface
/// and the practice controller.
void buildTargetDronesScene(engine::Scene& scene);
/// Builds "ExScene": the same world with the experimental controller and its authored spawn point.
void buildExScene(engine::Scene& scene);
/// Registers both scenes and, while no hangar is registered, a "HangarScene" that starts a new
/// practice flight straight away (the return target of every flight).
void registerPractiseScenes();
