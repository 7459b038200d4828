/*
 * Drives one scene through its frames and swaps scenes between them. Loads requested during a
 * frame wait in pendingLoads_ until tick has cleared inTick_, and callers follow them through a
 * shared state that applySceneLoad or the destructor marks done. Engines are chained through
 * previous_, so destroying the newest makes the one before it current again.
 */
#include "engine/core/Engine.hpp"

#include "engine/core/Guard.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"

namespace engine {

namespace {
Engine*& currentEngine() {
    static Engine* e = nullptr;
    return e;
}

std::string registeredList() {
    std::string out;
    for (const std::string& n : SceneRegistry::names()) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out.empty() ? "(none)" : out;
}
} // namespace

Engine::Engine() : previous_(currentEngine()) {
    currentEngine() = this;
    Time::reset();
    Input::reset();
}

Engine::~Engine() {
    // Done while scene_ still points to the scene, so currentScene() keeps working in onDestroy
    // callbacks.
    if (scene_) scene_->destroyAll();
    scene_.reset();
    routines_.clear();
    // Copies of an operation can outlive the engine; ending them here as failed keeps their
    // holders from waiting forever.
    for (auto& load : pendingLoads_) {
        load.state->done = true;
        load.state->failed = true;
    }
    if (currentEngine() == this) currentEngine() = previous_;
}

Engine* Engine::current() {
    return currentEngine();
}

void Engine::tick(float dt) {
    inTick_ = true;
    Time::beginFrame(dt);
    Scene* s = scene_.get();
    if (s) {
        s->flushAwake();
        s->runStarts();
    }

    const double fixed = Time::fixedDeltaTime();
    // Time left over carries into the next frame: with a fixed step of 0.02 and a delta of 0.05,
    // two steps run and 0.01 remains.
    fixedAccumulator_ += Time::deltaTime();
    int steps = 0;
    // The small slack keeps a frame of exactly one fixed step from rounding down to zero steps.
    while (fixedAccumulator_ + 1e-7 >= fixed) {
        // At the default limit of 17, time for an 18th step is dropped along with the rest, so one
        // slow frame does not burden the following ones.
        if (steps >= maxFixedSteps_) {
            fixedAccumulator_ = 0.0;
            break;
        }
        Time::beginFixedStep();
        if (s) {
            s->runFixedUpdate();
            if (PhysicsHook* physics = s->physicsHook()) {
                guarded("physics step", [&] { physics->step(static_cast<float>(fixed)); });
                guarded("physics events", [&] { physics->dispatchEvents(); });
            }
            s->runFixedStepObservers();
        }
        Time::endFixedStep();
        fixedAccumulator_ -= fixed;
        ++steps;
    }
    // The slack can admit a step slightly larger than the time available, which leaves a tiny
    // negative remainder.
    if (fixedAccumulator_ < 0.0) fixedAccumulator_ = 0.0;

    if (s) {
        s->flushAwake();
        s->runStarts();
        s->runUpdate();
        s->runRoutines();
    }
    // Indexed because a routine may call startRoutine and grow the vector during the loop.
    for (std::size_t i = 0; i < routines_.size(); ++i) Routine::advance(routines_[i].handle());
    std::erase_if(routines_, [](const Routine& r) { return r.done(); });
    if (s) {
        s->runLateUpdate();
        if (render_) guarded("render", [&] { render_->render(*s); });
        s->applyDestroys(Time::timeAsDouble());
    }
    // Must be cleared before applySceneLoad, or loadScene would queue the request again instead of
    // carrying it out.
    inTick_ = false;
    applySceneLoad();
    Input::endFrame();
}

void Engine::startRoutine(Routine routine) {
    if (routine.done()) return;
    routine.begin();
    if (!routine.done()) routines_.push_back(std::move(routine));
}

AsyncOperation Engine::loadSceneAsync(std::string_view name) {
    auto state = std::make_shared<AsyncOperation::State>();
    state->what = std::string(name);
    if (!SceneRegistry::has(name)) {
        debugError("unknown scene " + std::string(name) + "; registered scenes: " + registeredList());
        state->done = true;
        state->failed = true;
        return AsyncOperation(state);
    }
    pendingLoads_.push_back({std::string(name), state});
    return AsyncOperation(state);
}

void Engine::applySceneLoad() {
    if (pendingLoads_.empty()) return;
    // The newest request wins; earlier ones in the same frame end with it.
    auto loads = std::move(pendingLoads_);
    // Requests made while the new scene is being built collect here and wait for the next frame's
    // end.
    pendingLoads_.clear();
    bool ok = loadScene(loads.back().name);
    for (auto& load : loads) {
        load.state->progress = 1.0f;
        // After requests for A and then B, B is loaded and A ends as done but failed.
        load.state->failed = !ok || &load != &loads.back();
        load.state->done = true;
    }
}

bool Engine::loadScene(std::string_view name) {
    // During a frame, true means only that the name is registered and the load is queued.
    if (inTick_) {
        // Replacing the scene under the running frame is not possible; finish the frame first.
        return !loadSceneAsync(name).failed();
    }
    const SceneBuilder* builder = SceneRegistry::find(name);
    if (!builder) {
        debugError("unknown scene " + std::string(name) + "; registered scenes: " + registeredList());
        return false;
    }
    // The copy keeps the running builder independent of the registry entry behind the pointer.
    SceneBuilder build = *builder;
    replaceScene(std::make_unique<Scene>(std::string(name)));
    scene_->build([&] { guarded("scene builder " + std::string(name), [&] { build(*scene_); }); });
    // An exception in the builder is logged by guarded, so the result is true even if the scene
    // was only partly built.
    return true;
}

Scene& Engine::loadEmptyScene(std::string name) {
    replaceScene(std::make_unique<Scene>(std::move(name)));
    return *scene_;
}

void Engine::replaceScene(std::unique_ptr<Scene> next) {
    // The old scene goes first, so the new scene's awake sees only itself.
    if (scene_) scene_->destroyAll();
    scene_ = std::move(next);
}

} // namespace engine
