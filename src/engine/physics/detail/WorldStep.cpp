/*
 * Advances the simulation by one time step and turns its contacts into component callbacks. step
 * syncs the scene, runs Bullet, writes poses back and gathers touches from contact manifolds and
 * from the sweeps of continuous bodies, which beforeIntegration makes. Comparing those touches
 * with pairs_, the pairs of the step before, gives enter, stay and exit events. They only queue up
 * in events_; dispatchEvents delivers them later, so user code that reacts to contacts does not
 * run inside step.
 */
#include <algorithm>
#include <optional>

#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/detail/SteppingWorld.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

namespace engine::physics_detail {

namespace {

/// Manifold points farther apart than this do not count as touching (world units).
constexpr float kTouchDistance = 0.01f;
/// Contact points kept per pair for the callbacks.
constexpr std::size_t kMaxPointsPerPair = 8;

/// Collects, per collider, the earliest hit of a sphere swept along a body's motion.
class SweepCollector : public btCollisionWorld::ConvexResultCallback {
public:
    SweepCollector(const WorldImpl& world, const BodyNode& self, const ColliderNode& primary)
        : world_(world), self_(self), primary_(primary) {}

    // Rules out the body itself, the triggers riding on it and bodies without solids, then applies
    // the layer matrix. Both layers are the ones recorded in the nodes, not read from the game
    // objects.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self_.rb.get()) return false;
        BodyNode* other = world_.ownerOf(o);
        if (other == &self_) return false;
        const bool otherTrigger =
            o->getUserIndex() == kColliderObject &&
            static_cast<const ColliderNode*>(o->getUserPointer())->collider->isTrigger();
        if (o->getUserIndex() == kBodyObject && other->solids.empty()) return false;
        (void)otherTrigger;
        const int otherLayer = o->getUserIndex() == kBodyObject
                                   ? other->layer
                                   : static_cast<const ColliderNode*>(o->getUserPointer())->layer;
        return world_.layersCollide(self_.layer, otherLayer);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderNode* c = world_.colliderOf(r.m_hitCollisionObject, child);
        if (!c) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        auto it = std::find_if(hits.begin(), hits.end(), [c](const Hit& h) { return h.collider == c; });
        if (it == hits.end()) {
            hits.push_back(Hit{c, r.m_hitFraction, toVec(r.m_hitPointLocal), toVec(n)});
        } else if (r.m_hitFraction < it->fraction) {
            *it = Hit{c, r.m_hitFraction, toVec(r.m_hitPointLocal), toVec(n)};
        }
        // As the closest fraction stays at 1, the sweep is not cut short and each collider along
        // the path can be recorded, not just the first.
        return m_closestHitFraction;
    }

    struct Hit {
        ColliderNode* collider;
        float fraction;
        Vec3 point;
        Vec3 normal;
    };
    std::vector<Hit> hits;

private:
    const WorldImpl& world_;
    const BodyNode& self_;
    const ColliderNode& primary_;
};

// Velocity of the body's material at world point p, including spin; without a body it is zero, so
// static colliders count as motionless. Bullet wants the offset from the centre of mass: a spin of
// 2 about z and an offset of 3 along x add 6 along y.
Vec3 velocityAt(const BodyNode* b, Vec3 p) {
    if (!b || !b->rb) return Vec3(0.0f);
    return toVec(b->rb->getVelocityInLocalPoint(toBt(p) - b->rb->getCenterOfMassPosition()));
}

} // namespace

void WorldImpl::step(float dt) {
    if (stepping_ || dt <= 0.0f) return;
    lastDt_ = dt;
    // Must come before stepping_ is set and before Bullet runs, so the step starts from the
    // current membership, shapes and teleports.
    sync();
    stepping_ = true;
    for (BodyNode* b : bodyOrder_)
        if (b->inWorld) updateDamping(*b, dt);
    sweepHits_.clear();
    // The count advances on both sides of the simulation: poses cached before it are not reused
    // during it, and poses cached while it runs are not reused afterwards.
    ++poseEpoch_;
    // With zero sub-steps Bullet takes a single step of exactly dt and carries no leftover time
    // into the next call.
    world_->stepSimulation(dt, 0, dt);
    ++poseEpoch_;
    holdAwake();
    writeBack();
    // Bodies have moved since their boxes and riding triggers were placed. The flags put that work
    // off until a query needs it.
    aabbsStale_ = true;
    triggersStale_ = true;
    std::map<PairKey, Touch> touches;
    collectTouches(touches);
    diffPairs(touches);
    stepping_ = false;
}

void WorldImpl::beforeIntegration(float dt) {
    for (BodyNode* b : bodyOrder_) {
        if (!b->inWorld || b->body->kinematic_) continue;
        const btVector3 w = b->rb->getAngularVelocity();
        const float limit = b->body->maxAngularVelocity_;
        // Scales the vector so the axis is kept and only the speed drops: with a limit of 7, a
        // spin of 14 is multiplied by 0.5. A zero spin never gets here, so there is no division by
        // zero.
        if (w.length2() > limit * limit) b->rb->setAngularVelocity(w * (limit / w.length()));
    }
    for (BodyNode* b : bodyOrder_)
        if (b->inWorld && b->body->continuous_ && !b->body->kinematic_) sweep(*b, dt);
}

// Looks for colliders a fast body would pass between two steps. A sphere of the body's sweep
// radius moves from the present centre of mass to the predicted one, ignoring rotation. The hits
// only feed the contact events; nothing here changes the body's motion.
void WorldImpl::sweep(BodyNode& b, float dt) {
    // The sphere stands for the whole body, so its hits are credited to one collider: the first
    // solid, or the first trigger if there are no solids.
    ColliderNode* primary =
        !b.solids.empty() ? b.solids.front() : (!b.triggers.empty() ? b.triggers.front() : nullptr);
    if (!primary) return;
    const btTransform start = b.rb->getWorldTransform();
    btTransform end;
    b.rb->predictIntegratedTransform(dt, end);
    // The length is squared, so this skips moves shorter than about 1e-6 units.
    if ((end.getOrigin() - start.getOrigin()).length2() < 1e-12f) return;
    btSphereShape sphere(std::max(b.sweepRadius, 0.001f));
    const btTransform from(btQuaternion::getIdentity(), start.getOrigin());
    const btTransform to(btQuaternion::getIdentity(), end.getOrigin());
    SweepCollector collector(*this, b, *primary);
    world_->convexSweepTest(&sphere, from, to, collector, 0.0f);
    // Sorting by id makes the order of sweepHits_ independent of how the broad phase was
    // traversed.
    std::sort(collector.hits.begin(), collector.hits.end(),
              [](const auto& x, const auto& y) { return x.collider->id < y.collider->id; });
    for (const auto& h : collector.hits)
        sweepHits_.push_back(SweepHit{primary, h.collider, h.point, h.normal});
}

void WorldImpl::writeBack() {
    for (BodyNode* b : bodyOrder_) {
        if (!b->inWorld || b->body->kinematic_) continue;
        const Pose p = objectPose(*b);
        Transform& t = b->body->transform();
        t.setPosition(p.p);
        t.setRotation(p.q);
        // Records what the transform reports rather than p, so any rounding inside the transform
        // is already part of `written`.
        b->written = Pose{t.position(), t.rotation()};
    }
}

// Merges one contact into the touch of its pair, whichever way round it arrives. The contact is
// given on c1's surface with the normal toward c0, and relVel10 is the velocity of c1 minus that
// of c0. Touch wants everything relative to the lower id, so ids 5 and 3 give the key {3, 5} and
// the data is mirrored.
void WorldImpl::addTouch(std::map<PairKey, Touch>& touches, ColliderNode* c0, ColliderNode* c1, Vec3 pointOn1,
                         Vec3 normalFrom1, float separation, float impulse, Vec3 relVel10) {
    const bool firstIsA = c0->id < c1->id;
    const PairKey key = firstIsA ? PairKey{c0->id, c1->id} : PairKey{c1->id, c0->id};
    Touch& t = touches[key];
    // A touch just created by operator[] has a null `a`. Later contacts of the pair skip this
    // block, so the relative velocity comes from the first one.
    if (!t.a) {
        t.a = firstIsA ? c0 : c1;
        t.b = firstIsA ? c1 : c0;
        t.trigger = c0->collider->isTrigger() || c1->collider->isTrigger();
        t.relativeVelocity = firstIsA ? relVel10 : -relVel10;
    }
    ContactPoint cp;
    if (firstIsA) {
        cp.point = pointOn1;
        cp.normal = normalFrom1;
    } else {
        // Moves the point along the normal onto c0's surface, since c0 is now side b. With
        // pointOn1 at y = 1, the normal along +y and a separation of -0.25, the point lands at y =
        // 0.75 and the normal becomes -y.
        cp.point = pointOn1 + normalFrom1 * separation;
        cp.normal = -normalFrom1;
    }
    cp.separation = separation;
    // Summed for every contact, even those past the point limit, so the total impulse is not cut
    // off with the list.
    t.impulseOnA += cp.normal * impulse;
    if (t.points.size() < kMaxPointsPerPair) t.points.push_back(cp);
}

void WorldImpl::collectTouches(std::map<PairKey, Touch>& touches) {
    btDispatcher* d = world_->getDispatcher();
    const int n = d->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        // Predictive manifolds are left out, as they do not stand for a contact that has happened.
        if (m->getNumContacts() == 0 || world_->isPredictive(m)) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // Taken from before the solver ran, because the solver has by now changed the velocities
        // and the speed of impact would be lost.
        const Vec3 rel = toVec(world_->preSolveRelativeVelocity(m));
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Bullet also keeps points that are still slightly apart. Penetrating points have a
            // negative distance and pass.
            if (pt.getDistance() > kTouchDistance) continue;
            ColliderNode* c0 = colliderOf(o0, pt.m_index0);
            ColliderNode* c1 = colliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // Bullet's normal points from object 1 toward object 0.
            addTouch(touches, c0, c1, toVec(pt.getPositionWorldOnB()), toVec(pt.m_normalWorldOnB),
                     pt.getDistance(), pt.getAppliedImpulse(), rel);
        }
    }
    // Sweep hits come after the manifolds, so a pair that has a real contact keeps its pre-solve
    // velocity. They carry no impulse and zero separation.
    for (const SweepHit& h : sweepHits_) {
        const Vec3 rel = velocityAt(h.other->owner, h.point) - velocityAt(h.self->owner, h.point);
        addTouch(touches, h.self, h.other, h.point, h.normal, 0.0f, 0.0f, rel);
    }
    // The hits hold raw node pointers, so they are not kept beyond the step that found them.
    sweepHits_.clear();
}

// Walks two maps sorted by the same key side by side and brings pairs_ up to the new step. If the
// old pairs are {1,2} and {3,4} and the new ones {1,2} and {2,5}, it emits stay for {1,2}, enter
// for {2,5} and exit for {3,4}.
void WorldImpl::diffPairs(std::map<PairKey, Touch>& touches) {
    auto old = pairs_.begin();
    auto now = touches.begin();
    auto emit = [this](EventKind kind, const PairKey& key, const Touch& t) {
        events_.push_back(PendingEvent{kind, key.first, key.second, t});
    };
    while (old != pairs_.end() || now != touches.end()) {
        if (now == touches.end() || (old != pairs_.end() && old->first < now->first)) {
            // An ended pair has no new touch, so the exit event carries the last one stored.
            emit(old->second.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, old->first,
                 old->second);
            old = pairs_.erase(old);
        } else if (old == pairs_.end() || now->first < old->first) {
            emit(now->second.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, now->first,
                 now->second);
            // `old` is the first stored pair past the new key, which makes it the right hint, and
            // inserting into a map leaves it valid.
            pairs_.emplace_hint(old, now->first, now->second);
            ++now;
        } else {
            emit(now->second.trigger ? EventKind::TriggerStay : EventKind::CollisionStay, now->first,
                 now->second);
            // Refreshed on every stay, so a later exit reports the latest contact rather than the
            // first.
            old->second = now->second;
            ++old;
            ++now;
        }
    }
}

// Drops the pairs without emitting exit events. The id can be on either side of the key, so the
// whole map is scanned.
void WorldImpl::forgetPairs(std::uint64_t colliderId) {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->first.first == colliderId || it->first.second == colliderId) {
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
}

void WorldImpl::dispatchEvents() {
    std::vector<PendingEvent> events;
    // Callbacks may cause new events to be queued. Swapping first keeps this loop's vector fixed
    // and leaves such events for the next dispatch.
    events.swap(events_);
    std::vector<Ref<Component>> receivers;
    for (const PendingEvent& e : events) {
        deliver(e, true, receivers);
        deliver(e, false, receivers);
    }
}

// deliver casts EventKind straight to ContactEvent, so reordering either enum without the other
// would send events to the wrong listeners.
static_assert(static_cast<int>(EventKind::CollisionStay) ==
                  static_cast<int>(Component::ContactEvent::CollisionStay) &&
              static_cast<int>(EventKind::TriggerExit) ==
                  static_cast<int>(Component::ContactEvent::TriggerExit));

// Callbacks may destroy colliders, so the nodes are looked up by id and not through the pointers
// in the touch, which may be out of date. An event is dropped once either collider is gone.
void WorldImpl::deliver(const PendingEvent& e, bool sideA, std::vector<Ref<Component>>& receivers) {
    const std::uint64_t selfId = sideA ? e.a : e.b;
    const std::uint64_t otherId = sideA ? e.b : e.a;
    auto alive = [&] { return colliders_.count(selfId) && colliders_.count(otherId); };
    if (!alive()) return;
    ColliderNode& self = *colliders_.at(selfId);
    ColliderNode& other = *colliders_.at(otherId);
    Collider& selfCollider = *self.collider;
    Collider& otherCollider = *other.collider;
    const auto kind = static_cast<Component::ContactEvent>(e.kind);

    GameObject* targets[2] = {&selfCollider.gameObject(), nullptr};
    // A collider on a child object also reports to the object that holds its body. When both are
    // the same object, the second target stays null so that nothing is called twice.
    if (self.owner && &self.owner->body->gameObject() != targets[0])
        targets[1] = &self.owner->body->gameObject();
    // Built for the first component that takes this kind of event; most take none.
    std::optional<Collision> col;
    for (GameObject* g : targets) {
        if (!g || !g->activeInHierarchy()) continue;
        // The listeners are copied before any is called, because a callback may add or remove
        // components and upset the iteration over g->components().
        receivers.clear();
        for (const auto& c : g->components())
            if (c->listensTo(kind)) receivers.emplace_back(c.get());
        for (const Ref<Component>& ref : receivers) {
            Component* c = ref.get();
            if (!c || !c->enabled()) continue;
            // Checked again before each call, as the previous callback may have removed a
            // collider; the remaining receivers are then skipped too.
            if (!alive()) return;
            const bool isCollision = e.kind == EventKind::CollisionEnter ||
                                     e.kind == EventKind::CollisionStay || e.kind == EventKind::CollisionExit;
            if (isCollision && !col) col = collisionFor(e, sideA, self, other);
            switch (e.kind) {
            case EventKind::CollisionEnter:
                c->onCollisionEnter(*col);
                break;
            case EventKind::CollisionStay:
                c->onCollisionStay(*col);
                break;
            case EventKind::CollisionExit:
                c->onCollisionExit(*col);
                break;
            case EventKind::TriggerEnter:
                c->onTriggerEnter(otherCollider);
                break;
            case EventKind::TriggerStay:
                c->onTriggerStay(otherCollider);
                break;
            case EventKind::TriggerExit:
                c->onTriggerExit(otherCollider);
                break;
            }
        }
    }
}

// Side A can use the stored touch as it is; for side B velocity, impulse, points and normals are
// mirrored. An impulse of (0, 5, 0) on a reads (0, -5, 0) for b.
Collision WorldImpl::collisionFor(const PendingEvent& e, bool sideA, ColliderNode& self,
                                  ColliderNode& other) {
    Collider& otherCollider = *other.collider;
    Collision col;
    col.collider = self.collider;
    col.otherCollider = &otherCollider;
    col.gameObject = &otherCollider.gameObject();
    col.rigidbody = other.owner ? other.owner->body : nullptr;
    col.otherTag = otherCollider.gameObject().tag;
    col.relativeVelocity = sideA ? e.touch.relativeVelocity : -e.touch.relativeVelocity;
    col.impulse = sideA ? e.touch.impulseOnA : -e.touch.impulseOnA;
    Vec3 sumPoint(0.0f), sumNormal(0.0f);
    col.contacts.reserve(e.touch.points.size());
    for (const ContactPoint& p : e.touch.points) {
        ContactPoint cp = p;
        if (!sideA) {
            // Shifts the point from b's surface to a's, so each side gets points on the other
            // collider's surface with normals toward itself.
            cp.point = p.point + p.normal * p.separation;
            cp.normal = -p.normal;
        }
        sumPoint += cp.point;
        sumNormal += cp.normal;
        col.contacts.push_back(cp);
    }
    if (!col.contacts.empty()) {
        col.point = sumPoint / static_cast<float>(col.contacts.size());
        const float len = glm::length(sumNormal);
        // Opposing normals, as when a collider is squeezed from both sides, can cancel out; the
        // result is then zero instead of a division by zero.
        col.normal = len > 0.0f ? sumNormal / len : Vec3(0.0f);
    }
    return col;
}

} // namespace engine::physics_detail
