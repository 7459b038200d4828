/*
 * Adds the engine's work to Bullet's discrete step. Before the solver runs, the contact manifolds
 * are sorted by object id, the relative velocity at the first point of each touching manifold is
 * recorded, and friction and bounciness from the colliders' materials are written into the contact
 * points. Just before integration the owner gets its turn. The recorded velocities stay readable
 * until the next solve clears them. The pair filter passes broad phase pairs on to the owner,
 * which decides from the two collision objects.
 */
#include "engine/physics/detail/SteppingWorld.hpp"

#include <algorithm>
#include <cstdint>

#include "engine/physics/Collider.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

namespace engine::physics_detail {

namespace {

// The point is in world space. Objects that are not rigid bodies, such as standalone colliders,
// count as being at rest.
btVector3 velocityAt(const btCollisionObject* o, const btVector3& point) {
    if (const btRigidBody* rb = btRigidBody::upcast(o))
        return rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition());
    return btVector3(0, 0, 0);
}

constexpr btScalar kSlipForStaticFriction = 0.05f;

} // namespace

SteppingWorld::SteppingWorld(WorldImpl& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), owner_(owner) {}

bool SteppingWorld::isPredictive(const btPersistentManifold* m) const {
    for (int i = 0; i < m_predictiveManifolds.size(); ++i)
        if (m_predictiveManifolds[i] == m) return true;
    return false;
}

// Gives zero for a manifold that had no points when the solver was last entered.
btVector3 SteppingWorld::preSolveRelativeVelocity(const btPersistentManifold* m) const {
    auto it = relVelocities_.find(m);
    return it == relVelocities_.end() ? btVector3(0, 0, 0) : it->second;
}

void SteppingWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        // Objects at rest keep the box they already have.
        if (o->getUserIndex() == kColliderObject || !o->isActive()) continue;
        updateSingleAabb(o);
    }
}

void SteppingWorld::createPredictiveContacts(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            return;
        }
    }
    // The base method starts by dropping the previous step's predictive manifolds, so skipping it
    // must still do that.
    releasePredictiveContacts();
    // What the pass leaves behind when it finds nothing.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
}

void SteppingWorld::sortManifolds() {
    auto* d = static_cast<btCollisionDispatcher*>(getDispatcher());
    const int n = d->getNumManifolds();
    if (n < 2) return;
    // The low bit keeps a body and a collider with equal ids apart: body 5 gives 10, collider 5
    // gives 11.
    auto objectKey = [this](const btCollisionObject* o) -> std::uint64_t {
        return (owner_.stableId(o) << 1) | (o->getUserIndex() == kColliderObject ? 1u : 0u);
    };
    // The child of a compound shape the manifold's points lie on (a manifold per child).
    auto part = [](const btCollisionObject* o, const btPersistentManifold* m, bool first) -> std::uint64_t {
        if (m->getNumContacts() == 0 || !o->getCollisionShape()->isCompound()) return 0;
        const btManifoldPoint& pt = m->getContactPoint(0);
        return static_cast<std::uint32_t>(first ? pt.m_index0 : pt.m_index1);
    };
    byKey_.clear();
    btPersistentManifold** manifolds = d->getInternalManifoldPointer();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = manifolds[i];
        ManifoldKey key{objectKey(m->getBody0()), objectKey(m->getBody1()), part(m->getBody0(), m, true),
                        part(m->getBody1(), m, false)};
        // Which object comes first in a manifold may vary, so the smaller key goes first and the
        // child parts swap along with it: {11, 4, 2, 0} becomes {4, 11, 0, 2}.
        if (key[0] > key[1]) key = {key[1], key[0], key[3], key[2]};
        byKey_.emplace_back(key, m);
    }
    std::stable_sort(byKey_.begin(), byKey_.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    // Bullet finds a manifold's slot through m_index1a when it releases it.
    for (int i = 0; i < n; ++i) {
        manifolds[i] = byKey_[static_cast<std::size_t>(i)].second;
        manifolds[i]->m_index1a = i;
    }
}

void SteppingWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    // Must come before the base call at the end, which gathers its contacts from the dispatcher's
    // array in the order found there.
    sortManifolds();
    relVelocities_.clear();
    btDispatcher* d = getDispatcher();
    const int n = d->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < points; ++k) {
            btManifoldPoint& pt = m->getContactPoint(k);
            const PhysicsMaterial* m0 = owner_.materialOf(o0, pt.m_index0);
            const PhysicsMaterial* m1 = owner_.materialOf(o1, pt.m_index1);
            // Used where an object has no collider to take a material from.
            const PhysicsMaterial def;
            if (!m0) m0 = &def;
            if (!m1) m1 = &def;
            const btVector3 p = pt.getPositionWorldOnB();
            btVector3 rel = velocityAt(o1, p) - velocityAt(o0, p);
            if (k == 0) relVelocities_[m] = rel;
            // Removing the part along the normal leaves the sliding velocity. With rel (0.03, -2,
            // 0) and normal (0, 1, 0) it is (0.03, 0, 0), slower than 0.05, so static friction
            // applies.
            const btVector3 tangential = rel - pt.m_normalWorldOnB * rel.dot(pt.m_normalWorldOnB);
            const bool sticking = tangential.length2() < kSlipForStaticFriction * kSlipForStaticFriction;
            const float f0 = sticking ? m0->staticFriction : m0->dynamicFriction;
            const float f1 = sticking ? m1->staticFriction : m1->dynamicFriction;
            // The mean of both sides: 0.4 and 0.8 give 0.6.
            pt.m_combinedFriction = std::max(0.0f, 0.5f * (f0 + f1));
            pt.m_combinedRestitution = std::clamp(0.5f * (m0->bounciness + m1->bounciness), 0.0f, 1.0f);
        }
    }
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

void SteppingWorld::integrateTransforms(btScalar timeStep) {
    owner_.beforeIntegration(timeStep);
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    return owner_.pairAllowed(static_cast<const btCollisionObject*>(a->m_clientObject),
                              static_cast<const btCollisionObject*>(b->m_clientObject));
}

} // namespace engine::physics_detail
