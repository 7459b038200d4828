#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Ref.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

class Component;
class Scene;

/// A named thing in a scene: a transform, a tag, a layer, an active flag and components.
/// Created and owned by its Scene (`Scene::createObject`, `Scene::instantiate`), removed with
/// `Scene::destroy`. Hold a `Ref<GameObject>` to keep a reference across frames safely.
class GameObject : public Object {
public:
    ~GameObject() override;

    std::string name;
    /// Plain text used to classify objects (collisions, finds); "Untagged" by default.
    std::string tag = "Untagged";
    /// 0..31, used by layer masks in ray casts.
    int layer = 0;

    /// Sets this object's own active flag. Inactive objects (or objects under an inactive parent)
    /// get no callbacks, and their routines pause.
    void setActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active (kept up to date by setActive and re-parenting).
    bool activeInHierarchy() const { return activeInHierarchy_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return scene_; }
    bool compareTag(std::string_view t) const { return tag == t; }
    /// True once `Scene::destroy` has been called on it (the object lives to the end of the frame
    /// or the delay).
    bool destroyPending() const { return destroyPending_; }
    /// Rank in the scene's creation order: a later object has a larger one.
    std::uint64_t creationOrder() const { return order_; }

    /// Adds a component built from `args`. Its awake runs now when the object is active and not
    /// being built by a template or scene builder, otherwise when the build ends or the object
    /// becomes active.
    template <class T, class... Args> T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c), inheritedHooks<T>());
        return ref;
    }

    /// First component of type T (or derived from T) on this object, or nullptr.
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        return out;
    }
    /// First T on this object or a descendant, depth-first; inactive objects are skipped unless
    /// `includeInactive`.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* p = getComponent<T>()) return p;
        for (Transform* c : transform_.children())
            if (auto* p = c->gameObject().getComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    /// Every T on this object and its descendants, depth-first.
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    /// First T on this object or an ancestor, nearest first.
    template <class T> T* getComponentInParent() const {
        for (const GameObject* g = this; g;
             g = g->transform_.parent() ? &g->transform_.parent()->gameObject() : nullptr)
            if (auto* p = g->getComponent<T>()) return p;
        return nullptr;
    }

    /// Descendant named `childName`, depth-first (children in order, each child's subtree before
    /// the next sibling); this object itself is not considered. Null when there is none.
    GameObject* findChild(std::string_view childName) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    enum Hook { kFixedHook = 0, kUpdateHook = 1, kLateHook = 2 };

    /// Bit per frame hook (Hook) that T takes unchanged from Component: the frame passes never
    /// need to visit T for it. An override the name lookup cannot see (a private one) counts as
    /// used.
    template <class T> static constexpr std::uint8_t inheritedHooks() {
        std::uint8_t bits = 0;
        if constexpr (requires { &T::fixedUpdate; })
            if constexpr (std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>)
                bits |= 1u << kFixedHook;
        if constexpr (requires { &T::update; })
            if constexpr (std::is_same_v<decltype(&T::update), void (Component::*)()>)
                bits |= 1u << kUpdateHook;
        if constexpr (requires { &T::lateUpdate; })
            if constexpr (std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>)
                bits |= 1u << kLateHook;
        return bits;
    }

    GameObject(Scene& scene, std::string objectName);
    /// `inherited`: the hooks (bits as in inheritedHooks) the component is known not to implement.
    void attach(std::unique_ptr<Component> c, std::uint8_t inherited);
    void onParentChanged(bool wasActiveInHierarchy);
    /// Recomputes the cached hierarchy flag of this object and, where it changed, its descendants.
    void refreshActiveInHierarchy();

    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        for (Transform* c : transform_.children()) c->gameObject().collectInChildren<T>(out, includeInactive);
    }

    Scene& scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool removed_ = false;
    double destroyAt_ = 0.0;
    /// Per frame hook: components that are not destroyed and may implement it.
    int hookUsers_[3] = {0, 0, 0};
    /// In the scene's list of objects a frame pass visits for that hook.
    bool inHookList_[3] = {false, false, false};
    /// Scene-wide creation sequence (the order of `Scene::objects()`).
    std::uint64_t order_ = 0;
};

} // namespace engine

#include "engine/core/Component.hpp"
