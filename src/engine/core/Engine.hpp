#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.hpp"
#include "engine/core/RenderHook.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Scene.hpp"

namespace engine {

/// Runs scenes frame by frame. One Engine exists at a time (the newest is `current()`, which
/// SceneManager uses); it owns the current scene. Constructing one resets Time (frame 0, time 0,
/// virtual clock at 0) and Input.
///
/// Frame order of `tick(dt)`:
///  1. Time advances (Time::beginFrame); frame number +1.
///  2. Pending awakes run; then `start` for every enabled component of an active object that has
///     not started yet (creation order). Objects instantiated or components added during the
///     previous frame start here, before their first fixedUpdate or update.
///  3. Zero or more fixed steps, one per Time::fixedDeltaTime of accumulated game time; each step:
///     every fixedUpdate, then the scene's PhysicsHook::step(fixedDeltaTime), then
///     PhysicsHook::dispatchEvents (contact and trigger callbacks collected during the step), then
///     the scene's fixed-step observers (Scene::addFixedStepObserver).
///  4. `start` for components created during the fixed steps.
///  5. Every update.
///  6. Routines resume (those whose wait is over), the scene's first, then the engine's.
///  7. Every lateUpdate.
///  8. The render hook draws the scene.
///  9. Due destroys are applied (onDestroy, then removal); components destroyed alone go too.
/// 10. A requested scene load is applied: the old scene is destroyed, the new one is built and
///     becomes current, and the load operation is done.
/// 11. Input's per-frame edges are cleared.
/// In every phase objects are visited in creation order and components in the order they were
/// added; objects and components created during a phase are not visited by that phase (they start
/// in 2 or 4 first). Inactive objects and disabled components are skipped. An exception escaping a
/// callback, hook or scene builder is written to the debug log as an error naming the object and
/// the hook, and the frame goes on.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine most recently constructed and still alive, or null.
    static Engine* current();

    /// Runs one frame of `dt` real seconds (see the order above).
    void tick(float dt);

    /// The current scene, or null before the first load.
    Scene* currentScene() const { return scene_.get(); }
    /// Replaces the current scene right now with one built by the registered builder (false with
    /// an error line for an unknown name). For start-up and tests; game code uses loadSceneAsync.
    /// Called during a frame it acts as loadSceneAsync.
    bool loadScene(std::string_view name);
    /// Replaces the current scene right now with an empty one (tests build it themselves).
    Scene& loadEmptyScene(std::string name);
    /// See SceneManager::loadSceneAsync.
    AsyncOperation loadSceneAsync(std::string_view name);

    void setRenderHook(RenderHook* hook) { render_ = hook; }
    RenderHook* renderHook() const { return render_; }

    /// A routine that belongs to the engine instead of a scene object: it survives scene changes
    /// (e.g. waiting on a scene load).
    void startRoutine(Routine routine);

    /// Fixed steps allowed in one frame (the rest of the accumulated time is dropped).
    void setMaxFixedStepsPerFrame(int n) { maxFixedSteps_ = n; }

private:
    struct PendingLoad {
        std::string name;
        std::shared_ptr<AsyncOperation::State> state;
    };
    void applySceneLoad();
    void replaceScene(std::unique_ptr<Scene> next);

    std::unique_ptr<Scene> scene_;
    RenderHook* render_ = nullptr;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<Routine> routines_;
    double fixedAccumulator_ = 0.0;
    int maxFixedSteps_ = 17;
    bool inTick_ = false;
    Engine* previous_ = nullptr;
};

} // namespace engine
