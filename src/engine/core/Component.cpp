/*
 * Tracks which frame hooks and contact callbacks a component really uses, switches it on and off,
 * and runs its routines. The empty base hooks record that they ran, which lowers the owner's
 * hookUsers_ count for that hook. Unused and sleeping are separate bits over that one count, so a
 * change to one touches the count only while the other is clear. Routines run to their first wait
 * at once; resumeRoutines later advances them and drops the finished ones.
 */
#include "engine/core/Component.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
Scene& Component::scene() const {
    return owner_->scene();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::fixedUpdate() {
    markHookUnused(GameObject::kFixedHook);
}
void Component::update() {
    markHookUnused(GameObject::kUpdateHook);
}
void Component::lateUpdate() {
    markHookUnused(GameObject::kLateHook);
}

void Component::onCollisionEnter(const Collision&) {
    markEventUnused(ContactEvent::CollisionEnter);
}
void Component::onCollisionStay(const Collision&) {
    markEventUnused(ContactEvent::CollisionStay);
}
void Component::onCollisionExit(const Collision&) {
    markEventUnused(ContactEvent::CollisionExit);
}
void Component::onTriggerEnter(Collider&) {
    markEventUnused(ContactEvent::TriggerEnter);
}
void Component::onTriggerStay(Collider&) {
    markEventUnused(ContactEvent::TriggerStay);
}
void Component::onTriggerExit(Collider&) {
    markEventUnused(ContactEvent::TriggerExit);
}

void Component::markHookUnused(int hook) {
    const auto bit = static_cast<std::uint8_t>(1u << hook);
    if (unusedHooks_ & bit) return;
    unusedHooks_ |= bit;
    // A sleeping hook was already subtracted by sleepFrameHook; subtracting it twice would hide
    // sibling components that still need the hook.
    if (owner_ && !destroyed_ && !(sleepingHooks_ & bit)) --owner_->hookUsers_[hook];
}

void Component::sleepFrameHook(FrameHook hook) {
    const int h = static_cast<int>(hook);
    const auto bit = static_cast<std::uint8_t>(1u << h);
    if (sleepingHooks_ & bit) return;
    sleepingHooks_ |= bit;
    if (owner_ && !destroyed_ && !(unusedHooks_ & bit)) --owner_->hookUsers_[h];
}

void Component::wakeFrameHook(FrameHook hook) {
    const int h = static_cast<int>(hook);
    const auto bit = static_cast<std::uint8_t>(1u << h);
    if (!(sleepingHooks_ & bit)) return;
    sleepingHooks_ &= static_cast<std::uint8_t>(~bit);
    // A hook marked unused while it slept stays out of the count after waking.
    if (!owner_ || destroyed_ || (unusedHooks_ & bit)) return;
    ++owner_->hookUsers_[h];
    owner_->scene().listForHook(*owner_, h);
}

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // awoken_ is tested first because a constructor may call this while owner_ is still null.
    if (!awoken_ || destroyed_ || !owner_->activeInHierarchy()) return;
    if (enabled)
        owner_->scene().enableComponent(*this);
    else
        owner_->scene().disableComponent(*this);
}

void Component::startRoutine(Routine routine) {
    if (routine.done() || destroyed_) return;
    routine.begin();
    if (routine.done()) return;
    routines_.push_back(std::move(routine));
    if (owner_) owner_->scene().routinesMayExist_ = true;
}

void Component::stopAllRoutines() {
    // Clearing the vector now would destroy the routine that is making this call, so
    // resumeRoutines clears it after its loop.
    if (resuming_) {
        stopRequested_ = true;
        return;
    }
    routines_.clear();
}

int Component::runningRoutines() const {
    int n = 0;
    // Finished routines can stay in the vector until the next resumeRoutines, so its size would
    // count too many.
    for (const Routine& r : routines_)
        if (!r.done()) ++n;
    return n;
}

void Component::resumeRoutines() {
    resuming_ = true;
    // The size is read again each turn, so a routine started by another one here is reached in the
    // same pass.
    for (std::size_t i = 0; i < routines_.size() && !stopRequested_ && !destroyed_; ++i) {
        // Advance through the handle: the body may start routines and grow the vector.
        Routine::advance(routines_[i].handle());
    }
    resuming_ = false;
    if (stopRequested_) {
        stopRequested_ = false;
        routines_.clear();
        return;
    }
    std::erase_if(routines_, [](const Routine& r) { return r.done(); });
}

} // namespace engine
