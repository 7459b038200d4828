/*
 * Holds the state and steps that gun types share, leaving limits, target choice and the shot
 * itself to virtual methods. commonUpdate() sets the detail levels and returns the player, or null
 * when there is no player or team. setDamage() adds up hits, reports them as events and turns them
 * into smoke and fire, while burstStep() decides when fireShot() runs and which shot is published.
 * lateUpdate() keeps the name label separate from all this.
 */
#include "world/VkGunControllerBase.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/TextLabel.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkEventHandler.hpp"
#include "session/VkNumberText.hpp"
#include "world/VkWorldScene.hpp"

#include <algorithm>

void VkGunControllerBase::start() {
    // Clearing lod1 makes commonUpdate() look up all three levels again.
    lod1 = nullptr;
    if (smoke) smoke->setActive(false);
    if (fire) fire->setActive(false);
}

VkAircraft* VkGunControllerBase::commonUpdate() {
    if (!lod1) {
        lod1 = gameObject().findChild("Lod1");
        lod2 = gameObject().findChild("Lod2");
        lod3 = gameObject().findChild("Lod3");
    }
    if (lod1) {
        const float d = VkWorldScene::cameraDistance(scene(), gameObject());
        lod1->setActive(d < 200.0f);
        if (lod2) lod2->setActive(d >= 200.0f && d < 600.0f);
        if (lod3) lod3->setActive(d >= 600.0f);
    }
    VkAircraft* player = VkWorldScene::player(scene());
    // The detail levels are already set at this point, but the smoke and fire objects are not
    // refreshed on a null return.
    if (!player || vkTeam.empty()) return nullptr;
    updateDamageDisplay();
    showEffects();
    return player;
}

void VkGunControllerBase::showEffects() {
    if (smoke) smoke->setActive(isSmoking);
    if (fire) fire->setActive(isOnFire);
}

void VkGunControllerBase::setDamage(int from_id, const std::string& from, const std::string& team,
                                    const std::string& squadron, int part, int amount) {
    VkDamageItem item;
    item.type = damageType();
    item.to_id = 0;
    item.to_name = vkName;
    item.from_id = from_id;
    item.from_name = from;
    item.from_team = team;
    item.from_squadron = squadron;
    item.part = part;
    item.amount = amount;
    // The total stops at 100 while the event carries the full amount: a hit of 25 on 90 gives 100
    // but is reported as 25.
    totalDamage = std::min(totalDamage + amount, 100);
    if (VkEventHandler* events = VkWorldScene::events(scene())) events->OnDamage(item);
    if (hitPrefab.build) scene().destroy(scene().instantiate(hitPrefab, transform().position()), 2.0f);
    if (totalDamage > burnThreshold()) {
        // Tested before isOnFire is set below, so the explosion comes with the hit that starts the
        // fire and not with later hits while the flag stays set.
        if (!isOnFire && explosionPrefab.build)
            scene().destroy(scene().instantiate(explosionPrefab, transform().position()), 2.0f);
        isSmoking = true;
        isOnFire = true;
    } else if (totalDamage > 24) {
        isSmoking = true;
    }
    showEffects();
}

void VkGunControllerBase::resetDamage() {
    totalDamage = 0;
    isSmoking = false;
    isOnFire = false;
    showEffects();
}

engine::Quat VkGunControllerBase::aimAt(engine::Vec3 aimPoint) {
    const engine::Quat r = engine::lookRotation(aimPoint - transform().position(), engine::kUp);
    if (barrelPivot) barrelPivot->transform().setRotation(r);
    return r;
}

engine::GameObject* VkGunControllerBase::spawnProjectile(engine::Vec3 position, engine::Quat rotation) {
    if (!bullitPrefab.build) return nullptr;
    return &scene().instantiate(bullitPrefab, position, rotation);
}

std::string VkGunControllerBase::firePayload(engine::Vec3 p, engine::Quat q) const {
    using vknum::formatFixed;
    return vkName + ";;" + formatFixed(p.x, 4) + "|" + formatFixed(p.y, 4) + "|" + formatFixed(p.z, 4) +
           ";;" + formatFixed(q.x, 4) + "|" + formatFixed(q.y, 4) + "|" + formatFixed(q.z, 4) + "|" +
           formatFixed(q.w, 4);
}

void VkGunControllerBase::publish(const std::string& type, const std::string& payload) {
    if (VkEventHandler* events = VkWorldScene::events(scene()))
        events->OnMessage(gameObject(), type, payload);
}

void VkGunControllerBase::burstStep(std::int64_t now, const Shot& shot) {
    using engine::Random;
    // The random part is drawn anew on each call, not once per shot. With a delay of 550 a shot is
    // possible from 561 ms after the last one, and is no longer held back here after 624 ms.
    if (now - lastTimeBullitsFired <= fireRateDelay + Random::range(10, 75)) return;
    // A held shot restarts the delay but does not count towards the burst, so the burst resumes
    // where it was. When smoke holds the shot, outOfReach() is not called.
    if ((isSmoking && Random::range(0, 5) != 0) || outOfReach(shot)) {
        lastTimeBullitsFired = now;
        return;
    }
    burstCounter += 1;
    // With a maximum of 10, shots one to nine are followed by the short delay; the tenth resets
    // the counter and starts the long pause.
    const bool burstEnds = burstCounter >= burstCounterMax;
    if (!burstEnds) {
        fireRateDelay = 550;
    } else {
        burstCounter = 0;
        fireRateDelay = 7000 + Random::range(pauseSpreadLow(), pauseSpreadHigh());
    }
    lastTimeBullitsFired = now;
    // Fires on every pass that gets this far; only the returned report is dropped when the burst
    // has already been announced.
    const std::string report = fireShot(shot);
    if (!burstMessageSent) {
        burstMessageSent = true;
        publish(std::string(fireCommand()), report);
    }
    // The next burst reports its first shot; clearing the flag only after this burst's last shot has
    // gone keeps it to one report per burst.
    if (burstEnds) burstMessageSent = false;
}

void VkGunControllerBase::playSound(float volume) {
    if (!audioSource) return;
    audioSource->setVolume(volume);
    audioSource->play();
}

void VkGunControllerBase::lateUpdate() {
    if (!text) text = gameObject().getComponentInChildren<engine::TextLabel>(true);
    if (!text) return;
    VkAircraft* player = VkWorldScene::player(scene());
    std::string label = vkName;
    if (labelShowsDamage() && totalDamage > 0) label += " " + std::to_string(totalDamage);
    text->color = player && player->vkTeam == vkTeam ? c_white : c_black;
    // Without a player the distance stays huge, which empties the label for any labelFar() below
    // it.
    float playerDist = 1.0e9f;
    if (player) playerDist = glm::distance(player->transform().position(), transform().position());
    if (playerDist < labelNear() || playerDist > labelFar() || totalDamage > labelDamageLimit())
        label.clear();
    text->text = label;
}
