/*
 * Takes a round from its start to its one end. At the start it is made a tracer or not; each frame
 * then measures the camera distance and checks the burst height, while the physics callbacks pass
 * their contacts to hit(), which chooses the outcome by tag. Bursts and counted hits end in
 * spend(), whose flag keeps later frames and contacts from acting a second time. A proxy's round
 * shows the same effects but leaves the damage out.
 */
#include "flight/VkBullitControl.hpp"

#include "flight/VkMainCamera.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Collision.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkEffect.hpp"
#include "flight/VkGroundTarget.hpp"
#include "flight/model/VkDamageRules.hpp"

#include <string>
#include <unordered_map>

bool VkBullitControl::useAirblast = true;
float VkBullitControl::fogRange = 1800.0f;
int VkBullitControl::tracerEvery = 3;

using namespace VkDamageRules;

void vkLaunchBullit(engine::RigidBody& body, engine::Vec3 impulse) {
    body.setVelocity(body.velocity() + impulse * (1.0f / body.mass()));
}

void VkBullitControl::awake() {
    if (auto* body = getComponent<engine::RigidBody>()) body->setContinuousCollision(true);
}

void VkBullitControl::start() {
    camera_ = vkMainCamera(scene());
    loadBelt();
    // Only plain rounds flash: a maxAltitude above -1 marks an air-burst shell, and
    // groundExplosion a shell that explodes on the ground.
    if (muzzleFlashPrefab.build && maxAltitude <= -1.0f && !groundExplosion)
        vkSpawnEffect(scene(), muzzleFlashPrefab, transform().position(), transform().rotation(), 0.1f);
}

// Belts of the period mixed a tracer among ordinary rounds; each shooter's rounds are counted on
// their own so every gun shows its stream. Shells carry no tracer.
void VkBullitControl::loadBelt() {
    if (!trailRenderer) return;
    // Shared by all rounds, since each round is a new object and could not count its predecessors.
    // The id in the key keeps shooters of the same name apart.
    static std::unordered_map<std::string, int> roundsFired;
    int& count = roundsFired[from_Name + "#" + std::to_string(from_Id)];
    // The order of the tests matters: a tracerEvery of 0 stops before the division, and shells
    // stop before the count goes up. With 3, a shooter's rounds 0, 3 and 6 are tracers.
    const bool tracer =
        tracerEvery > 0 && maxAltitude <= -1.0f && !groundExplosion && count++ % tracerEvery == 0;
    trailRenderer->setEnabled(tracer);
    // With the pointer cleared, sizeTrail() and spend() pass over the disabled trail.
    if (!tracer) trailRenderer = nullptr;
    // Keeps the map from growing without end. It must come last, because `count` refers into the
    // map; afterwards each shooter's belt starts again with a tracer.
    if (roundsFired.size() > 512) roundsFired.clear();
}

void VkBullitControl::sizeTrail() {
    if (!trailRenderer) return;
    trailRenderer->startWidth = 1.2f * trailWidth;
    trailRenderer->endWidth = 0.5f * trailWidth;
}

void VkBullitControl::update() {
    if (spent_) return;
    // Without a camera the last values stay. If none was found at the start, cameraDist remains 0
    // and a ground explosion counts as near.
    if (engine::GameObject* camera = camera_.get()) {
        cameraDist = glm::distance(camera->transform().position(), transform().position());
        trailWidth = distInterpolator.calculate_clamp(cameraDist, 0.1f, 1.8f);
    }
    sizeTrail();
    // Checked per frame, so a fast shell can burst somewhat above the set height.
    if (maxAltitude > -1.0f && transform().position().y >= maxAltitude) airBurst();
}

void VkBullitControl::effect(const engine::Template& tmpl, float lifeSeconds) {
    vkSpawnEffect(scene(), tmpl, transform().position(), transform().rotation(), lifeSeconds);
}

void VkBullitControl::spend(float delaySeconds) {
    // Set at once because the object may live on for the delay, and further contacts must not
    // count.
    spent_ = true;
    if (trailRenderer) trailRenderer->emitting = false;
    scene().destroy(gameObject(), delaySeconds);
}

void VkBullitControl::playArtillerySound() {
    if (artyAudioSource) artyAudioSource->playOneShot(engine::Prefs::getFloat("ArtyVolume", 1.0f));
}

void VkBullitControl::airBurst() {
    vkSpawnEffect(scene(), airBlastPrefab, transform().position(), transform().rotation(), 10.0f, 0.5f);
    // Only the aircraft the shell was aimed at is affected; others near the burst feel nothing.
    VkAircraft* aircraft = intendedTarget ? intendedTarget->getComponentInParent<VkAircraft>() : nullptr;
    if (aircraft && aircraft->rigidBody) {
        const float f = glm::distance(transform().position(), aircraft->rigidBody->position());
        const float s = airblastStrength * airBlastInterpolator.calculate(f);
        aircraft->rigidBody->addForce(engine::Vec3(s));
        aircraft->rigidBody->addTorque(engine::Vec3(s));
        // The push above also comes from proxy shells; the damage needs a burst within 7 units, a
        // local shell and useAirblast.
        if (f < 7.0f && !proxy && useAirblast) {
            engine::debugLog("AIRBLAST");
            const int part = engine::Random::range(ACPART_PORT_WING, ACPART_ENGINE + 1);
            // The damage table falls from 6 at the burst point to 0 at 8 units, so a damage_amount
            // of 3 gives at most 18. The fraction is dropped.
            const int amount = static_cast<int>(airBlastDamageInterpolator.calculate(f) * damage_amount);
            aircraft->setDamage(from_Id, from_Name, from_Team, from_Squadron, part, amount);
        }
    }
    playArtillerySound();
    spend();
}

void VkBullitControl::onCollisionEnter(const engine::Collision& collision) {
    if (collision.otherCollider) hit(collision.otherCollider->gameObject());
}

void VkBullitControl::onTriggerEnter(engine::Collider& other) {
    hit(other.gameObject());
}

void VkBullitControl::hit(engine::GameObject& other) {
    if (spent_) return;
    const std::string& tag = other.tag;
    // Touching an object tagged "aircraft" does not spend the round; only the "ac_" hit zones
    // count as hits on an aircraft.
    if (tag == "MainCamera" || tag == "aircraft") return;
    if (tag == "water") {
        effect(waterHitPrefab, 2.0f);
        spend();
        return;
    }
    if (tag == "terrain") {
        if (groundExplosion) {
            effect(groundExplosionPrefab, 2.0f);
            playArtillerySound();
            // With the default fogRange of 1800, smoke appears only when the camera is nearer than
            // 1350 units.
            if (cameraDist < fogRange * 0.75f) effect(groundSmokePrefab, 20.0f);
            spend(2.0f);
            return;
        }
        effect(groundHitPrefab, 2.0f);
        spend();
        return;
    }
    if (startsWith(tag, "ac_")) {
        VkAircraft* victim = other.getComponentInParent<VkAircraft>();
        if (!victim) return;
        // Returning before spend() lets the round fly on, so it can still hit something behind an
        // aircraft it passes.
        if (bulletPassesAircraft(from_Name, from_Team, victim->vkName, victim->vkTeam)) return;
        const std::optional<int> part = partFromTag(tag);
        if (!part) return;
        effect(groundHitPrefab, 2.0f);
        spend();
        if (!proxy) victim->setDamage(from_Id, from_Name, from_Team, from_Squadron, *part, damage_amount);
        return;
    }
    if (startsWith(tag, "aaa_") || startsWith(tag, "arty_") || startsWith(tag, "obs_ball")) {
        VkGroundTarget* victim = other.getComponentInParent<VkGroundTarget>();
        // Rounds of the target's own team pass through it unspent.
        if (!victim || victim->groundTargetTeam() == from_Team) return;
        effect(groundHitPrefab, 2.0f);
        spend();
        // The tag names no aircraft part here, so ACPART_ENGINE is passed for every ground target.
        if (!proxy)
            victim->setDamage(from_Id, from_Name, from_Team, from_Squadron, ACPART_ENGINE, damage_amount);
    }
}
