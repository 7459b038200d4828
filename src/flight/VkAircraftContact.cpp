/*
 * Turns a touch on the aircraft's trigger into damage or a push apart. The trigger callback looks
 * for the aircraft among the parents of this object, then the static rule function picks a rule by
 * the tag of the touched object. Damage is charged through one helper that names the system as
 * attacker. The component's own state is a flag that limits the water explosion to one showing.
 */
#include "flight/VkAircraftContact.hpp"

#include "engine/core/Scene.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkEffect.hpp"
#include "flight/model/VkDamageRules.hpp"

#include <string>

using namespace VkDamageRules;

namespace {

// VkAircraftDamage compares the attacker's name with SYSTEM_NAME, so a hit named this way brings
// no hit sound and no "AC" line.
void systemDamage(VkAircraft& aircraft, int part, int amount) {
    aircraft.setDamage(SYSTEM_ID, std::string(SYSTEM_NAME), "", "", part, amount);
}

} // namespace

void VkAircraftContact::onTriggerEnter(engine::Collider& other) {
    touched(other.gameObject());
}

void VkAircraftContact::touched(engine::GameObject& other) {
    if (VkAircraft* aircraft = gameObject().getComponentInParent<VkAircraft>())
        contact(*aircraft, other, waterExplosionPlayed_);
}

void VkAircraftContact::contact(VkAircraft& aircraft, engine::GameObject& other, bool& waterExplosionPlayed) {
    if (aircraft.proxy) return;
    const std::string& tag = other.tag;
    if (tag == "MainCamera") return;
    if (tag == "water") {
        const WaterContact w = waterContact(aircraft.speed, aircraft.vspeed);
        if (w.explode) {
            if (!waterExplosionPlayed) {
                vkSpawnEffect(aircraft.scene(), aircraft.explosion, aircraft.transform().position(),
                              aircraft.transform().rotation(), 2.0f);
            }
            // Nothing here clears the flag, so a later hard touch still costs the impact damage
            // but shows no second explosion.
            waterExplosionPlayed = true;
            systemDamage(aircraft, ACPART_ENGINE, w.impactAmount);
        }
        // Charged on each water touch, on top of the impact amount if there was an explosion.
        systemDamage(aircraft, ACPART_ENGINE, w.soakAmount);
        return;
    }
    if (tag == "terrain") {
        const int damage = terrainContactDamage(aircraft.speedDamageInterpolator.calculate(aircraft.speed),
                                                aircraft.vspeedDamageInterpolator.calculate(aircraft.vspeed));
        if (damage > 0) systemDamage(aircraft, ACPART_BODY, damage);
        return;
    }
    if (tag == "aircraft") {
        VkAircraft* otherAircraft = other.getComponentInParent<VkAircraft>();
        // Another part of the same aircraft can carry the tag too; it must not count as a
        // collision.
        if (!otherAircraft || otherAircraft == &aircraft) return;
        if (!otherAircraft->proxy) {
            // Each aircraft's own trigger reports the touch, so each charges itself.
            systemDamage(aircraft, ACPART_ENGINE, AIRCRAFT_CONTACT_DAMAGE);
        } else if (aircraft.speed < 5.0f || aircraft.heightAboveTerrain < 3.0f) {
            const engine::Vec3 mine = aircraft.transform().position();
            const engine::Vec3 theirs = otherAircraft->transform().position();
            // The small upward part keeps the vector from being zero when both aircraft share x
            // and z, where normalizing would divide by zero. With offsets 3 and 4 the push is
            // about (0.6, 0.002, 0.8), one unit long.
            const engine::Vec3 away =
                glm::normalize(engine::Vec3(mine.x - theirs.x, 0.01f, mine.z - theirs.z));
            if (aircraft.rigidBody)
                aircraft.rigidBody->setPosition(mine + away);
            else
                aircraft.transform().setPosition(mine + away);
        }
        return;
    }
    if (tag == "building" || tag == "aaa_gun") systemDamage(aircraft, ACPART_ENGINE, BUILDING_CONTACT_DAMAGE);
}
