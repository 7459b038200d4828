/*
 * Adds up hits and turns the total into smoke and fire. setDamage() sets the flags at once to
 * report ignition, but update() works them out again from totalDamage each frame, so the total is
 * what decides: a value set from outside shows at the next update.
 */
#include "flight/VkDamageController.hpp"

#include "engine/core/Scene.hpp"
#include "flight/VkEffect.hpp"

#include <algorithm>

bool VkDamageController::setDamage(int, const std::string&, const std::string&, const std::string&, int,
                                   int amount) {
    // Capped, so 90 plus a hit of 20 gives 100.
    totalDamage = std::min(totalDamage + amount, 100);
    vkSpawnEffect(scene(), hitPrefab, transform().position(), transform().rotation(), 2.0f);
    if (totalDamage < 55) {
        isSmoking = totalDamage > 24;
        isOnFire = false;
        return false;
    }
    const bool wasBurning = isOnFire;
    if (!wasBurning)
        vkSpawnEffect(scene(), explosionPrefab, transform().position(), transform().rotation(), 2.0f);
    isSmoking = true;
    isOnFire = true;
    return !wasBurning;
}

void VkDamageController::resetDamage() {
    // The effect objects are left alone here; the next update() sees the low total and removes
    // them.
    totalDamage = 0;
    isSmoking = false;
    isOnFire = false;
    currentDmgState = STATE_DMG_NONE;
}

void VkDamageController::start() {
    totalDamage = 0;
    currentDmgState = STATE_DMG_NONE;
}

void VkDamageController::keepEffect(engine::Ref<engine::GameObject>& effect, const engine::Template& tmpl) {
    // Spawns only when no effect is held. An empty template leaves the reference null, hence the
    // second test below.
    if (!effect) {
        // Effects point up: the particle templates emit along their forward axis.
        const engine::Quat up = engine::angleAxis(-90.0f, engine::kRight);
        effect = vkSpawnEffect(scene(), tmpl, transform().position(), up, 0.0f);
    }
    // Moved every frame so that the effect follows a moving object.
    if (effect) effect->transform().setPosition(transform().position());
}

void VkDamageController::dropEffect(engine::Ref<engine::GameObject>& effect) {
    if (effect) scene().destroy(*effect);
    // Cleared so that keepEffect() can spawn a new one later.
    effect.reset();
}

void VkDamageController::update() {
    if (totalDamage < 26) {
        isSmoking = false;
        isOnFire = false;
        dropEffect(smokeObject);
    } else {
        isSmoking = true;
        isOnFire = totalDamage >= 56;
        keepEffect(smokeObject, smokePrefab);
    }
    if (isOnFire)
        keepEffect(fireObject, firePrefab);
    else
        dropEffect(fireObject);
}

void VkDamageController::onDestroy() {
    smokeObject.reset();
    fireObject.reset();
}
