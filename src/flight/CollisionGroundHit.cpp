/*
 * Logs the contact phases and spawns an effect whenever a new contact begins; the object itself
 * stays.
 */
#include "flight/CollisionGroundHit.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/Collision.hpp"
#include "flight/VkEffect.hpp"

namespace {

void logContact(const char* what, const engine::GameObject& self, const engine::Collision& collision) {
    engine::debugLog(std::string(what) + self.tag + " -> " + collision.otherTag);
}

} // namespace

void CollisionGroundHit::onCollisionEnter(const engine::Collision& collision) {
    logContact("ENTER ", gameObject(), collision);
    // There is no once-only flag, so an object that bounces three times spawns three effects,
    // placed at its own position rather than at the contact point.
    vkSpawnEffect(scene(), groundHitPrefab, transform().position(), transform().rotation(), 5.0f);
}

void CollisionGroundHit::onCollisionStay(const engine::Collision& collision) {
    logContact("STAY ", gameObject(), collision);
}

void CollisionGroundHit::onCollisionExit(const engine::Collision& collision) {
    logContact("EXIT ", gameObject(), collision);
}
