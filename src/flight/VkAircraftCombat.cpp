// The aircraft's damage operations: hits, proxy damage and repair. The bookkeeping rules live in
// VkAircraftDamage; this file turns their effects into the aircraft's objects, engine and events.
#include "engine/audio/AudioSource.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "session/VkPlayerSettings.hpp"

#include <cmath>

// Describes the situation in a context, lets the base part do the bookkeeping against the model's
// damage map, then acts out the effects it returns. A hit that is not accepted leaves no trace
// here.
void VkAircraft::setDamage(int from_id, const std::string& from, const std::string& team,
                           const std::string& squadron, int part, int amount) {
    // Before its first frame the aircraft has no model to take the damage.
    if (!vkAircraftModel) return;
    Context ctx;
    ctx.playerid = playerid;
    ctx.proxy = proxy;
    ctx.ownAircraft = isOwnAircraft();
    // The empty check keeps an attacker without a name from counting as the local player while no
    // player name is set.
    ctx.attackerIsLocalPlayer = !VkPlayerSettings::PlayerName.empty() && from == VkPlayerSettings::PlayerName;
    // Milliseconds to seconds: 12500 ms after creation gives 12.5.
    ctx.secondsSinceStart = static_cast<float>(engine::Time::wallMillis() - startTime) / 1000.0f;
    const Effects fx = VkAircraftDamage::setDamage(ctx, vkAircraftModel->damageMap, from_id, from, team,
                                                   squadron, part, amount);
    if (!fx.accepted) return;
    // A forwarded hit goes to the listeners as an item, and none of the messages, sounds or engine
    // effects below run for it.
    if (fx.forwardToListeners) {
        OnDamage(fx.item);
        return;
    }
    if (fx.acMessage) OnMessage(gameObject(), "AC", *fx.acMessage);
    // The pilot learns who is shooting at them; crashes and fire ("SYSTEM") are not hits.
    if (ctx.ownAircraft && from != "SYSTEM") publish("LOG", "hit by " + shooterDisplayName(from));
    if (fx.smokeOn && smoke) smoke->setActive(true);
    if (fx.fireOn && fire) fire->setActive(true);
    if (fx.stopEngine) vkAircraftModel->engineStarted = false;
    if (fx.fabricHitSound && hitCanvasAudioSource) hitCanvasAudioSource->play();
    if (fx.metalHitSound && hitMetalAudioSource) hitMetalAudioSource->play();
    if (fx.fireSound && fireAudioSource) {
        fireAudioSource->setVolume(1.0f);
        // The volume is set first because a repair mutes this sound without stopping it. A sound
        // already playing is not restarted by further hits.
        if (!fireAudioSource->isPlaying()) fireAudioSource->play();
    }
    if (fx.windSound && windAudioSource) {
        windAudioSource->setVolume(1.0f);
        if (!windAudioSource->isPlaying()) windAudioSource->play();
    }
}

// Only a prefix at the very start is cut: "SYSTEM.Ace" becomes "Ace", while plain "SYSTEM" has no
// dot and stays as it is.
std::string VkAircraft::shooterDisplayName(const std::string& name) {
    static const std::string prefix = "SYSTEM.";
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

void VkAircraft::setDamageSecondaryProxy(int, const std::string&, const std::string&, const std::string&, int,
                                         int amount) {
    if (proxy) VkAircraftDamage::setDamageSecondaryProxy(amount);
}

void VkAircraft::resetDamage() {
    VkAircraftDamage::resetDamage();
    if (smoke) smoke->setActive(false);
    if (fire) fire->setActive(false);
    if (vkAircraftModel) vkAircraftModel->resetDamage();
    // Either angle is enough: pitch 5 with roll 12 levels the aircraft. It keeps its heading and
    // is raised by 0.5.
    if (std::fabs(pitch) > 25.0f || std::fabs(roll) > 10.0f) {
        const engine::Vec3 lifted = transform().position() + engine::Vec3(0.0f, 0.5f, 0.0f);
        const engine::Quat level = engine::eulerToQuat(engine::Vec3(0.0f, heading, 0.0f));
        // With a body the pose is set there, since the body drives the aircraft; the transform is
        // written directly only without one.
        if (rigidBody) {
            rigidBody->setPosition(lifted);
            rigidBody->setRotation(level);
        } else {
            transform().setPosition(lifted);
            transform().setRotation(level);
        }
    }
    // Muted rather than stopped; setDamage raises the fire and wind volumes again when they are
    // next needed.
    for (engine::AudioSource* sound : {fireAudioSource, windAudioSource, overspeedAudioSource})
        if (sound) sound->setVolume(0.0f);
}
