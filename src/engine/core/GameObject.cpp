/*
 * Keeps an object's cached active state in step with its ancestors and attaches its components.
 * setActive and onParentChanged refresh the cached flags first, then have the scene activate or
 * deactivate the tree only if this object's effective state changed. attach sets the owner, order
 * and hook counts before the component can awake.
 */
#include "engine/core/GameObject.hpp"

#include "engine/core/Scene.hpp"

namespace engine {

GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(scene), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::refreshActiveInHierarchy() {
    const Transform* parent = transform_.parent();
    const bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    // Descendants depend on this flag, so when it is unchanged theirs still hold and the walk can
    // stop.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (Transform* c : transform_.children()) c->gameObject().refreshActiveInHierarchy();
}

void GameObject::setActive(bool active) {
    if (active == activeSelf_) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    refreshActiveInHierarchy();
    bool now = activeInHierarchy();
    if (was == now || removed_) return;
    if (now)
        scene_.activateTree(*this);
    else
        scene_.deactivateTree(*this);
}

void GameObject::onParentChanged(bool wasActiveInHierarchy) {
    refreshActiveInHierarchy();
    bool now = activeInHierarchy();
    if (now == wasActiveInHierarchy || removed_) return;
    if (now)
        scene_.activateTree(*this);
    else
        scene_.deactivateTree(*this);
}

void GameObject::attach(std::unique_ptr<Component> c, std::uint8_t inherited) {
    Component* raw = c.get();
    raw->owner_ = this;
    raw->order_ = ++scene_.componentSequence_;
    raw->unusedHooks_ = inherited;
    // With inherited 5 (binary 101) only hook 1, update, is counted, and not even that if the
    // constructor put it to sleep.
    for (int hook = 0; hook < 3; ++hook)
        if (!(raw->skippedHooks() & (1u << hook))) ++hookUsers_[hook];
    components_.push_back(std::move(c));
    scene_.listForHooks(*this);
    if (removed_) return;
    // During a build awake is queued; on an inactive object outside a build nothing happens until
    // it is activated.
    if (scene_.building())
        scene_.pendingAwake_.push_back(raw);
    else if (activeInHierarchy())
        scene_.awakeComponent(*raw);
}

GameObject* GameObject::findChild(std::string_view childName) const {
    for (Transform* c : transform_.children()) {
        GameObject& g = c->gameObject();
        if (g.name == childName) return &g;
        if (GameObject* deeper = g.findChild(childName)) return deeper;
    }
    return nullptr;
}

} // namespace engine
