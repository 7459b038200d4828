#pragma once

#include "engine/core/Scene.hpp"

#include <string>
#include <vector>

class VkAircraft;
class VkEventHandler;
class VkTowerControllerBase;
namespace engine {
class GameObject;
} // namespace engine

/// The world's objects of one scene and what they need of the flight they are in. The flight
/// itself (player, event scene, log) is the scene's VkFlightContext, which the flight scene's
/// controller fills when it starts (tests fill their own); these helpers read it. Without a flight
/// there is no player and no event scene: guns and balloons then only switch detail levels.
class VkWorldScene : public engine::SceneService {
public:
    /// The world list of `scene`, created on first use.
    static VkWorldScene& of(engine::Scene& scene) { return scene.service<VkWorldScene>(); }

    /// The scene's control towers, in the order they started.
    std::vector<VkTowerControllerBase*> towers;

    /// The local player's aircraft in `scene`, or null.
    static VkAircraft* player(engine::Scene& scene);
    /// The scene that takes the ground war's events and damage items, or null.
    static VkEventHandler* events(engine::Scene& scene);
    /// A line in the flight scene's log, and clearing it (nothing without a flight).
    static void log(engine::Scene& scene, const std::string& text);
    static void clearLog(engine::Scene& scene);
    /// A cloud nearer than 150 units to the camera, for the flight camera's fog.
    static void cloudDistance(engine::Scene& scene, float distance);
    /// The main camera's object of `scene`, or null.
    static engine::GameObject* camera(engine::Scene& scene);
    /// Distance from `object`'s position to the main camera; a large value when there is none.
    static float cameraDistance(engine::Scene& scene, const engine::GameObject& object);
};
