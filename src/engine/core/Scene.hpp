#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/MessageTarget.hpp"
#include "engine/core/PhysicsHook.hpp"
#include "engine/core/Template.hpp"

namespace engine {

class Engine;
class Scene;

/// Base of per-scene state kept by a subsystem (draw lists, audio voices, UI roots): created on
/// first use through `Scene::service<T>()`, deleted with the scene after its objects.
class SceneService {
public:
    virtual ~SceneService() = default;
};

/// One loaded scene: its objects (in creation order), its controller and its physics world.
/// Scenes are built by the builder registered under their name (SceneManager) and driven by
/// Engine::tick. Destroying a scene calls onDestroy of every awoken component, then deletes the
/// objects, then the services (newest first), then the physics hook.
class Scene {
public:
    explicit Scene(std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }

    /// A new empty object at the origin (local), optionally under `parent`.
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    /// Builds a new tree from `tmpl`: a root named after the template, built by the template's
    /// builder, then placed at world `position`/`rotation` (under `parent` if given). Awake runs
    /// for the whole tree before this returns (if it is active).
    GameObject& instantiate(const Template& tmpl, Vec3 position = Vec3(0.0f),
                            Quat rotation = Quat(1.0f, 0.0f, 0.0f, 0.0f), Transform* parent = nullptr);

    /// Marks `object` and its descendants for destruction at the end of the first frame whose
    /// time is at least now + `delaySeconds`. Until then it lives on and gets its callbacks.
    /// A second call can only bring the moment forward.
    void destroy(GameObject& object, float delaySeconds = 0.0f);
    /// Removes one component at the end of this frame.
    void destroy(Component& component);

    /// First object (creation order) named `name`, active or not, not yet destroyed; a path
    /// "Root/Child/Leaf" walks down from a root object. Null when there is none.
    GameObject* find(std::string_view name) const;
    /// First object with `tag`, or null.
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findObjectsWithTag(std::string_view tag) const;
    /// First component of type T on an active object, or null.
    template <class T> T* findObjectOfType() const {
        for (auto& o : objects_)
            if (!o->removed_ && o->activeInHierarchy())
                if (auto* p = o->getComponent<T>()) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (!o->removed_ && o->activeInHierarchy())
                for (T* p : o->getComponents<T>()) out.push_back(p);
        return out;
    }

    /// Every object in creation order (including inactive ones and ones pending destruction).
    std::vector<GameObject*> objects() const;
    /// Objects without a parent, in creation order.
    std::vector<GameObject*> rootObjects() const;
    std::size_t objectCount() const;

    /// The scene's controller: where UI buttons and the headless script send command texts.
    void setController(MessageTarget* controller) { controller_ = controller; }
    MessageTarget* controller() const { return controller_; }

    /// Installs the physics world of this scene (owned by the scene, deleted after the objects).
    void setPhysicsHook(std::unique_ptr<PhysicsHook> hook) { physics_ = std::move(hook); }
    PhysicsHook* physicsHook() const { return physics_.get(); }

    /// Calls `observer` at the end of every fixed step, after the physics step and its contact
    /// callbacks, so it sees the state that step produced (the flight hash, the flight recorder).
    /// Observers run in the order they were added and live as long as the scene.
    void addFixedStepObserver(std::function<void()> observer) {
        fixedStepObservers_.push_back(std::move(observer));
    }

    /// The scene's T (derived from SceneService), created on first use from `Scene&` if T has such
    /// a constructor, otherwise default-constructed.
    template <class T> T& service() {
        static_assert(std::is_base_of_v<SceneService, T>, "services derive from engine::SceneService");
        if (T* existing = findService<T>()) return *existing;
        std::unique_ptr<T> made;
        if constexpr (std::is_constructible_v<T, Scene&>)
            made = std::make_unique<T>(*this);
        else
            made = std::make_unique<T>();
        T& ref = *made;
        services_.emplace_back(std::type_index(typeid(T)), std::move(made));
        return ref;
    }
    /// The scene's T if it was created, else null.
    template <class T> T* findService() const {
        for (auto& [type, svc] : services_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(svc.get());
        return nullptr;
    }

    /// Runs `fn` as a build: components added meanwhile get awake only when the outermost build
    /// ends. Scene builders and template instantiation use this.
    void build(const std::function<void()>& fn);
    bool building() const { return buildDepth_ > 0; }

private:
    friend class Engine;
    friend class GameObject;
    friend class Component;

    void awakeComponent(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void activateTree(GameObject& root);
    void deactivateTree(GameObject& root);
    void flushAwake();
    void queueStart(Component& c);
    void runStarts();
    void runFixedUpdate();
    void runFixedStepObservers();
    void runUpdate();
    void runRoutines();
    void runLateUpdate();
    void applyDestroys(double now);
    void removeObject(GameObject& object);
    void destroyAll();
    template <class Fn> void forEachLive(int hook, Fn&& fn);
    /// Puts `object` (which just got a component) in the hook lists it is missing from.
    void listForHooks(GameObject& object);
    /// Puts `object`, one of whose components woke for `hook`, back in that hook's list: at its
    /// place in creation order even while that list's pass runs (it is visited if it comes later).
    void listForHook(GameObject& object, int hook);
    void insertInHookList(int hook, GameObject& object);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    /// Per frame hook, the objects that may have a component using it, in creation order: the
    /// passes walk these instead of every object. Objects whose components all left a hook drop
    /// out during its pass; a new component brings its object back.
    std::vector<GameObject*> hookLists_[3];
    /// Objects that joined a list while a pass was walking it, merged in after the pass.
    std::vector<GameObject*> hookArrivals_[3];
    int passDepth_ = 0;
    /// The hook whose pass runs (outermost), and the index of the object it is visiting.
    int passHook_ = -1;
    std::size_t passCursor_ = 0;
    std::vector<Component*> pendingAwake_;
    /// Components that became enabled and active but have not started: the only ones `runStarts`
    /// looks at (a component leaves when it starts, is destroyed, or is found not ready; becoming
    /// enabled again puts it back).
    std::vector<Component*> pendingStart_;
    std::uint64_t objectSequence_ = 0;
    std::uint64_t componentSequence_ = 0;
    std::vector<Component*> pendingComponentDestroy_;
    struct ByCreation {
        bool operator()(const GameObject* a, const GameObject* b) const { return a->order_ < b->order_; }
    };
    /// Objects with a destroy pending, in creation order: what the end of a frame looks at.
    std::set<GameObject*, ByCreation> pendingDestroys_;
    bool destroysPending_ = false;
    /// Earliest moment (game seconds) of a pending object destroy: frames before it skip the walk.
    double nextDestroyAt_ = std::numeric_limits<double>::infinity();
    /// False once a routine pass found no component with routines; a started routine sets it.
    bool routinesMayExist_ = false;
    int buildDepth_ = 0;
    MessageTarget* controller_ = nullptr;
    std::unique_ptr<PhysicsHook> physics_;
    std::vector<std::function<void()>> fixedStepObservers_;
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneService>>> services_;
};

} // namespace engine
