/*
 * Logs the contact phases and, on the first contact, spawns three effects at the object's pose
 * before handing the object to the scene for destruction.
 */
#include "flight/CollisionExplosion.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/Collision.hpp"
#include "flight/VkEffect.hpp"

namespace {

void logContact(const char* what, const engine::GameObject& self, const engine::Collision& collision) {
    engine::debugLog(std::string(what) + self.tag + " -> " + collision.otherTag);
}

} // namespace

void CollisionExplosion::onCollisionEnter(const engine::Collision& collision) {
    logContact("ENTER ", gameObject(), collision);
    // Further enter calls, such as from touching two colliders at once, are logged but must not
    // spawn the effects or destroy the object again.
    if (exploded_) return;
    exploded_ = true;
    engine::Scene& s = scene();
    const engine::Vec3 at = transform().position();
    const engine::Quat rot = transform().rotation();
    vkSpawnEffect(s, explosionPrefab, at, rot, 1.0f);
    vkSpawnEffect(s, firePrefab, at, rot, 3.0f);
    vkSpawnEffect(s, smokePrefab, at, rot, 5.0f);
    s.destroy(gameObject());
}

void CollisionExplosion::onCollisionStay(const engine::Collision& collision) {
    logContact("STAY ", gameObject(), collision);
}

void CollisionExplosion::onCollisionExit(const engine::Collision& collision) {
    logContact("EXIT ", gameObject(), collision);
}
