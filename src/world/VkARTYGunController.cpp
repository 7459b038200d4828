/*
 * Runs an artillery piece with two kinds of fire. update() looks for the local player's aircraft
 * and, while it stays within range and height, feeds burstStep() with air-burst shots; without a
 * target it calls barrage(), which lobs single rounds at the nearest battery of another team. The
 * pieces find each other through the shared controllers list of raw pointers, so a piece has to
 * leave that list before it is gone. A burning piece does neither.
 */
#include "world/VkARTYGunController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkBullitControl.hpp"
#include "flight/model/VkAircraftModel.hpp"
#include "net/Grammar.hpp"
#include "net/Protocol.hpp"
#include "session/VkSessionState.hpp"

#include <charconv>
#include <glm/geometric.hpp>

using engine::Random;

namespace {
// to_chars writes the shortest digits that read back as the same float, whatever the locale; 32
// characters hold any float in that form, so the result code is not checked.
std::string shortestText(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}
} // namespace

VkARTYGunController::VkARTYGunController() {
    vkName = "ARTY";
    burstCounterMax = 3;
    fireRateDelay = 550;
    timeSearchTargetDelay = 1500;
}

VkARTYGunController::~VkARTYGunController() {
    // Repeats the removal in onDestroy() for a piece that is deleted without that call; erasing a
    // pointer that is already gone changes nothing. A stale entry would be dereferenced by
    // nearestEnemyBattery().
    std::erase(controllers, this);
}

void VkARTYGunController::onDestroy() {
    std::erase(controllers, this);
}

void VkARTYGunController::start() {
    VkGunControllerBase::start();
    timeSearchTargetDelay = 1500;
    // Starting the clock here holds the first barrage back for the initial delay of 5000 ms.
    lastTimeArtelleriRound = engine::Time::wallMillis();
}

void VkARTYGunController::updateDamageDisplay() {
    isSmoking = totalDamage >= 26;
    isOnFire = totalDamage > 55;
}

VkARTYGunController* VkARTYGunController::nearestEnemyBattery(float& distance) const {
    VkARTYGunController* best = nullptr;
    // The distance is also 0 when no enemy exists, so callers have to test the returned pointer
    // first.
    distance = 0.0f;
    const engine::Vec3 p = transform().position();
    for (VkARTYGunController* c : controllers) {
        if (c == this || c->vkTeam == vkTeam) continue;
        const float d = glm::distance(c->transform().position(), p);
        if (!best || d <= distance) {
            best = c;
            distance = d;
        }
    }
    return best;
}

void VkARTYGunController::update() {
    VkAircraft* player = commonUpdate();
    if (!player) return;
    if (isOnFire) return;
    const std::int64_t now = engine::Time::wallMillis();
    const engine::Vec3 gunPos = transform().position();
    constexpr float F = VkAircraftModel::UNITS_2_FEET;

    if (now - lastTimeSearchTarget > 1500) {
        lastTimeSearchTarget = now;
        const float d = glm::distance(player->transform().position(), gunPos) * F;
        target = player->vkTeam != vkTeam && d <= static_cast<float>(Random::range(15000, 20000))
                     ? &player->gameObject()
                     : nullptr;
    }
    // Advances once per frame, but stands still while the piece burns or there is no player. At 60
    // frames per second a full cycle takes about 100 seconds.
    barrageCounter = barrageCounter >= 6000 ? 0 : barrageCounter + 1;

    engine::GameObject* tgt = target.get();
    if (!tgt) {
        if (now - lastTimeArtelleriRound > lastTimeArtelleriRoundDelay) barrage(now);
        return;
    }
    const engine::Vec3 tpos = tgt->transform().position();
    const float d = glm::distance(tpos, gunPos);
    const float h = (tpos.y - gunPos.y) * F;
    // All three limits are rolled every frame. Only a target within 15000 feet and between 4499
    // and 6500 feet above the gun is certain to be kept; outside that it is soon dropped, and the
    // piece may turn to barrage fire until a later search finds it again.
    if (!(d * F <= static_cast<float>(Random::range(15000, 20000)) &&
          h >= static_cast<float>(Random::range(1500, 4500)) &&
          h <= static_cast<float>(Random::range(6500, 7500)))) {
        target = nullptr;
        return;
    }
    burstStep(now, Shot{*tgt, tpos, gunPos, d});
}

std::string VkARTYGunController::fireShot(const Shot& shot) {
    engine::Vec3 velocity{0.0f};
    if (auto* body = shot.target.getComponent<engine::RigidBody>()) velocity = body->velocity();
    const float d = shot.distance;
    const float k = d * 0.005f;
    const engine::Vec3 jitter(Random::range(-5.0f, 5.0f), Random::range(-5.0f, 5.0f),
                              Random::range(-5.0f, 5.0f));
    const engine::Quat r =
        aimAt(shot.targetPosition + velocity * k + engine::Vec3(0.0f, d * 0.005f, 0.0f) + jitter);
    const engine::Vec3 v = r * transform().forward();
    const engine::Vec3 spawn = shot.gunPosition + engine::Vec3(0.0f, 0.5f, 0.0f) + v * 15.0f;
    // Taken from the target's present height, not from the led aim point, and varied by a few
    // units. The shell and the payload get the same value, so both describe one burst height.
    const float burstHeight = shot.targetPosition.y + static_cast<float>(Random::range(-5, 5));
    if (engine::GameObject* shell = spawnProjectile(spawn, r)) {
        if (auto* b = shell->getComponent<VkBullitControl>()) {
            b->damage_amount = 1;
            b->maxAltitude = burstHeight;
            b->intendedTarget = &shot.target;
            b->from_Name = vkName;
            b->from_Team = vkTeam;
        }
        if (auto* body = shell->getComponent<engine::RigidBody>())
            body->addForce(glm::normalize(v) * 60.0f, engine::ForceMode::Impulse);
        scene().destroy(*shell, Random::range(1.5f, 2.5f));
    }
    playSound(engine::Prefs::getFloat("ArtyVolume", 1.0f));
    return firePayload(spawn, r) + std::string(net::SEP_FIELD) + shortestText(burstHeight);
}

std::string_view VkARTYGunController::fireCommand() const {
    return net::cmd::ARTY_FIRE;
}

void VkARTYGunController::barrage(std::int64_t now) {
    // Stamped before the enemy check, so a piece with no battery in range also waits out the new
    // delay instead of searching every frame.
    lastTimeArtelleriRound = now;
    // Below 30 frames per second rounds are 20 to 100 s apart whatever the counter says. Otherwise
    // the first 3000 frames of the cycle are slow, with 10 to 80 s between rounds, and the rest
    // are rapid, with 1 to 5 s.
    if (VkSessionState::currentFps < 30)
        lastTimeArtelleriRoundDelay = Random::range(20000, 100000);
    else if (barrageCounter < 3000)
        lastTimeArtelleriRoundDelay = Random::range(10000, 80000);
    else
        lastTimeArtelleriRoundDelay = Random::range(1000, 5000);

    float distance = 0.0f;
    VkARTYGunController* enemy = nearestEnemyBattery(distance);
    if (!enemy || distance >= 900.0f) return;
    artyElevation = artyDistanceInterpolator.calculate(distance);
    const engine::Vec3 gunPos = transform().position();
    const engine::Vec3 to = glm::normalize(enemy->transform().position() - gunPos);
    // The elevation is added to the height part of a unit vector, so for a level enemy the 0.15
    // that the table pairs with 815 units tilts the shot up by about 8.5 degrees. Scatter is ten
    // times larger along x and z than in elevation.
    const engine::Vec3 dir = glm::normalize(to + engine::Vec3(Random::range(-0.1f, 0.1f),
                                                              artyElevation + Random::range(-0.01f, 0.01f),
                                                              Random::range(-0.1f, 0.1f)));
    const engine::Quat r = engine::lookRotation(dir, engine::kUp);
    if (barrelPivot) barrelPivot->transform().setRotation(r);
    if (engine::GameObject* shell =
            spawnProjectile(gunPos + engine::Vec3(0.0f, 0.8f, 0.0f) + dir * 55.0f, r)) {
        if (auto* b = shell->getComponent<VkBullitControl>()) {
            b->damage_amount = 1;
            b->groundExplosion = true;
            b->from_Name = vkName;
            b->from_Team = vkTeam;
        }
        if (auto* body = shell->getComponent<engine::RigidBody>())
            body->addForce(dir * 30.0f, engine::ForceMode::Impulse);
        // The shell goes when this delay ends, wherever it is, so the delay has to cover the long
        // lobbed flight. Unlike fireShot(), a barrage round builds no fire payload.
        scene().destroy(*shell, Random::range(10.0f, 15.0f));
    }
    playSound(engine::Prefs::getFloat("ArtyVolume", 1.0f));
}
