#pragma once

namespace engine {

/// The physics world of one scene, installed by the physics layer (`Scene::setPhysicsHook`).
/// Each fixed step the engine calls every fixedUpdate, then `step`, then `dispatchEvents`, which
/// delivers the contact and trigger callbacks collected during the step in a deterministic order.
class PhysicsHook {
public:
    virtual ~PhysicsHook() = default;
    /// Advances the simulation by `dt` seconds (the fixed step).
    virtual void step(float dt) = 0;
    /// Calls onCollisionEnter/Stay/Exit and onTriggerEnter/Exit for the contacts of the last step.
    virtual void dispatchEvents() = 0;
};

} // namespace engine
