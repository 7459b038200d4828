#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

class WorldImpl;

/// Bullet's discrete world with our hooks: contact friction and bounciness from the colliders'
/// current materials before solving, and the angular speed limits and swept tests of continuous
/// bodies just before integration (when every object still sits at its start-of-step pose).
class SteppingWorld : public btDiscreteDynamicsWorld {
public:
    SteppingWorld(WorldImpl& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* config);

    /// Manifolds made by Bullet's own continuous detection for this step (speculative contacts,
    /// not touches).
    bool isPredictive(const btPersistentManifold* m) const;
    /// Velocity of object 1 minus object 0 at the first point of `m`, before the solver ran.
    btVector3 preSolveRelativeVelocity(const btPersistentManifold* m) const;

    /// Bullet's pass over the bounding boxes, for the bodies only: standalone colliders (static
    /// ones and triggers riding on bodies) push their box whenever they are placed, so static ones
    /// settle in the broad phase's fixed tree and triggers get one update per step.
    void updateAabbs() override;

protected:
    /// Bullet's speculative contacts, looked for only when some body has a motion threshold
    /// (continuous bodies with solids): otherwise the pass would only predict every body's motion
    /// to find nothing.
    void createPredictiveContacts(btScalar timeStep) override;
    void solveConstraints(btContactSolverInfo& solverInfo) override;
    void integrateTransforms(btScalar timeStep) override;

private:
    /// Puts the contact manifolds in the order of the objects' ids (and compound children), so the
    /// solver meets an island's contacts in the same order however the broad phase found the pairs.
    void sortManifolds();

    using ManifoldKey = std::array<std::uint64_t, 4>;
    WorldImpl& owner_;
    std::unordered_map<const btPersistentManifold*, btVector3> relVelocities_;
    std::vector<std::pair<ManifoldKey, btPersistentManifold*>> byKey_;
};

/// Broadphase filter: asks WorldImpl::pairAllowed (same body, layers, static pairs).
class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const WorldImpl& owner) : owner_(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

private:
    const WorldImpl& owner_;
};

} // namespace engine::physics_detail
