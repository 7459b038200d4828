#pragma once

#include <memory>

#include "engine/core/PhysicsHook.hpp"

namespace engine {

class Scene;

namespace physics_detail {
class WorldImpl;
}

/// The physics world of one scene, installed in the scene as its PhysicsHook the first time a
/// physics component or query needs it.
///
/// Each `step(dt)` is exactly one simulation step of dt seconds (no sub-steps, no interpolation):
///  1. bodies, colliders and layers added, removed, enabled or disabled since the last step are
///     brought into the world; transforms moved by code teleport their bodies and static colliders;
///  2. the step: forces, gravity and damping; contacts (friction and bounciness from the current
///     materials); angular speed limits; swept tests for continuous bodies; integration;
///  3. every body's transform is written from the body;
///  4. the contacts and trigger overlaps found in the step are compared with the previous step's.
/// `dispatchEvents` then delivers Enter, Stay and Exit callbacks, ordered by the colliders'
/// creation numbers (pair by pair, the lower-numbered side first). A callback may destroy objects:
/// events whose colliders have gone are skipped.
class PhysicsWorld : public PhysicsHook {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of `scene`, created and installed on first use.
    static PhysicsWorld& of(Scene& scene);

    void step(float dt) override;
    void dispatchEvents() override;

    /// Number of rigid bodies and colliders currently simulated (after the last sync).
    int bodyCount() const;
    int colliderCount() const;

    physics_detail::WorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

} // namespace engine
