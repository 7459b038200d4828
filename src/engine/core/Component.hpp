#pragma once

#include <cstdint>

#include <vector>

#include "engine/core/Ref.hpp"
#include "engine/core/Routine.hpp"

namespace engine {

class GameObject;
class Transform;
class Scene;
/// Defined by the physics layer (engine/physics).
class Collider;
/// Defined by the physics layer (engine/physics).
class Collision;

/// Behaviour attached to a game object. The engine calls the virtual hooks; see Engine.hpp for
/// the order within a frame. Construct through `GameObject::addComponent<T>(args...)`; the
/// object is not known in the constructor, so look up collaborators in `awake` or `start`.
///
/// - awake: once, as soon as the component sits on an object active in the hierarchy: at once in
///   addComponent, or when the object is activated; inside a template or scene build it waits
///   until the whole tree is built (so awake can find its siblings and children).
/// - onEnable / onDisable: when the component starts or stops taking part (enabled and active).
/// - start: once, before the component's first fixedUpdate or update.
/// - fixedUpdate: every fixed step (Time::fixedDeltaTime), before the physics step.
/// - update, lateUpdate: every frame; lateUpdate after every update and routine.
/// - onCollision*/onTrigger*: after the physics step, from the physics layer.
/// - onDestroy: once, when the object or component is destroyed or its scene is unloaded,
///   if awake was called.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    /// The base versions of the three per-frame hooks do nothing; once one has run, the scene
    /// leaves that hook of this component out of its passes (an object whose components all do so
    /// is not visited at all).
    virtual void fixedUpdate();
    virtual void update();
    virtual void lateUpdate();
    virtual void onDestroy() {}

    /// The contact and trigger callbacks. Their base versions do nothing; once one has run, the
    /// physics layer leaves this component out of that kind of event (`listensTo`), so an override
    /// should not call the base version.
    virtual void onCollisionEnter(const Collision& collision);
    virtual void onCollisionStay(const Collision& collision);
    virtual void onCollisionExit(const Collision& collision);
    virtual void onTriggerEnter(Collider& other);
    virtual void onTriggerStay(Collider& other);
    virtual void onTriggerExit(Collider& other);

    /// The three per-frame hooks, for sleepFrameHook and wakeFrameHook.
    enum class FrameHook : std::uint8_t { FixedUpdate = 0, Update = 1, LateUpdate = 2 };
    /// Leaves the passes of `hook` until wakeFrameHook: for an override that has nothing to do for
    /// a while (an audio source that is not playing), so the frame does not visit it meanwhile. A
    /// component woken during that hook's pass is still called in it when its object comes after
    /// the one running, as if it had never left.
    void sleepFrameHook(FrameHook hook);
    void wakeFrameHook(FrameHook hook);
    bool frameHookAsleep(FrameHook hook) const { return (sleepingHooks_ >> static_cast<int>(hook)) & 1u; }

    enum class ContactEvent : std::uint8_t {
        CollisionEnter,
        CollisionStay,
        CollisionExit,
        TriggerEnter,
        TriggerStay,
        TriggerExit
    };
    /// False once the base version of that callback has run on this component.
    bool listensTo(ContactEvent e) const { return !((unusedEvents_ >> static_cast<int>(e)) & 1u); }

    /// Runs `routine` up to its first wait now; the engine resumes it in later frames.
    void startRoutine(Routine routine);
    /// Ends every routine this component started.
    void stopAllRoutines();
    /// Number of routines still running.
    int runningRoutines() const;

    /// Shorthands for the same calls on the game object.
    template <class T> T* getComponent() const;

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class Scene;

    void resumeRoutines();
    void markHookUnused(int hook);
    void markEventUnused(ContactEvent e) {
        unusedEvents_ |= static_cast<std::uint8_t>(1u << static_cast<int>(e));
    }

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    bool resuming_ = false;
    bool stopRequested_ = false;
    /// Bit per frame hook (GameObject::Hook) whose base version ran.
    std::uint8_t unusedHooks_ = 0;
    /// Bit per frame hook put to sleep with sleepFrameHook.
    std::uint8_t sleepingHooks_ = 0;
    /// Hooks the passes leave out: unused or asleep.
    std::uint8_t skippedHooks() const { return unusedHooks_ | sleepingHooks_; }
    /// Bit per ContactEvent whose base callback ran.
    std::uint8_t unusedEvents_ = 0;
    /// In the scene's list of components awaiting start.
    bool startQueued_ = false;
    /// Scene-wide attach sequence: within one object it is the order of `components()`.
    std::uint64_t order_ = 0;
    std::vector<Routine> routines_;
};

} // namespace engine

#include "engine/core/GameObject.hpp"

template <class T> T* engine::Component::getComponent() const {
    return owner_->getComponent<T>();
}
