/*
 * Thin entry points that look up the scene's PhysicsWorld and forward to its WorldImpl, so no
 * state is kept here. Both list queries share one WorldImpl::raycastAll, and the single-hit query
 * is built on the list version. A lookup may itself create the world, even for a plain read of
 * gravity.
 */
#include "engine/physics/Physics.hpp"

#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

namespace engine::Physics {

std::vector<RaycastHit> raycastAll(Scene& scene, Vec3 origin, Vec3 direction, float maxDistance,
                                   LayerMask layerMask, TriggerQuery triggers) {
    return PhysicsWorld::of(scene).impl().raycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> raycastTagged(Scene& scene, Vec3 origin, Vec3 direction, std::string_view tag,
                                      float maxDistance) {
    // The filter on the tag is passed down instead of being applied to the returned list.
    return PhysicsWorld::of(scene).impl().raycastAll(origin, direction, maxDistance, kAllLayers,
                                                     TriggerQuery::Ignore, tag);
}

std::optional<RaycastHit> raycast(Scene& scene, Vec3 origin, Vec3 direction, float maxDistance,
                                  LayerMask layerMask, TriggerQuery triggers) {
    auto hits = raycastAll(scene, origin, direction, maxDistance, layerMask, triggers);
    if (hits.empty()) return std::nullopt;
    // The list is sorted by distance, so its front is the nearest hit.
    return hits.front();
}

void ignoreLayerCollision(Scene& scene, int a, int b, bool ignore) {
    // The flag is inverted because WorldImpl stores whether layers collide: ignore = true becomes
    // false.
    PhysicsWorld::of(scene).impl().setLayerCollision(a, b, !ignore);
}

bool layersCollide(Scene& scene, int a, int b) {
    return PhysicsWorld::of(scene).impl().layersCollide(a, b);
}

Vec3 gravity(Scene& scene) {
    return PhysicsWorld::of(scene).impl().gravity();
}

void setGravity(Scene& scene, Vec3 g) {
    PhysicsWorld::of(scene).impl().setGravity(g);
}

} // namespace engine::Physics
