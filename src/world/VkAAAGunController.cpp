/*
 * Runs an anti-aircraft gun against the local player's aircraft. On each update a timed search may
 * pick the aircraft as target, a range check may drop it again, and a gun that still has a target
 * and is not burning passes a Shot to the base class's burstStep(). The overrides supply what is
 * particular to this gun: the height band, the aimed bullet and the command name. Many limits are
 * rolled afresh at each check, so the edges of its reach are blurred.
 */
#include "world/VkAAAGunController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkBullitControl.hpp"
#include "flight/model/VkAircraftModel.hpp"
#include "net/Protocol.hpp"

#include <glm/geometric.hpp>

using engine::Random;

VkAAAGunController::VkAAAGunController() {
    vkName = "AAA";
    burstCounterMax = 10;
    fireRateDelay = 120;
}

void VkAAAGunController::start() {
    VkGunControllerBase::start();
    // Each gun draws its own search interval, so guns started together do not all search in the
    // same frame.
    timeSearchTargetDelay = Random::range(3000, 10000);
    timeSearchTargetDelayCurrent = Random::range(3000, 10000);
}

void VkAAAGunController::updateDamageDisplay() {
    // isOnFire matters beyond the display: update() stops firing once it is set.
    isSmoking = totalDamage > 24;
    isOnFire = totalDamage > 74;
}

void VkAAAGunController::update() {
    VkAircraft* player = commonUpdate();
    if (!player) return;
    const std::int64_t now = engine::Time::wallMillis();
    const engine::Vec3 gunPos = transform().position();

    if (now - lastTimeSearchTarget > timeSearchTargetDelayCurrent) {
        lastTimeSearchTarget = now;
        const float d = glm::distance(player->transform().position(), gunPos);
        target = player->vkTeam != vkTeam && d <= static_cast<float>(Random::range(150, 250))
                     ? &player->gameObject()
                     : nullptr;
    }
    engine::GameObject* tgt = target.get();
    if (!tgt) {
        // Searches are three times rarer without a target: with a delay of 4000 ms the gun looks
        // every 12 s, and every 4 s while it holds one.
        timeSearchTargetDelayCurrent = 3 * timeSearchTargetDelay;
        return;
    }
    timeSearchTargetDelayCurrent = timeSearchTargetDelay;
    const engine::Vec3 tpos = tgt->transform().position();
    const float d = glm::distance(tpos, gunPos);
    // The limit is rolled every frame, so a target within 100 units is kept, one at 150 is dropped
    // in about half of the frames, and one beyond 199 goes at once.
    if (d > static_cast<float>(Random::range(100, 200))) {
        target = nullptr;
        return;
    }
    if (isOnFire) return;
    burstStep(now, Shot{*tgt, tpos, gunPos, d});
}

bool VkAAAGunController::outOfReach(const Shot& shot) {
    // Both bounds are rolled per call: 399 to 2500 feet above the gun always passes, while 300
    // feet passes about half the time. A target below the gun has a negative height and is out of
    // reach.
    const float h = (shot.targetPosition.y - shot.gunPosition.y) * VkAircraftModel::UNITS_2_FEET;
    return !(h >= static_cast<float>(Random::range(200, 400)) &&
             h <= static_cast<float>(Random::range(2500, 3500)));
}

std::string VkAAAGunController::fireShot(const Shot& shot) {
    engine::Vec3 velocity{0.0f};
    if (auto* body = shot.target.getComponent<engine::RigidBody>()) velocity = body->velocity();
    const float d = shot.distance;
    // Lead time grows with distance: at 100 units k is 0.5, so a target moving at 40 units per
    // second is led by 20 units, and the aim point is raised by 0.5. A target without a rigid body
    // gets no lead.
    const float k = d * 0.005f;
    const engine::Vec3 jitter(static_cast<float>(Random::range(-1, 1)),
                              static_cast<float>(Random::range(-1, 1)),
                              static_cast<float>(Random::range(-1, 1)));
    const engine::Quat r =
        aimAt(shot.targetPosition + velocity * k + engine::Vec3(0.0f, d * 0.005f, 0.0f) + jitter);

    const engine::Vec3 v = r * transform().forward();
    const engine::Vec3 spawn = shot.gunPosition + engine::Vec3(0.0f, 0.5f, 0.0f) + v * 15.0f;
    if (engine::GameObject* bullet = spawnProjectile(spawn, r)) {
        if (auto* b = bullet->getComponent<VkBullitControl>()) {
            b->damage_amount = 1;
            b->from_Name = vkName;
            b->from_Team = vkTeam;
        }
        if (auto* body = bullet->getComponent<engine::RigidBody>())
            body->addForce(glm::normalize(v) * 40.0f, engine::ForceMode::Impulse);
        scene().destroy(*bullet, Random::range(1.5f, 2.5f));
    }
    playSound(0.7f);
    // The sound and the payload do not depend on whether a bullet was spawned.
    return firePayload(spawn, r);
}

std::string_view VkAAAGunController::fireCommand() const {
    return net::cmd::AAA_FIRE;
}
