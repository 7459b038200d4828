// Building a rigid body's Bullet side from its colliders: members, mass frame, shape, settings.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/detail/SteppingWorld.hpp"
#include "engine/physics/detail/TransformPose.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

namespace engine::physics_detail {

namespace {

// The absolute value of w accepts both q and -q, which are the same rotation.
bool nearlyIdentity(const Pose& p) {
    return glm::length(p.p) < 1e-6f && std::abs(std::abs(p.q.w) - 1.0f) < 1e-7f;
}

/// Inertia tensor of `m` spread over a shape whose centre sits `d` from the centre of mass
/// (the parallel-axis term).
btMatrix3x3 offsetInertia(float m, const btVector3& d) {
    // With m = 2 and d = (0, 3, 0), dd is 9 and the diagonal becomes (18, 0, 18): an offset along
    // y adds nothing to the moment about y.
    const btScalar dd = d.dot(d);
    return btMatrix3x3(m * (dd - d.x() * d.x()), -m * d.x() * d.y(), -m * d.x() * d.z(), -m * d.y() * d.x(),
                       m * (dd - d.y() * d.y()), -m * d.y() * d.z(), -m * d.z() * d.x(), -m * d.z() * d.y(),
                       m * (dd - d.z() * d.z()));
}

} // namespace

// The order matters. The motion is read while comFrame still describes the old mass frame, and the
// body leaves the world before its shape is replaced. Sorting then fills the solids and their
// inBody poses, the mass frame is computed from those, and the shape is built relative to that
// frame.
void WorldImpl::rebuildBody(BodyNode& b) {
    const BodyMotion motion = takeMotion(b);
    removeBody(b);
    sortMembers(b);
    computeMassFrame(b);
    btCollisionShape* shape = buildBodyShape(b);
    installBody(b, *shape, motion);
}

WorldImpl::BodyMotion WorldImpl::takeMotion(const BodyNode& b) const {
    const RigidBody& r = *b.body;
    BodyMotion m;
    m.current = worldPose(r.transform());
    // The simulated pose is kept unless the transform differs from the pose last recorded in
    // written, in which case the transform wins.
    const bool teleported = !b.inWorld || m.current != b.written;
    m.objectPose = teleported ? m.current : objectPose(b);
    m.velocity = toBt(r.pendingVelocity_);
    m.angularVelocity = toBt(r.pendingAngularVelocity_);
    m.centerOfMass = toBt((m.objectPose * b.comFrame).p);
    // Once a Bullet body exists its velocities replace the pending ones, even if it is out of the
    // world, since removal keeps the Bullet body.
    if (b.rb) {
        m.velocity = b.rb->getLinearVelocity();
        m.angularVelocity = b.rb->getAngularVelocity();
        if (b.inWorld) m.centerOfMass = b.rb->getCenterOfMassPosition();
    }
    return m;
}

void WorldImpl::sortMembers(BodyNode& b) {
    b.solids.clear();
    b.triggers.clear();
    const Vec3 bodyScale = absScale(b.body->transform());
    for (ColliderNode* c : b.members) {
        if (!c->active) continue;
        if (c->shapeDirty || !c->shape.shape) rebuildShape(*c);
        // Building may yield no shape; such a collider joins neither list.
        if (!c->shape.shape) continue;
        Pose chain;
        // Fails when the body is no longer among the collider's ancestors.
        if (!chainPose(*c, b, chain)) continue;
        c->chain = chain;
        const Vec3 cscale = absScale(c->collider->transform());
        // The chain leaves out the body's own scale, so it is applied to the position here. With
        // body and collider scale 2, chain.p (1, 0, 0), centre (0, 1, 0), no rotation and no shape
        // offset, inBody.p ends at (2, 2, 0).
        Pose inBody{bodyScale * chain.p, chain.q};
        inBody.p += inBody.q * (cscale * c->collider->center() + c->shape.offset);
        c->inBody = inBody;
        // Triggers stay out of the mass and the body's collision shape; sync gives them collision
        // objects of their own.
        if (c->collider->isTrigger()) {
            b.triggers.push_back(c);
        } else if (c->collider->concaveOnly()) {
            debugLog("physics: a heightfield on a rigid body does not collide; make it static");
        } else {
            b.solids.push_back(c);
        }
    }
}

void WorldImpl::computeMassFrame(BodyNode& b) {
    RigidBody& r = *b.body;
    const Vec3 bodyScale = absScale(r.transform());
    // The solid colliders share the mass by volume.
    float totalVolume = 0.0f;
    for (ColliderNode* c : b.solids) totalVolume += std::max(c->shape.volume, 0.0f);
    auto share = [&](const ColliderNode* c) {
        // Volumes 1 and 3 with mass 8 give shares of 2 and 6. If the volumes add up to zero, the
        // solids share equally. It is called only from loops over the solids, so their count is
        // not zero here.
        return totalVolume > 0.0f ? std::max(c->shape.volume, 0.0f) / totalVolume
                                  : 1.0f / static_cast<float>(b.solids.size());
    };
    Vec3 com(0.0f);
    if (r.autoCenterOfMass_) {
        for (ColliderNode* c : b.solids) com += share(c) * c->inBody.p;
        // The member is stored without the body's scale, so a com.x of 3 at scale 2 is kept as
        // 1.5. An axis with zero scale gets 0 instead of a division by zero.
        r.centerOfMass_ =
            Vec3(bodyScale.x > 0 ? com.x / bodyScale.x : 0.0f, bodyScale.y > 0 ? com.y / bodyScale.y : 0.0f,
                 bodyScale.z > 0 ? com.z / bodyScale.z : 0.0f);
    } else {
        com = bodyScale * r.centerOfMass_;
    }

    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (ColliderNode* c : b.solids) {
        const float m = r.mass_ * share(c);
        btVector3 li;
        // Bullet returns moments about the shape's own axes, so they are rotated into the body's
        // axes before being summed.
        c->shape.shape->calculateLocalInertia(m, li);
        btMatrix3x3 rot(toBt(c->inBody.q));
        btMatrix3x3 diag(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
        tensor = tensor + rot * diag * rot.transpose();
        // Moves the moments from the collider's centre to the common centre of mass.
        tensor = tensor + offsetInertia(m, toBt(c->inBody.p - com));
    }
    if (b.solids.empty()) {
        // 2/5 of m times r squared, with r = 0.5, gives 0.1 m. Without this the tensor would stay
        // zero.
        const float i = 0.1f * r.mass_; // a solid sphere of unit diameter
        tensor = btMatrix3x3(i, 0, 0, 0, i, 0, 0, 0, i);
    }

    // Principal axes and moments, unless the body was given its own.
    btMatrix3x3 axes;
    axes.setIdentity();
    // Turns tensor into a diagonal matrix holding the moments and leaves in axes the rotation from
    // the principal frame to the body's axes.
    tensor.diagonalize(axes, btScalar(1e-6), 32);
    btQuaternion principalBt;
    axes.getRotation(principalBt);
    Quat principal = glm::normalize(toQuat(principalBt));
    Vec3 moments(tensor[0][0], tensor[1][1], tensor[2][2]);
    if (r.autoInertiaRotation_) {
        r.inertiaRotation_ = principal;
    } else {
        principal = r.inertiaRotation_;
    }
    if (r.autoInertia_) {
        r.inertia_ = moments;
    } else {
        moments = r.inertia_;
    }
    b.comFrame = Pose{com, principal};
    b.comFrameInverse = b.comFrame.inverse();
    // Bullet inverts a zero moment to zero, which would stop the body turning about that axis, so
    // moments get a small floor.
    b.inertia = glm::max(moments, Vec3(1e-6f));
}

btCollisionShape* WorldImpl::buildBodyShape(BodyNode& b) {
    // The shape is expressed in the centre-of-mass frame.
    const Pose toCom = b.comFrame.inverse();
    // A Bullet body may still point at the old compound until installBody hands it the new shape,
    // so the body must be out of the world by now.
    b.compound.reset();
    b.sweepRadius = 0.0f;
    // An upper bound on how far the collider reaches from the centre of mass: at distance 2, with
    // a bounding sphere offset by 0.5 and of radius 1, it is 3.5.
    auto reach = [&](const ColliderNode* c) {
        btVector3 centre;
        btScalar radius;
        c->shape.shape->getBoundingSphere(centre, radius);
        return glm::length((toCom * c->inBody).p) + centre.length() + radius;
    };
    for (ColliderNode* c : b.solids) b.sweepRadius = std::max(b.sweepRadius, reach(c));
    for (ColliderNode* c : b.triggers) b.sweepRadius = std::max(b.sweepRadius, reach(c));

    if (b.solids.empty()) return b.empty.get();
    // A lone solid centred on the mass frame is used directly, with no compound; colliderOf then
    // falls back to the first solid.
    if (b.solids.size() == 1 && nearlyIdentity(toCom * b.solids[0]->inBody))
        return b.solids[0]->shape.shape.get();
    b.compound = std::make_unique<btCompoundShape>(b.solids.size() >= 8, static_cast<int>(b.solids.size()));
    // Children are added in the order of solids, because colliderOf uses a contact's child index
    // as an index into that list.
    for (ColliderNode* c : b.solids) b.compound->addChildShape(toBt(toCom * c->inBody), c->shape.shape.get());
    return b.compound.get();
}

void WorldImpl::installBody(BodyNode& b, btCollisionShape& shape, const BodyMotion& motion) {
    RigidBody& r = *b.body;
    if (!b.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(r.mass_, nullptr, &shape, toBt(b.inertia));
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserPointer(&b);
        b.rb->setUserIndex(kBodyObject);
    } else {
        b.rb->setCollisionShape(&shape);
    }
    const btTransform comTransform = toBt(motion.objectPose * b.comFrame);
    b.rb->setCenterOfMassTransform(comTransform);
    // Drops the stamp convertPose leaves with its cached pose, which this placement makes
    // outdated.
    b.poseEpoch = 0;
    // Keep the motion of the material points when the centre of mass moves.
    b.rb->setLinearVelocity(motion.velocity +
                            motion.angularVelocity.cross(comTransform.getOrigin() - motion.centerOfMass));
    b.rb->setAngularVelocity(motion.angularVelocity);
    b.layer = r.gameObject().layer & 31;
    // No positive step length equals -1, so the next updateDamping with one recomputes the
    // damping.
    b.dampingDt = -1.0f;
    // Must precede addRigidBody, which reads the collision flags to sort the body into the moving
    // or static set, and the gravity flag to decide whether to apply the world's gravity.
    applyBodySettings(b);
    world_->addRigidBody(b.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    b.shapeDirty = false;
    b.written = motion.current;
    aabbsStale_ = true;
}

void WorldImpl::applyBodySettings(BodyNode& b) {
    RigidBody& r = *b.body;
    btRigidBody& rb = *b.rb;
    int flags = rb.getCollisionFlags();
    if (r.kinematic_) {
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
        // Mass 0 marks the body static; a kinematic body must stay in the moving set.
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        // Has to come before setGravity below, because Bullet multiplies the acceleration by the
        // mass held at that moment.
        rb.setMassProps(r.mass_, toBt(b.inertia));
        flags = (flags & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    }
    if (b.solids.empty()) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    } else {
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    rb.setCollisionFlags(flags);
    // No gyroscopic term: a free body keeps its angular velocity, and models that want
    // gyroscopic torques (engines, propellers) add their own.
    rb.setFlags(rb.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    rb.updateInertiaTensor();
    if (r.useGravity_ && !r.kinematic_) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(world_->getGravity());
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    if (r.continuous_ && !b.solids.empty() && !r.kinematic_) {
        // A sweepRadius of 1 gives a threshold and a sphere radius of 0.5. The floor keeps the
        // threshold above zero, since zero switches continuous detection off.
        rb.setCcdMotionThreshold(std::max(1e-4f, 0.5f * b.sweepRadius));
        rb.setCcdSweptSphereRadius(0.5f * b.sweepRadius);
    } else {
        rb.setCcdMotionThreshold(0.0f);
    }
    if (r.sleepingAllowed_) {
        // Only the hold is lifted.
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    } else {
        rb.forceActivationState(DISABLE_DEACTIVATION);
    }
    // Wakes the body even if kinematic; a body held by DISABLE_DEACTIVATION keeps that state.
    rb.activate(true);
    updateDamping(b, lastDt_);
}

void WorldImpl::updateDamping(BodyNode& b, float dt) {
    // The conversion divides by dt, so a step of zero or less is ignored.
    if (b.dampingDt == dt || dt <= 0.0f) return;
    // Bullet scales velocity by (1 - d)^dt per step; we want 1 / (1 + dt * drag).
    auto convert = [dt](float drag) {
        if (drag <= 0.0f) return 0.0f;
        // With dt 0.02 and drag 5, perStep is 1 / 1.1 = 0.909 and its 50th power 0.0085, so d is
        // about 0.9915; Bullet's (1 - d)^0.02 then gives 0.909 again.
        const float perStep = 1.0f / (1.0f + dt * drag);
        return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
    };
    b.rb->setDamping(convert(b.body->drag_), convert(b.body->angularDrag_));
    b.dampingDt = dt;
}

} // namespace engine::physics_detail
