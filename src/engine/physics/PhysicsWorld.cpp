/*
 * Ties one WorldImpl to a scene through its physics hook and forwards the hook's calls to it.
 */
#include "engine/physics/PhysicsWorld.hpp"

#include "engine/core/Scene.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

namespace engine {

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<physics_detail::WorldImpl>(scene)) {}

// Defined here, where WorldImpl is complete, as unique_ptr needs that to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(Scene& scene) {
    if (auto* w = dynamic_cast<PhysicsWorld*>(scene.physicsHook())) return *w;
    auto w = std::make_unique<PhysicsWorld>(scene);
    // Taken before the move, which empties w but leaves the object's address unchanged.
    PhysicsWorld& ref = *w;
    scene.setPhysicsHook(std::move(w));
    return ref;
}

void PhysicsWorld::step(float dt) {
    impl_->step(dt);
}

void PhysicsWorld::dispatchEvents() {
    impl_->dispatchEvents();
}

int PhysicsWorld::bodyCount() const {
    return impl_->bodyCount();
}

int PhysicsWorld::colliderCount() const {
    return impl_->colliderCount();
}

} // namespace engine
