#pragma once

namespace engine {
class GameObject;
class Light;
class Scene;
} // namespace engine
class VkEnvironmentController;

/// The sky over the menu scenes that show an aircraft on a stand (the hangar, the purchase stand,
/// the workshop): fog, the sun "Directional Light" and "EnvironmentController", whose clock goes on
/// from the previous scene's time of day, moves the sun and tints the fog, and whose cloud template
/// fills the two cloud layers once their corners are set round the stand.
struct VkStandSky {
    engine::GameObject* environmentObject = nullptr;
    VkEnvironmentController* environment = nullptr;
    engine::Light* sun = nullptr;
};
VkStandSky buildStandSky(engine::Scene& scene);
