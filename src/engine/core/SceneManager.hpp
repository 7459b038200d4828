#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.hpp"

namespace engine {

class Scene;

/// Builds a scene's objects into a fresh, empty Scene.
using SceneBuilder = std::function<void(Scene&)>;

/// The process-wide table of scene builders by name ("HangarScene", "TargetDronesScene", ...).
/// Libraries expose a registration function that the app calls at start-up (static initialisers
/// in static libraries are not reliably linked in).
class SceneRegistry {
public:
    /// Registers (or replaces) the builder for `name`.
    static void add(std::string name, SceneBuilder builder);
    static void remove(std::string_view name);
    static bool has(std::string_view name);
    /// The builder, or null.
    static const SceneBuilder* find(std::string_view name);
    /// Registered names, sorted.
    static std::vector<std::string> names();
    static void clear();
};

/// Loading and querying scenes of the running Engine.
class SceneManager {
public:
    /// Same as SceneRegistry::add.
    static void registerScene(std::string name, SceneBuilder builder);
    /// Asks for `name` to replace the current scene at the end of this frame (after destroys):
    /// the old scene is destroyed, then the new one is built and becomes current; the operation is
    /// done from then on. Unknown names log an error and give a done, failed operation. With no
    /// engine running, the operation fails.
    static AsyncOperation loadSceneAsync(std::string_view name);
    /// The current scene, or null (no engine or nothing loaded).
    static Scene* currentScene();
};

} // namespace engine
