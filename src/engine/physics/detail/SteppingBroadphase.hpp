#pragma once

#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

/// Bullet's tree broad phase with its pair search in the step only (deferred), and with one change
/// to which tree a proxy lives in: a proxy whose box was left alone for a few steps moves to the
/// fixed tree only when its object stands still for good (a static collider, a sleeping body).
/// A trigger riding on a body keeps a box with slack and leaves it unchanged for a few steps; in
/// the stock broad phase it then moves to the fixed tree and back at its next push, a remove and an
/// insert each way, and it never stays there long enough to save anything.
class SteppingBroadphase : public btDbvtBroadphase {
public:
    SteppingBroadphase();

    void calculateOverlappingPairs(btDispatcher* dispatcher) override;

    /// Whether the proxy of `object` may move to the fixed tree once its box stays unchanged.
    static bool settles(const btCollisionObject& object);

private:
    void collidePairs(btDispatcher* dispatcher);
    /// Moves the proxies of the stage now due to the fixed tree, those that settle.
    void settleStage();
    /// Drops a share of the cached pairs whose boxes no longer meet.
    void cleanUpPairs(btDispatcher* dispatcher);
};

} // namespace engine::physics_detail
