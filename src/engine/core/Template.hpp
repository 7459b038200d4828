#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;

/// A prototype object tree: a name and a builder that adds components and children to a fresh
/// root object. `Scene::instantiate` builds a new tree from it each time (nothing is shared
/// between instances). Builders run with awake deferred until the whole tree exists.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
};

} // namespace engine
