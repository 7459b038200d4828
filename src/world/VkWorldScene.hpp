#pragma once

#include <functional>
#include <string>

class VkAircraft;
class VkEventHandler;
namespace engine {
class GameObject;
class Scene;
} // namespace engine

/// What the world's objects need of the running flight scene, which lives in a layer above this
/// one: the flight scene sets these hooks when it starts and unsets them when it ends (tests set
/// their own and `clear` them). Unset, there is no flight: guns and balloons then only switch
/// detail levels.
struct VkWorldScene {
    /// The local player's aircraft, or null.
    static inline std::function<VkAircraft*()> playerAircraft;
    /// The scene that takes the ground war's events ("AAA_FIRE", "ARTY_FIRE") and damage items
    /// (the online flight scene sends them to the arena server), or null.
    static inline std::function<VkEventHandler*()> eventScene;
    /// The flight scene's log.
    static inline std::function<void(const std::string&)> log;
    static inline std::function<void()> clearLog;
    /// Receives the distance of every cloud nearer than 150 units to the camera, each frame it is
    /// checked (the flight camera fogs the view with it).
    static inline std::function<void(float)> cloudDistance;

    static VkAircraft* player();
    static VkEventHandler* events();
    static void clear() {
        playerAircraft = nullptr;
        eventScene = nullptr;
        log = nullptr;
        clearLog = nullptr;
        cloudDistance = nullptr;
    }
    /// The main camera's object of `scene`, or null.
    static engine::GameObject* camera(engine::Scene& scene);
    /// Distance from `object`'s position to the main camera; a large value when there is none.
    static float cameraDistance(engine::Scene& scene, const engine::GameObject& object);
};
