/*
 * Mirrors a scene's bodies and colliders in a Bullet world. Attached components get nodes, owned
 * by a map and listed in id order; attaching, detaching and shape edits mostly set dirty flags. A
 * later sync settles which body owns which collider, then rebuilds or teleports bodies, then
 * places static colliders and triggers, in that order because later parts use the poses and owners
 * found earlier. Solids are merged into their body's shape, while triggers and ownerless colliders
 * have collision objects of their own. The lookups at the end lead from Bullet's objects back to
 * the nodes for filtering, sorting and materials.
 */
#include "engine/physics/detail/WorldImpl.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/detail/SteppingBroadphase.hpp"
#include "engine/physics/detail/SteppingWorld.hpp"
#include "engine/physics/detail/TransformPose.hpp"

namespace engine::physics_detail {

namespace {

// Keeps the list sorted by id, so loops over it do not depend on the order of attachment.
template <class Node> void insertById(std::vector<Node*>& v, Node* n) {
    v.insert(
        std::upper_bound(v.begin(), v.end(), n, [](const Node* x, const Node* y) { return x->id < y->id; }),
        n);
}

} // namespace

WorldImpl::WorldImpl(Scene& scene) : scene_(scene) {
    // At the start, all layers collide with each other.
    layerMask_.fill(0xFFFFFFFFu);
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<SteppingBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world only borrows the dispatcher, broad phase, solver and configuration, which must
    // outlive it.
    world_ = std::make_unique<SteppingWorld>(*this, dispatcher_.get(), broadphase_.get(), solver_.get(),
                                             config_.get());
    filter_ = std::make_unique<PairFilter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    world_->setForceUpdateAllAabbs(false);
    // Islands skip manifolds without points and order the rest by their objects, not by when
    // the broad phase found them (with sortManifolds, the solver's order depends on the contacts only).
    world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
}

WorldImpl::~WorldImpl() {
    for (ColliderNode* c : colliderOrder_) {
        removeStandalone(*c);
        // The components may live on, so their links back to this world are cleared.
        c->collider->node_ = nullptr;
        c->collider->world_ = nullptr;
    }
    for (BodyNode* b : bodyOrder_) {
        removeBody(*b);
        b->body->node_ = nullptr;
        b->body->world_ = nullptr;
    }
    // Destroyed while the parts it was given still exist, and after the nodes' objects have left
    // it.
    world_.reset();
    colliderOrder_.clear();
    bodyOrder_.clear();
    colliders_.clear();
    bodies_.clear();
}

// ---- membership --------------------------------------------------------------------------------

void WorldImpl::attach(Collider& c) {
    if (c.node_) return;
    auto node = std::make_unique<ColliderNode>();
    node->collider = &c;
    node->id = c.id_;
    c.node_ = node.get();
    c.world_ = this;
    // The raw pointer is listed before the map takes over ownership of the node.
    insertById(colliderOrder_, node.get());
    colliders_.emplace(node->id, std::move(node));
    // No Bullet object is made yet; the next sync finds the owner and builds it.
    topologyDirty_ = queryDirty_ = true;
}

void WorldImpl::detach(Collider& c) {
    ColliderNode* node = c.node_;
    if (!node) return;
    forgetPairs(node->id);
    removeStandalone(*node);
    if (BodyNode* owner = node->owner) {
        // The body's shape still points at this collider's shape: take it out until rebuilt.
        removeBody(*owner);
        if (owner->rb) owner->rb->setCollisionShape(owner->empty.get());
        owner->compound.reset();
        std::erase(owner->members, node);
        std::erase(owner->solids, node);
        std::erase(owner->triggers, node);
        // Makes the next sync rebuild the body from the colliders it has left.
        owner->shapeDirty = true;
    }
    c.node_ = nullptr;
    c.world_ = nullptr;
    queryDirty_ = true;
    std::erase(colliderOrder_, node);
    // Destroys the node, so it comes after the lists have dropped their pointers to it.
    colliders_.erase(node->id);
}

void WorldImpl::attach(RigidBody& b) {
    if (b.node_) return;
    auto node = std::make_unique<BodyNode>();
    node->body = &b;
    node->id = b.id_;
    // Stands in as the body's shape whenever it has no solids.
    node->empty = std::make_unique<btEmptyShape>();
    b.node_ = node.get();
    b.world_ = this;
    insertById(bodyOrder_, node.get());
    bodies_.emplace(node->id, std::move(node));
    topologyDirty_ = queryDirty_ = true;
}

void WorldImpl::detach(RigidBody& b) {
    BodyNode* node = b.node_;
    if (!node) return;
    removeBody(*node);
    // Former members are built again because buildShape is told whether a collider has an owner.
    // The topology flag set below lets them find another body further up.
    for (ColliderNode* m : node->members) {
        removeStandalone(*m);
        m->owner = nullptr;
        m->shapeDirty = true;
    }
    b.node_ = nullptr;
    b.world_ = nullptr;
    std::erase(bodyOrder_, node);
    bodies_.erase(node->id);
    topologyDirty_ = queryDirty_ = true;
}

void WorldImpl::markShapeDirty(ColliderNode& c) {
    c.shapeDirty = true;
    queryDirty_ = true;
    // An owned collider is rebuilt through its body. One without an owner leaves the world at once
    // and returns in the next sync.
    if (c.owner) {
        c.owner->shapeDirty = true;
    } else {
        removeStandalone(c);
    }
}

// Searches from the collider's own object upwards, so the nearest active body wins. An inactive
// body is passed over, and one further up can take the collider.
BodyNode* WorldImpl::findOwner(Collider& c) const {
    for (GameObject* g = &c.gameObject(); g;
         g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
        for (auto& comp : g->components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()))
                if (rb->node_ && rb->node_->active) return rb->node_;
    }
    return nullptr;
}

void WorldImpl::moveMember(ColliderNode& c, BodyNode* newOwner) {
    if (c.owner) {
        std::erase(c.owner->members, &c);
        c.owner->shapeDirty = true;
    }
    // The flags of a standalone object depend on having an owner, so it is taken out and prepared
    // again later.
    removeStandalone(c);
    c.owner = newOwner;
    c.shapeDirty = true;
    if (newOwner) {
        auto& m = newOwner->members;
        // Members stay in id order, which sortMembers carries over to the solids and so to the
        // compound's child indices.
        m.insert(std::upper_bound(m.begin(), m.end(), &c,
                                  [](const ColliderNode* x, const ColliderNode* y) { return x->id < y->id; }),
                 &c);
        newOwner->shapeDirty = true;
    }
}

void WorldImpl::resolveTopology() {
    topologyDirty_ = false;
    // Bodies go first, because findOwner reads their active flag.
    for (BodyNode* b : bodyOrder_) {
        const bool act = b->body->isActiveAndEnabled();
        if (act != b->active) {
            b->active = act;
            b->shapeDirty = true;
            if (!act) removeBody(*b);
        }
    }
    for (ColliderNode* c : colliderOrder_) {
        const bool act = c->collider->isActiveAndEnabled();
        // An inactive collider has no owner, so disabling it also removes it from its body's
        // members.
        BodyNode* owner = act ? findOwner(*c->collider) : nullptr;
        if (act != c->active || owner != c->owner) {
            c->active = act;
            moveMember(*c, owner);
        }
    }
}

// ---- shapes and bodies -------------------------------------------------------------------------

void WorldImpl::rebuildShape(ColliderNode& c) {
    BuiltShape s;
    c.collider->buildShape(s, absScale(c.collider->transform()), c.owner != nullptr);
    if (s.shape) {
        s.shape->setUserPointer(&c);
    }
    // Frees the previous shape. Callers have already taken out of the world the object or body
    // that used it. The new shape may be null, so they check for that afterwards.
    c.shape = std::move(s);
    c.shapeDirty = false;
}

// Walks from the collider up to the body and leaves out the body's own transform, scale included.
// Returns false, with out untouched, if the root is passed without meeting the body.
bool WorldImpl::chainPose(const ColliderNode& c, const BodyNode& owner, Pose& out) const {
    const Transform* target = &owner.body->transform();
    Pose rel;
    for (const Transform* t = &c.collider->transform(); t != target; t = t->parent()) {
        if (!t) return false;
        // A parent at (1, 0, 0) with scale 2 and no rotation takes rel.p (0, 1, 0) to (1, 2, 0).
        rel.p = t->localPosition() + t->localRotation() * (t->localScale() * rel.p);
        rel.q = t->localRotation() * rel.q;
    }
    out = rel;
    return true;
}

bool WorldImpl::chainStampOf(const ColliderNode& c, const BodyNode& owner, std::uint64_t& out) const {
    const Transform* target = &owner.body->transform();
    // Stays 0 for a collider on the body's own object, where the walk has no steps.
    std::uint64_t newest = 0;
    for (const Transform* t = &c.collider->transform(); t != target; t = t->parent()) {
        if (!t) return false;
        newest = std::max(newest, t->localStamp());
    }
    out = newest;
    return true;
}

Pose WorldImpl::convertPose(const BodyNode& b) const {
    // Outside the world the transform is the authority, and nothing is cached.
    if (!b.rb || !b.inWorld) return worldPose(b.body->transform());
    // Bullet stores the pose of the centre of mass; the inverse mass frame turns it back into the
    // object's pose.
    b.cachedPose = toPose(b.rb->getCenterOfMassTransform()) * b.comFrameInverse;
    b.poseEpoch = poseEpoch_;
    return b.cachedPose;
}

// The Bullet body itself is kept, so its velocities are still there when takeMotion reads them for
// a rebuild.
void WorldImpl::removeBody(BodyNode& b) {
    b.poseEpoch = 0;
    if (b.inWorld) {
        world_->removeRigidBody(b.rb.get());
        b.inWorld = false;
    }
}

void WorldImpl::teleport(BodyNode& b, const Pose& objectPose) {
    if (!b.rb) return;
    b.poseEpoch = 0;
    const btTransform t = toBt(objectPose * b.comFrame);
    if (b.body->kinematic_) {
        // Leaves the interpolation pose alone, so Bullet derives the kinematic velocity.
        b.rb->setWorldTransform(t);
    } else {
        b.rb->setCenterOfMassTransform(t);
    }
    b.rb->activate(true);
    // The boxes are not updated here, only marked as out of date.
    aabbsStale_ = true;
}

void WorldImpl::sleep(BodyNode& b) {
    if (!b.rb || !b.inWorld) return;
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
    b.rb->clearForces();
    // Forced, because a plain state change does not override DISABLE_DEACTIVATION.
    b.rb->forceActivationState(ISLAND_SLEEPING);
}

// Bodies that may not sleep return to the held state after something reset them to active. One put
// to sleep by an explicit call is in neither tested state, so it stays asleep until woken.
void WorldImpl::holdAwake() {
    for (BodyNode* b : bodyOrder_) {
        if (!b->inWorld || b->body->sleepingAllowed_) continue;
        const int state = b->rb->getActivationState();
        if (state == ACTIVE_TAG || state == WANTS_DEACTIVATION)
            b->rb->forceActivationState(DISABLE_DEACTIVATION);
    }
}

void WorldImpl::readTeleport(BodyNode& b) {
    const Pose current = worldPose(b.body->transform());
    // Compared exactly with the last recorded pose, so any change made to the transform since then
    // counts as a teleport.
    if (current != b.written) {
        teleport(b, current);
        b.written = current;
    }
    const int layer = b.body->gameObject().layer & 31;
    if (layer != b.layer) {
        b.layer = layer;
        // Adding the body again gives it a new proxy, so its pairs are filtered with the new
        // layer.
        world_->removeRigidBody(b.rb.get());
        world_->addRigidBody(b.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
}

void WorldImpl::removeStandalone(ColliderNode& c) {
    if (c.objectInWorld) {
        world_->removeCollisionObject(c.object.get());
        c.objectInWorld = false;
    }
}

// Brings the collider's own object up to date without placing it. A change of shape, flags or
// layer takes the object out of the world first, and syncStandalone puts it back. False means
// there is no shape to use.
bool WorldImpl::prepareStandalone(ColliderNode& c) {
    if (c.shapeDirty) {
        removeStandalone(c);
        rebuildShape(c);
    }
    if (!c.shape.shape) return false;
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserPointer(&c);
        c.object->setUserIndex(kColliderObject);
    }
    if (c.object->getCollisionShape() != c.shape.shape.get()) {
        removeStandalone(c);
        c.object->setCollisionShape(c.shape.shape.get());
    }
    // A trigger on a body moves with it, hence kinematic; a collider without an owner is static.
    int flags = c.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (flags != c.object->getCollisionFlags()) {
        removeStandalone(c);
        c.object->setCollisionFlags(flags);
    }
    const int layer = c.collider->gameObject().layer & 31;
    if (layer != c.layer) {
        removeStandalone(c);
        c.layer = layer;
    }
    return true;
}

void WorldImpl::syncStandalone(ColliderNode& c) {
    if (!prepareStandalone(c)) return;
    Pose world;
    if (c.owner) {
        // inBody already contains the scaled centre and the shape's offset.
        world = objectPose(*c.owner) * c.inBody;
    } else {
        const Transform& t = c.collider->transform();
        // The centre is in local units and gets scaled, while the shape's offset is added as it
        // is, just as sortMembers does.
        world = worldPose(t) * Pose{absScale(t) * c.collider->center() + c.shape.offset, Quat(1, 0, 0, 0)};
    }
    if (!c.objectInWorld) {
        c.object->setWorldTransform(toBt(world));
        c.placed = world;
        // Static objects rest, as Bullet's own static bodies do, so two resting objects are not
        // tested against each other.
        c.object->forceActivationState(c.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        world_->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                                   btBroadphaseProxy::AllFilter);
        c.objectInWorld = true;
    } else if (world != c.placed) {
        // Reached only when the pose changed, so an unmoved collider leaves its broad phase box
        // alone.
        c.object->setWorldTransform(toBt(world));
        c.placed = world;
        if (c.owner) {
            pushRidingBox(c);
        } else {
            world_->updateSingleAabb(c.object.get());
        }
    }
}

void WorldImpl::pushRidingBox(ColliderNode& c) {
    btCollisionObject& o = *c.object;
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    // The same margin Bullet adds for contact thresholds.
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    // While the stored box still encloses the tight one, the broad phase is not touched. After a
    // push with slack s, moves of up to s along each axis cost only this test.
    if (proxy->m_aabbMin.x() <= lo.x() && proxy->m_aabbMin.y() <= lo.y() && proxy->m_aabbMin.z() <= lo.z() &&
        proxy->m_aabbMax.x() >= hi.x() && proxy->m_aabbMax.y() >= hi.y() && proxy->m_aabbMax.z() >= hi.z())
        return;
    const btVector3 slack(kRidingBoxSlack, kRidingBoxSlack, kRidingBoxSlack);
    world_->getBroadphase()->setAabb(proxy, lo - slack, hi + slack, world_->getDispatcher());
}

void WorldImpl::sync() {
    // Owners must be settled before the chains below are walked.
    if (topologyDirty_) resolveTopology();
    // Children moved relative to their body change its shape. A chain none of whose transforms
    // changed since it was last found current is not recomputed.
    for (ColliderNode* c : colliderOrder_) {
        // A collider on the body's own object has no transforms in between that could move it.
        if (!c->active || !c->owner || &c->collider->gameObject() == &c->owner->body->gameObject()) continue;
        std::uint64_t stamp = 0;
        if (!chainStampOf(*c, *c->owner, stamp)) {
            // The body is no longer an ancestor, so owners are resolved again after the loop.
            topologyDirty_ = true;
            continue;
        }
        if (stamp <= c->chainStamp) continue;
        Pose chain;
        chainPose(*c, *c->owner, chain);
        // On a change the stamp is left as it was. With stamp 7 against chainStamp 5, the body is
        // rebuilt now; the next sync finds the poses equal and stores 7.
        if (chain != c->chain) {
            c->owner->shapeDirty = true;
        } else {
            c->chainStamp = stamp;
        }
    }
    if (topologyDirty_) resolveTopology();
    // Solids are part of the body's shape, so a changed one needs the whole body rebuilt.
    for (ColliderNode* c : colliderOrder_)
        if (c->active && c->owner && c->shapeDirty) c->owner->shapeDirty = true;
    for (BodyNode* b : bodyOrder_) {
        if (!b->active) continue;
        if (b->shapeDirty || !b->inWorld) {
            rebuildBody(*b);
        } else {
            readTeleport(*b);
        }
    }
    findNearLayers();
    for (ColliderNode* c : colliderOrder_) {
        // A solid on a body needs no object of its own.
        if (!c->active || (c->owner && !c->collider->isTrigger())) continue;
        c->parked = c->owner && parks(*c);
        if (c->parked) {
            // A parked trigger still gets its shape, flags and layer refreshed, but its object
            // stays out of the world.
            if (prepareStandalone(*c)) removeStandalone(*c);
        } else {
            syncStandalone(*c);
        }
    }
    queryDirty_ = false;
    triggersStale_ = false;
}

void WorldImpl::placeAttachedTriggers() {
    // Only triggers already in the world follow their bodies here; adding missing ones is left to
    // sync.
    for (ColliderNode* c : colliderOrder_)
        if (c->active && c->owner && c->objectInWorld && c->collider->isTrigger()) syncStandalone(*c);
    triggersStale_ = false;
}

// ---- settings ----------------------------------------------------------------------------------

void WorldImpl::setLayerCollision(int a, int b, bool collide) {
    // Keeps the index between 0 and 31, so the shifts below stay within the 32-bit mask.
    a &= 31;
    b &= 31;
    if (layersCollide(a, b) == collide) return;
    auto set = [&](int x, int y) {
        if (collide) {
            layerMask_[x] |= (1u << y);
        } else {
            layerMask_[x] &= ~(1u << y);
        }
    };
    set(a, b);
    set(b, a);
    // Pairs are filtered when they form: make every object form its pairs again.
    for (BodyNode* body : bodyOrder_) body->layer = -1;
    // Layers are masked to 0..31, so -1 matches none of them and the next sync re-adds the
    // objects.
    for (ColliderNode* c : colliderOrder_) c->layer = -1;
    queryDirty_ = true;
}

Vec3 WorldImpl::gravity() const {
    return toVec(world_->getGravity());
}

void WorldImpl::setGravity(Vec3 g) {
    world_->setGravity(toBt(g));
    // Bullet passes the new gravity only to active bodies in the world. This loop also reaches
    // sleeping bodies and those taken out.
    for (BodyNode* b : bodyOrder_)
        if (b->rb && b->body->useGravity_ && !b->body->kinematic_) b->rb->setGravity(toBt(g));
}

int WorldImpl::bodyCount() const {
    int n = 0;
    for (BodyNode* b : bodyOrder_) n += b->inWorld ? 1 : 0;
    return n;
}

int WorldImpl::colliderCount() const {
    int n = 0;
    // Counts solids merged into a body and parked triggers too.
    for (ColliderNode* c : colliderOrder_) n += c->active && c->shape.shape ? 1 : 0;
    return n;
}

// ---- lookups used inside the step --------------------------------------------------------------

BodyNode* WorldImpl::ownerOf(const btCollisionObject* o) const {
    if (!o) return nullptr;
    // The user index tells which node type the user pointer refers to, so it is checked before the
    // cast.
    if (o->getUserIndex() == kBodyObject) return static_cast<BodyNode*>(o->getUserPointer());
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderNode*>(o->getUserPointer())->owner;
    return nullptr;
}

std::uint64_t WorldImpl::stableId(const btCollisionObject* o) const {
    if (o->getUserIndex() == kBodyObject) return static_cast<const BodyNode*>(o->getUserPointer())->id;
    if (o->getUserIndex() == kColliderObject)
        return static_cast<const ColliderNode*>(o->getUserPointer())->id;
    return 0;
}

ColliderNode* WorldImpl::colliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderNode*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<BodyNode*>(o->getUserPointer());
        if (b->solids.empty()) return nullptr;
        // The child index means something only with a compound. A single shared shape, or an index
        // out of range such as -1, gives the first solid.
        if (b->compound && childIndex >= 0 && childIndex < static_cast<int>(b->solids.size()))
            return b->solids[static_cast<std::size_t>(childIndex)];
        return b->solids.front();
    }
    return nullptr;
}

const PhysicsMaterial* WorldImpl::materialOf(const btCollisionObject* o, int childIndex) const {
    ColliderNode* c = colliderOf(o, childIndex);
    // Points at the collider's own material; with no collider it is null and solveConstraints uses
    // a default one.
    return c ? &c->collider->material() : nullptr;
}

bool WorldImpl::pairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
    BodyNode* ba = ownerOf(a);
    BodyNode* bb = ownerOf(b);
    // Parts of one body, such as its trigger and its solids, do not meet each other.
    if (ba && ba == bb) return false;
    // Two colliders without a body never pair, even if one is a trigger.
    if (!ba && !bb) return false;
    auto isTrigger = [](const btCollisionObject* o) {
        return o->getUserIndex() == kColliderObject &&
               static_cast<ColliderNode*>(o->getUserPointer())->collider->isTrigger();
    };
    auto emptyBody = [](const btCollisionObject* o, const BodyNode* body) {
        return o->getUserIndex() == kBodyObject && body->solids.empty();
    };
    // A body without solids has only the empty shape; its triggers pair through their own objects.
    if (emptyBody(a, ba) || emptyBody(b, bb)) return false;
    const bool ta = isTrigger(a), tb = isTrigger(b);
    const bool da = ba && !ba->body->kinematic_, db = bb && !bb->body->kinematic_;
    // Without a trigger, at least one side must be dynamic. A kinematic body against a static
    // collider is refused, but against a static trigger it goes on to the layer test.
    if (!ta && !tb && !da && !db) return false;
    // Uses the layer stored in the node at the last sync, not the game object's current one.
    auto layerOf = [](const btCollisionObject* o) {
        if (o->getUserIndex() == kBodyObject) return static_cast<BodyNode*>(o->getUserPointer())->layer;
        return static_cast<ColliderNode*>(o->getUserPointer())->layer;
    };
    return layersCollide(layerOf(a), layerOf(b));
}

} // namespace engine::physics_detail
