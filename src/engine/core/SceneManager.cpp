/*
 * Keeps one process-wide map from scene names to builders and passes scene loads and queries on to
 * the running engine. Registering needs no engine, so builders can be in place before one starts,
 * while loading looks up the current engine at each call.
 */
#include "engine/core/SceneManager.hpp"

#include <map>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

namespace engine {

namespace {
// Built on first use, so a registration made during static initialisation finds it ready.
// `std::less<>` lets `find` take a string_view without building a string.
std::map<std::string, SceneBuilder, std::less<>>& registry() {
    static std::map<std::string, SceneBuilder, std::less<>> r;
    return r;
}
} // namespace

void SceneRegistry::add(std::string name, SceneBuilder builder) {
    registry()[std::move(name)] = std::move(builder);
}

void SceneRegistry::remove(std::string_view name) {
    auto it = registry().find(name);
    if (it != registry().end()) registry().erase(it);
}

bool SceneRegistry::has(std::string_view name) {
    return registry().find(name) != registry().end();
}

// The pointer leads into the map: adding other names leaves it valid, removing this one or
// clearing does not.
const SceneBuilder* SceneRegistry::find(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

std::vector<std::string> SceneRegistry::names() {
    std::vector<std::string> out;
    for (auto& [name, builder] : registry()) out.push_back(name);
    return out;
}

void SceneRegistry::clear() {
    registry().clear();
}

void SceneManager::registerScene(std::string name, SceneBuilder builder) {
    SceneRegistry::add(std::move(name), std::move(builder));
}

AsyncOperation SceneManager::loadSceneAsync(std::string_view name) {
    if (Engine* e = Engine::current()) return e->loadSceneAsync(name);
    debugError("cannot load scene " + std::string(name) + ": no engine is running");
    // Already done as well as failed, so a caller polling for completion does not wait forever.
    auto state = std::make_shared<AsyncOperation::State>();
    state->done = true;
    state->failed = true;
    state->what = std::string(name);
    return AsyncOperation(state);
}

Scene* SceneManager::currentScene() {
    Engine* e = Engine::current();
    return e ? e->currentScene() : nullptr;
}

} // namespace engine
