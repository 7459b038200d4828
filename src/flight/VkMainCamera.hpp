#pragma once

namespace engine {
class GameObject;
class Scene;
} // namespace engine

/// The scene's object tagged "MainCamera". Found once per scene and kept while it lives; while
/// the scene has none, the whole-scene search runs at most once every
/// VK_MAIN_CAMERA_RETRY_FRAMES frames, however many aircraft and bullets ask.
engine::GameObject* vkMainCamera(engine::Scene& scene);

inline constexpr int VK_MAIN_CAMERA_RETRY_FRAMES = 50;
