/*
 * Translates a component's settings, forces and poses into calls on a Bullet body held by its
 * BodyNode. Settings live in fields here; a change is either pushed to the existing body at once
 * or marked dirty for the world to rebuild from. Until a Bullet body exists, velocities collect in
 * the pending fields. Reads of automatic mass properties sync the world first, since it works them
 * out.
 */
#include "engine/physics/RigidBody.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

namespace engine {

using physics_detail::Pose;
using physics_detail::toBt;
using physics_detail::toVec;

namespace {
// Atomic, so bodies constructed on different threads still get distinct ids; counting starts at 1.
std::atomic<std::uint64_t> nextBodyId{1};
}

RigidBody::RigidBody() : id_(nextBodyId++) {}

RigidBody::~RigidBody() {
    detach();
}

// Reached from both onDestroy and the destructor; does nothing while the body has no world.
void RigidBody::detach() {
    if (world_) world_->detach(*this);
}

void RigidBody::awake() {
    PhysicsWorld::of(scene()).impl().attach(*this);
}

void RigidBody::onEnable() {
    if (world_) world_->markTopologyDirty();
}

void RigidBody::onDisable() {
    if (world_) world_->markTopologyDirty();
}

void RigidBody::onDestroy() {
    detach();
}

namespace {

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Non-finite input would poison the whole world; it is dropped with a debug line.
bool accept(Vec3 v, const char* what) {
    if (finite(v)) return true;
    debugLog(std::string("physics: ignored a non-finite ") + what);
    return false;
}

/// The Bullet body when it exists.
btRigidBody* bulletBody(physics_detail::BodyNode* node) {
    return node ? node->rb.get() : nullptr;
}

/// The Bullet body, created now if the body has joined a world but not yet been simulated (so a
/// force added before the first step is not lost).
btRigidBody* readyBody(physics_detail::BodyNode* node, physics_detail::WorldImpl* world) {
    // Syncing may still leave the node without a Bullet body, so callers must handle null.
    if (node && !node->rb && world) world->syncIfDirty();
    return bulletBody(node);
}

} // namespace

void RigidBody::setMass(float mass) {
    const float old = mass_;
    // The floor also keeps the division by the old mass below away from zero on the next call.
    mass_ = std::max(mass, 1e-6f);
    btRigidBody* rb = bulletBody(node_);
    if (!rb) return;
    if (autoInertia_) {
        // Moments of inertia are proportional to mass: going from mass 2 to 6 multiplies each by
        // 3. Moments set by hand are left alone.
        node_->inertia *= mass_ / old;
        inertia_ = node_->inertia;
    }
    if (!kinematic_) {
        rb->setMassProps(mass_, toBt(node_->inertia));
        // setMassProps changes only the local inverse inertia; the world-space tensor has to be
        // refreshed separately.
        rb->updateInertiaTensor();
    }
}

void RigidBody::setDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    if (node_) node_->dampingDt = -1.0f;
}

void RigidBody::setAngularDrag(float angularDrag) {
    angularDrag_ = std::max(angularDrag, 0.0f);
    if (node_) node_->dampingDt = -1.0f;
}

void RigidBody::setMaxAngularVelocity(float radiansPerSecond) {
    maxAngularVelocity_ = std::max(radiansPerSecond, 0.0f);
    // Setting the current value again runs it through the new limit: spinning at 10 rad/s under a
    // new limit of 4 drops to 4. It also wakes the body.
    setAngularVelocity(angularVelocity());
}

void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    if (bulletBody(node_)) world_->applyBodySettings(*node_);
}

void RigidBody::setKinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    if (node_) world_->markBodyDirty(*node_);
}

void RigidBody::setContinuousCollision(bool on) {
    continuous_ = on;
    if (bulletBody(node_)) world_->applyBodySettings(*node_);
}

void RigidBody::setSleepingAllowed(bool allowed) {
    sleepingAllowed_ = allowed;
    if (bulletBody(node_)) world_->applyBodySettings(*node_);
}

void RigidBody::sleep() {
    if (kinematic_ || !world_) return;
    // A body that has just joined may have no simulated counterpart until this sync, so the node
    // is tested only afterwards.
    world_->syncIfDirty();
    if (node_ && node_->inWorld) world_->sleep(*node_);
}

bool RigidBody::isSleeping() const {
    const btRigidBody* rb = bulletBody(node_);
    return rb && node_->inWorld && rb->getActivationState() == ISLAND_SLEEPING;
}

Vec3 RigidBody::centerOfMass() const {
    // An automatic centre depends on the colliders, so pending changes are brought in before the
    // field is read.
    if (world_) world_->syncIfDirty();
    return centerOfMass_;
}

void RigidBody::setCenterOfMass(Vec3 local) {
    autoCenterOfMass_ = false;
    centerOfMass_ = local;
    if (node_) world_->markBodyDirty(*node_);
}

void RigidBody::resetCenterOfMass() {
    autoCenterOfMass_ = true;
    if (node_) world_->markBodyDirty(*node_);
}

Vec3 RigidBody::worldCenterOfMass() const {
    if (btRigidBody* rb = bulletBody(node_); rb && node_->inWorld)
        return toVec(rb->getCenterOfMassPosition());
    // Without a simulated body the centre is derived from the transform and the last known local
    // centre.
    return transform().transformPoint(centerOfMass_);
}

Vec3 RigidBody::inertiaTensor() const {
    if (world_) world_->syncIfDirty();
    return inertia_;
}

void RigidBody::setInertiaTensor(Vec3 principalMoments) {
    autoInertia_ = false;
    // Bullet reads a zero moment as infinite inertia, which would lock rotation about that axis,
    // so each component gets a small floor. The rotation of the axes keeps its own automatic flag.
    inertia_ = glm::max(principalMoments, Vec3(1e-6f));
    if (node_) world_->markBodyDirty(*node_);
}

Quat RigidBody::inertiaTensorRotation() const {
    if (world_) world_->syncIfDirty();
    return inertiaRotation_;
}

void RigidBody::setInertiaTensorRotation(Quat local) {
    autoInertiaRotation_ = false;
    inertiaRotation_ = glm::normalize(local);
    if (node_) world_->markBodyDirty(*node_);
}

void RigidBody::resetInertiaTensor() {
    autoInertia_ = true;
    autoInertiaRotation_ = true;
    if (node_) world_->markBodyDirty(*node_);
}

Vec3 RigidBody::velocity() const {
    if (btRigidBody* rb = bulletBody(node_)) return toVec(rb->getLinearVelocity());
    return pendingVelocity_;
}

void RigidBody::setVelocity(Vec3 v) {
    if (!accept(v, "velocity")) return;
    if (btRigidBody* rb = bulletBody(node_)) {
        rb->setLinearVelocity(toBt(v));
        // Bullet does not wake a sleeping body when its velocity is set, so it would otherwise
        // stay at rest.
        rb->activate(true);
    } else {
        pendingVelocity_ = v;
    }
}

Vec3 RigidBody::angularVelocity() const {
    if (btRigidBody* rb = bulletBody(node_)) return toVec(rb->getAngularVelocity());
    return pendingAngularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 w) {
    if (!accept(w, "angular velocity")) return;
    const float len = glm::length(w);
    // Scales the whole vector, so the axis is kept: (0, 6, 8) has length 10, and with a limit of 7
    // becomes (0, 4.2, 5.6). The limit is never negative, so a zero length cannot reach the
    // division.
    if (len > maxAngularVelocity_) w *= maxAngularVelocity_ / len;
    if (btRigidBody* rb = bulletBody(node_)) {
        rb->setAngularVelocity(toBt(w));
        rb->activate(true);
    } else {
        pendingAngularVelocity_ = w;
    }
}

Vec3 RigidBody::position() const {
    if (node_ && node_->inWorld) return world_->objectPose(*node_).p;
    return transform().position();
}

Quat RigidBody::rotation() const {
    if (node_ && node_->inWorld) return world_->objectPose(*node_).q;
    return transform().rotation();
}

void RigidBody::setPosition(Vec3 p) {
    if (!accept(p, "position")) return;
    Transform& t = transform();
    t.setPosition(p);
    if (node_ && node_->inWorld) {
        // The rotation comes from the body, not the transform, so only the position changes.
        world_->teleport(*node_, Pose{p, world_->objectPose(*node_).q});
        // Records the pose as the transform reports it after the change, not p itself, so any
        // rounding in the transform is included.
        node_->written = Pose{t.position(), t.rotation()};
    }
}

void RigidBody::setRotation(Quat q) {
    // accept covers only three components, so w is checked separately. A quaternion of almost zero
    // length has no direction to normalise and is dropped too.
    if (!accept(Vec3(q.x, q.y, q.z), "rotation") || !std::isfinite(q.w) || glm::length(q) < 1e-6f) return;
    q = glm::normalize(q);
    Transform& t = transform();
    t.setRotation(q);
    if (node_ && node_->inWorld) {
        world_->teleport(*node_, Pose{world_->objectPose(*node_).p, q});
        node_->written = Pose{t.position(), t.rotation()};
    }
}

Vec3 RigidBody::velocityAtPoint(Vec3 worldPoint) const {
    if (btRigidBody* rb = bulletBody(node_); rb && node_->inWorld)
        return toVec(rb->getVelocityInLocalPoint(toBt(worldPoint) - rb->getCenterOfMassPosition()));
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

void RigidBody::addForce(Vec3 f, ForceMode mode) {
    if (!accept(f, "force")) return;
    // Returning before activate keeps a zero force from waking a sleeping body.
    if (f == Vec3(0.0f)) return;
    if (kinematic_) return;
    btRigidBody* rb = readyBody(node_, world_);
    if (!rb) {
        // Only the instant modes can be held as a velocity: an impulse of 6 on mass 2 adds 3.
        // Force and Acceleration need a step to act over and leave nothing here.
        if (mode == ForceMode::Impulse) pendingVelocity_ += f / mass_;
        if (mode == ForceMode::VelocityChange) pendingVelocity_ += f;
        return;
    }
    switch (mode) {
    case ForceMode::Force:
        rb->applyCentralForce(toBt(f));
        break;
    case ForceMode::Acceleration:
        // Bullet divides by the mass again, so the acceleration comes out as f.
        rb->applyCentralForce(toBt(f * mass_));
        break;
    case ForceMode::Impulse:
        rb->applyCentralImpulse(toBt(f));
        break;
    case ForceMode::VelocityChange:
        rb->setLinearVelocity(rb->getLinearVelocity() + toBt(f));
        break;
    }
    rb->activate(true);
}

void RigidBody::addForceAtPosition(Vec3 f, Vec3 worldPoint, ForceMode mode) {
    if (!accept(f, "force") || !accept(worldPoint, "force position")) return;
    if (f == Vec3(0.0f)) return;
    if (kinematic_) return;
    btRigidBody* rb = readyBody(node_, world_);
    // Outside the world there is no simulated centre to measure the lever arm from, so the force
    // acts without a torque.
    if (!rb || !node_->inWorld) {
        addForce(f, mode);
        return;
    }
    const btVector3 rel = toBt(worldPoint) - rb->getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force:
        rb->applyForce(toBt(f), rel);
        break;
    case ForceMode::Acceleration:
        rb->applyForce(toBt(f * mass_), rel);
        break;
    case ForceMode::Impulse:
        rb->applyImpulse(toBt(f), rel);
        break;
    case ForceMode::VelocityChange:
        // An impulse of f * mass changes the centre's velocity by exactly f; the offset adds spin
        // according to the inertia.
        rb->applyImpulse(toBt(f * mass_), rel);
        break;
    }
    rb->activate(true);
}

void RigidBody::addRelativeForce(Vec3 local, ForceMode mode) {
    addForce(rotation() * local, mode);
}

void RigidBody::addTorque(Vec3 t, ForceMode mode) {
    if (!accept(t, "torque")) return;
    if (t == Vec3(0.0f)) return;
    if (kinematic_) return;
    btRigidBody* rb = readyBody(node_, world_);
    if (!rb) {
        // A torque impulse would need the inertia tensor to become a velocity, so only a direct
        // velocity change is kept.
        if (mode == ForceMode::VelocityChange) pendingAngularVelocity_ += t;
        return;
    }
    switch (mode) {
    case ForceMode::Force:
        rb->applyTorque(toBt(t));
        break;
    case ForceMode::Acceleration:
        // Inverting the inverse tensor gives the world inertia, which turns an angular
        // acceleration into a torque: 3 rad/s^2 about a principal axis with moment 4 needs 12.
        rb->applyTorque(rb->getInvInertiaTensorWorld().inverse() * toBt(t));
        break;
    case ForceMode::Impulse:
        rb->applyTorqueImpulse(toBt(t));
        break;
    case ForceMode::VelocityChange:
        rb->setAngularVelocity(rb->getAngularVelocity() + toBt(t));
        break;
    }
    rb->activate(true);
}

void RigidBody::addRelativeTorque(Vec3 local, ForceMode mode) {
    // The rotation takes the local axes to world axes, which addTorque expects.
    addTorque(rotation() * local, mode);
}

} // namespace engine
