/*
 * Owns a scene's objects and takes their components through awake, onEnable, start, the per-frame
 * hooks, onDisable and onDestroy. Inside build, awakes are held back until the outermost call
 * ends; enabling a component queues its start for runStarts. The per-frame hooks walk lists sorted
 * by creation order, and most changes to those lists wait until the walk ends. The destroy
 * functions only mark and queue; applyDestroys runs the callbacks and frees the memory, so it must
 * not be called from inside a walk over objects or components.
 */
#include "engine/core/Scene.hpp"

#include <algorithm>

#include "engine/core/Guard.hpp"
#include "engine/core/Time.hpp"

namespace engine {

namespace {
constexpr double kTimeSlack = 1e-4;

// Visits a parent before its children. The child list is read after fn(root), so children attached
// by that call are visited too. The copy holds plain pointers, so a callback may mark objects as
// removed but must not delete them.
template <class Fn> void preOrder(GameObject& root, Fn&& fn) {
    fn(root);
    // Copy: callbacks may re-parent.
    auto children = root.transform().children();
    for (Transform* c : children) preOrder(c->gameObject(), fn);
}
} // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    destroyAll();
}

// The returned reference stays valid as the scene grows, because objects_ holds pointers to heap
// objects. The rising order_ number is what the hook lists and runStarts sort by.
GameObject& Scene::createObject(std::string objectName, Transform* parent) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(objectName))));
    GameObject& g = *objects_.back();
    g.order_ = ++objectSequence_;
    if (parent) g.transform().setParent(parent, false);
    return g;
}

void Scene::build(const std::function<void()>& fn) {
    ++buildDepth_;
    fn();
    // Only the outermost build flushes: an instantiate made inside another build leaves its
    // components pending until the outer one is finished.
    if (--buildDepth_ == 0) flushAwake();
}

GameObject& Scene::instantiate(const Template& tmpl, Vec3 position, Quat rotation, Transform* parent) {
    GameObject* root = nullptr;
    build([&] {
        root = &createObject(tmpl.name, parent);
        if (tmpl.build) tmpl.build(*root);
        // Set after the template's own build, so it overrides a pose chosen there, and before the
        // flush, so queued components awake with the final pose.
        root->transform().setPosition(position);
        root->transform().setRotation(rotation);
    });
    return *root;
}

void Scene::flushAwake() {
    // Awake may add components (appending here when a build is open); index, don't iterate.
    for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i];
        // A component skipped here because its object is inactive is not lost: awoken_ stays
        // false, and activateTree awakes it when the object is activated.
        if (!c->owner_->removed_ && c->owner_->activeInHierarchy()) awakeComponent(*c);
    }
    pendingAwake_.clear();
}

void Scene::awakeComponent(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    // Set before the callback, so an awake that leads back here cannot run twice.
    c.awoken_ = true;
    guarded(c, "awake", [&] { c.awake(); });
    // Checked after awake, which may have disabled or destroyed the component or deactivated its
    // object. A disabled component is still awoken, but gets no onEnable yet.
    if (c.enabled_ && !c.destroyed_ && c.owner_->activeInHierarchy()) enableComponent(c);
}

// enabledCalled_ pairs the two callbacks: onEnable does not run again until disableComponent has
// cleared the flag, and onDisable runs only after an onEnable. Both functions change the flag
// before calling out, so a callback that toggles its own object does not recurse.
void Scene::enableComponent(Component& c) {
    if (c.enabledCalled_ || c.destroyed_) return;
    c.enabledCalled_ = true;
    queueStart(c);
    guarded(c, "onEnable", [&] { c.onEnable(); });
}

// Disabling does not take a component out of the queue; runStarts filters it instead. startQueued_
// keeps an off-and-on toggle from listing it twice.
void Scene::queueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    pendingStart_.push_back(&c);
}

void Scene::disableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    guarded(c, "onDisable", [&] { c.onDisable(); });
}

void Scene::activateTree(GameObject& root) {
    preOrder(root, [&](GameObject& g) {
        // Asked again for each object, since a child may be inactive by itself or an earlier
        // callback may have switched it off.
        if (!g.activeInHierarchy()) return;
        // By index with the size read each time, because an awake may add components to this
        // object.
        for (std::size_t j = 0; j < g.components_.size(); ++j) {
            Component* c = g.components_[j].get();
            if (c->destroyed_) continue;
            if (!c->awoken_) {
                if (building())
                    pendingAwake_.push_back(c);
                else
                    awakeComponent(*c);
            } else if (c->enabled_) {
                enableComponent(*c);
            }
        }
    });
}

void Scene::deactivateTree(GameObject& root) {
    preOrder(root, [&](GameObject& g) {
        for (std::size_t j = 0; j < g.components_.size(); ++j) disableComponent(*g.components_[j]);
    });
}

// The earliest request wins. At time 10 a delay of 5 sets 15; at time 11 a delay of 2 gives 13 and
// replaces it, while a delay of 9 gives 20 and changes nothing. A negative delay counts as zero.
void Scene::destroy(GameObject& object, float delaySeconds) {
    if (object.removed_) return;
    double at = Time::timeAsDouble() + std::max(0.0, static_cast<double>(delaySeconds));
    if (!object.destroyPending_ || at < object.destroyAt_) object.destroyAt_ = at;
    if (!object.destroyPending_) pendingDestroys_.insert(&object);
    object.destroyPending_ = true;
    nextDestroyAt_ = std::min(nextDestroyAt_, object.destroyAt_);
    destroysPending_ = true;
}

void Scene::destroy(Component& component) {
    if (component.pendingDestroy_ || component.destroyed_ || component.owner_->removed_) return;
    // Keeps the component from being queued twice; applyDestroys deletes it at the first entry and
    // would read freed memory at a second.
    component.pendingDestroy_ = true;
    pendingComponentDestroy_.push_back(&component);
}

// A plain name matches an object at any depth, the earliest created first. With a slash, as in
// "Hangar/Door", the first part must name a root; if the rest is not found below it, the search
// goes on to the next root of that name. Inactive objects are found as well.
GameObject* Scene::find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& o : objects_) {
        if (o->removed_ || o->name != first) continue;
        if (slash == std::string_view::npos) return o.get();
        if (o->transform().parent()) continue;
        if (Transform* t = o->transform().find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->removed_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::findObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->removed_ && o->tag == tag) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::objects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->removed_) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->removed_ && !o->transform().parent()) out.push_back(o.get());
    return out;
}

std::size_t Scene::objectCount() const {
    return static_cast<std::size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](auto& o) { return !o->removed_; }));
}

void Scene::insertInHookList(int hook, GameObject& object) {
    auto& list = hookLists_[hook];
    list.insert(
        std::upper_bound(list.begin(), list.end(), &object,
                         [](const GameObject* a, const GameObject* b) { return a->order_ < b->order_; }),
        &object);
}

// Skips hooks that none of the object's components use. inHookList_ is also set while the object
// only waits in hookArrivals_, so it is not added a second time.
void Scene::listForHooks(GameObject& object) {
    for (int hook = 0; hook < 3; ++hook) {
        if (object.inHookList_[hook] || object.hookUsers_[hook] == 0) continue;
        object.inHookList_[hook] = true;
        if (passDepth_ > 0)
            hookArrivals_[hook].push_back(&object);
        else
            insertInHookList(hook, object);
    }
}

// An object woken for the hook now being walked goes straight into the list, so the running pass
// still reaches it if it was created later than the object being visited. In a nested pass, or for
// another hook, it waits in hookArrivals_.
void Scene::listForHook(GameObject& object, int hook) {
    if (object.inHookList_[hook] || object.hookUsers_[hook] == 0 || object.removed_) return;
    object.inHookList_[hook] = true;
    if (passDepth_ == 0) {
        insertInHookList(hook, object);
    } else if (passDepth_ == 1 && passHook_ == hook) {
        auto& list = hookLists_[hook];
        const auto at =
            std::upper_bound(list.begin(), list.end(), &object,
                             [](const GameObject* a, const GameObject* b) { return a->order_ < b->order_; });
        // With the cursor at 3, an insert at index 2 moves the visited object to 4. The cursor
        // must follow, or the loop would visit that object again. An insert at index 5 leaves the
        // cursor alone and is reached later in the pass.
        const auto index = static_cast<std::size_t>(at - list.begin());
        list.insert(at, &object);
        // Before the one being visited: the pass has gone by, and its place moved up by one.
        if (index <= passCursor_) ++passCursor_;
    } else {
        hookArrivals_[hook].push_back(&object);
    }
}

template <class Fn> void Scene::forEachLive(int hook, Fn&& fn) {
    // Objects and components created during the pass are not visited (they have not started):
    // they wait in hookArrivals_. Only an object woken for this hook joins the list meanwhile.
    const auto unused = static_cast<std::uint8_t>(1u << hook);
    auto& list = hookLists_[hook];
    ++passDepth_;
    const int outerHook = passHook_;
    const std::size_t outerCursor = passCursor_;
    if (passDepth_ == 1) passHook_ = hook;
    std::size_t local = 0;
    // Only the outermost pass exposes its position to listForHook. A nested pass counts in a
    // local, so it cannot disturb the outer loop's index.
    std::size_t& i = passDepth_ == 1 ? passCursor_ : local;
    bool dropped = false;
    for (i = 0; i < list.size(); ++i) {
        GameObject* o = list[i];
        if (o->removed_) continue;
        if (o->hookUsers_[hook] == 0) {
            // Left in place until the pass ends: a component may still wake for this hook.
            dropped = true;
            continue;
        }
        // Nothing of an inactive object runs, and none of its callees can activate it meanwhile.
        if (!o->activeInHierarchy()) continue;
        // The count is taken before the calls, so components added during the visit wait for a
        // later pass; the second bound covers a list that has become shorter.
        std::size_t m = o->components_.size();
        for (std::size_t j = 0; j < m && j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            // Checked before each call, because the previous component may have destroyed this one
            // or deactivated the object. skippedHooks has one bit per hook, so hook 2 is tested
            // with the mask 4.
            if (c->destroyed_ || (c->skippedHooks() & unused) || !o->activeInHierarchy()) continue;
            fn(*c);
        }
    }
    passHook_ = outerHook;
    passCursor_ = outerCursor;
    // A nested pass leaves the lists as they are, since the outer loop is still indexing one of
    // them.
    if (--passDepth_ > 0) return;
    if (dropped)
        std::erase_if(list, [hook](GameObject* o) {
            // Removed objects are left for applyDestroys to take out.
            if (o->removed_ || o->hookUsers_[hook] != 0) return false;
            o->inHookList_[hook] = false;
            return true;
        });
    // All three hooks are merged, not just the one walked, because a callback may have brought in
    // objects for any of them.
    for (int h = 0; h < 3; ++h) {
        for (GameObject* o : hookArrivals_[h])
            if (!o->removed_) insertInHookList(h, *o);
        hookArrivals_[h].clear();
    }
}

void Scene::runStarts() {
    if (pendingStart_.empty()) return;
    auto ready = [](const Component& c) {
        return c.awoken_ && c.enabled_ && !c.started_ && !c.destroyed_ && !c.owner_->removed_ &&
               c.owner_->activeInHierarchy();
    };
    // Components that become ready while these start wait for the next pass.
    std::vector<Component*> due = std::move(pendingStart_);
    pendingStart_.clear();
    // Cleared for the whole batch before the first start runs, so a component that is disabled now
    // can be queued again when it is next enabled.
    for (Component* c : due) c->startQueued_ = false;
    std::erase_if(due, [&](const Component* c) { return !ready(*c); });
    // Creation order: objects by creation, then components in the order they were added.
    std::sort(due.begin(), due.end(), [](const Component* a, const Component* b) {
        if (a->owner_->order_ != b->owner_->order_) return a->owner_->order_ < b->owner_->order_;
        return a->order_ < b->order_;
    });
    for (Component* c : due) {
        // Tested a second time because a start earlier in the batch may have disabled, deactivated
        // or destroyed this component.
        if (!ready(*c)) continue;
        c->started_ = true;
        guarded(*c, "start", [&] { c->start(); });
    }
}

void Scene::runFixedUpdate() {
    forEachLive(GameObject::kFixedHook, [](Component& c) {
        // A component enabled after the last runStarts is passed over here, as in update and
        // lateUpdate, until its start has run.
        if (c.started_ && c.enabled_) guarded(c, "fixedUpdate", [&] { c.fixedUpdate(); });
    });
}

void Scene::runFixedStepObservers() {
    // By index and by copy: an observer may add another.
    for (std::size_t i = 0; i < fixedStepObservers_.size(); ++i) {
        std::function<void()> observer = fixedStepObservers_[i];
        guarded("fixed-step observer", observer);
    }
}

void Scene::runUpdate() {
    forEachLive(GameObject::kUpdateHook, [](Component& c) {
        if (c.started_ && c.enabled_) guarded(c, "update", [&] { c.update(); });
    });
}

void Scene::runRoutines() {
    // Scenes without routines (most flights) skip the walk over every component.
    if (!routinesMayExist_) return;
    // Lowered before the walk and only ever raised after it, so a flag raised by a routine body
    // during the walk is not overwritten.
    routinesMayExist_ = false;
    bool any = false;
    // Objects created by a resumed routine lie beyond this count and wait for the next call.
    std::size_t n = objects_.size();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* o = objects_[i].get();
        if (o->removed_) continue;
        std::size_t m = o->components_.size();
        for (std::size_t j = 0; j < m && j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            if (c->destroyed_ || c->routines_.empty()) continue;
            // Paused routines of inactive objects count too: they resume when it is shown again.
            if (o->activeInHierarchy()) c->resumeRoutines();
            any = any || !c->routines_.empty();
        }
    }
    if (any) routinesMayExist_ = true;
}

void Scene::runLateUpdate() {
    forEachLive(GameObject::kLateHook, [](Component& c) {
        if (c.started_ && c.enabled_) guarded(c, "lateUpdate", [&] { c.lateUpdate(); });
    });
}

void Scene::removeObject(GameObject& root) {
    std::vector<GameObject*> tree;
    preOrder(root, [&](GameObject& g) {
        if (!g.removed_) tree.push_back(&g);
    });
    // The whole tree is marked before the first callback, so an onDestroy no longer gets any of
    // these objects from find, and destroying one of them again does nothing. The memory stays
    // until applyDestroys erases the objects.
    for (GameObject* g : tree) g->removed_ = true;
    for (GameObject* g : tree) {
        for (std::size_t j = 0; j < g->components_.size(); ++j) {
            Component* c = g->components_[j].get();
            if (c->destroyed_) continue;
            disableComponent(*c);
            c->destroyed_ = true;
            c->routines_.clear();
            // A component that was never awoken gets no onDestroy.
            if (c->awoken_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
        }
    }
}

void Scene::applyDestroys(double now) {
    if (!pendingComponentDestroy_.empty()) {
        auto list = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (Component* c : list) {
            GameObject* g = c->owner_;
            if (g->removed_ || c->destroyed_) continue;
            disableComponent(*c);
            c->destroyed_ = true;
            // Keeps the counts equal to the components left. At zero, forEachLive drops the object
            // from that hook's list.
            for (int hook = 0; hook < 3; ++hook)
                if (!(c->skippedHooks() & (1u << hook))) --g->hookUsers_[hook];
            c->routines_.clear();
            if (c->awoken_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
            // Must come before the erase below, which deletes the component while runStarts would
            // still hold its pointer.
            if (c->startQueued_) std::erase(pendingStart_, c);
            std::erase_if(g->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
    }
    // Leaves early on frames where nothing is due: with the next destroy at 15.0, the walk is
    // skipped until 14.9999.
    if (!destroysPending_ || nextDestroyAt_ > now + kTimeSlack) return;
    destroysPending_ = false;
    bool removedAny = false;
    // onDestroy may destroy more objects; give those a few rounds within this frame. A round walks
    // the pending objects in creation order: one destroyed meanwhile that was created after the
    // one being removed goes in the same round, an earlier one in the next.
    for (int round = 0; round < 8; ++round) {
        // Whatever is still pending after the eighth round stays in the set and is taken up by the
        // next call.
        bool any = false;
        for (auto it = pendingDestroys_.begin(); it != pendingDestroys_.end();) {
            GameObject* o = *it;
            if (o->removed_) {
                it = pendingDestroys_.erase(it);
                continue;
            }
            if (o->destroyAt_ > now + kTimeSlack) {
                destroysPending_ = true;
                ++it;
                continue;
            }
            removeObject(*o);
            it = pendingDestroys_.erase(it);
            any = removedAny = true;
        }
        if (!any) break;
    }
    if (removedAny) {
        // Descendants of removed objects may still be listed; none may outlive the erase below.
        std::erase_if(pendingDestroys_, [](const GameObject* o) { return o->removed_; });
        // runStarts and forEachLive follow these raw pointers, so they must go before the objects
        // are freed.
        std::erase_if(pendingStart_, [](const Component* c) { return c->destroyed_; });
        for (auto& list : hookLists_) std::erase_if(list, [](const GameObject* o) { return o->removed_; });
        for (auto& list : hookArrivals_) std::erase_if(list, [](const GameObject* o) { return o->removed_; });
        // Any deletion order works: a Transform detaches itself from parent and children.
        std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->removed_; });
    }
    // Worked out afresh from what is left: objects due at 13 and 20 give 13. An empty set leaves
    // infinity, which any later destroy lowers.
    nextDestroyAt_ = std::numeric_limits<double>::infinity();
    for (const GameObject* o : pendingDestroys_) {
        destroysPending_ = true;
        nextDestroyAt_ = std::min(nextDestroyAt_, o->destroyAt_);
    }
}

void Scene::destroyAll() {
    // Does not wait for queued times. The size is read on each turn, so an object created by an
    // onDestroy is torn down as well.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* g = objects_[i].get();
        g->removed_ = true;
        for (std::size_t j = 0; j < g->components_.size(); ++j) {
            Component* c = g->components_[j].get();
            if (c->destroyed_) continue;
            disableComponent(*c);
            c->destroyed_ = true;
            c->routines_.clear();
            if (c->awoken_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
        }
    }
    for (auto& list : hookLists_) list.clear();
    for (auto& list : hookArrivals_) list.clear();
    pendingDestroys_.clear();
    objects_.clear();
    pendingAwake_.clear();
    pendingStart_.clear();
    pendingComponentDestroy_.clear();
    while (!services_.empty()) services_.pop_back();
    // Released after the objects and the services, so physics still exists while their destructors
    // run. The services before it go newest first.
    physics_.reset();
}

} // namespace engine
