/*
 * Ties a collider to its physics world: awake attaches it and destruction detaches it. In between,
 * edits only mark the shape or the topology dirty, leaving the rebuild to the world.
 */
#include "engine/physics/Collider.hpp"

#include <atomic>

#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

namespace engine {

namespace {
std::atomic<std::uint64_t> nextColliderId{1};
}

Collider::Collider() : id_(nextColliderId++) {}

Collider::~Collider() {
    detach();
}

void Collider::detach() {
    if (world_) world_->detach(*this);
}

void Collider::setTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider::setCenter(Vec3 localCenter) {
    center_ = localCenter;
    shapeChanged();
}

void Collider::shapeChanged() {
    // Until awake there is no world, so constructors can call setters such as setCenter.
    if (world_ && node_) world_->markShapeDirty(*node_);
}

RigidBody* Collider::attachedRigidbody() const {
    // Pending changes may alter which body owns the node, so they are applied before it is read.
    if (world_) world_->syncIfDirty();
    return node_ && node_->owner ? node_->owner->body : nullptr;
}

void Collider::awake() {
    PhysicsWorld::of(scene()).impl().attach(*this);
}

void Collider::onEnable() {
    if (world_) world_->markTopologyDirty();
}

void Collider::onDisable() {
    if (world_) world_->markTopologyDirty();
}

void Collider::onDestroy() {
    detach();
}

} // namespace engine
