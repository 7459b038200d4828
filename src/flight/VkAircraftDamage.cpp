/*
 * Keeps the damage record of one aircraft and works out what a hit should cause, without touching
 * objects or sounds. A hit is filtered and written into an item; for a proxy it is then just
 * counted and forwarded. Otherwise it goes into the state, the part map, the total and the
 * attacker record, and the accumulated sums decide on smoke, fire and engine stop. The caller has
 * to carry out the returned effects.
 */
#include "flight/VkAircraftDamage.hpp"

#include "flight/model/VkDamageRules.hpp"

using namespace VkDamageRules;

VkAircraftDamage::Effects VkAircraftDamage::setDamage(const Context& ctx, std::map<int, int>& damageMap,
                                                      int from_id, const std::string& from,
                                                      const std::string& team, const std::string& squadron,
                                                      int part, int amount) {
    Effects fx;
    // A negative amount (a malformed report) would heal the aircraft: it is dropped like a zero hit.
    // Spawn protection is the owner's: a proxy's hits go to its owner, whose client applies it.
    if (amount <= 0 || (!ctx.proxy && ctx.secondsSinceStart < SPAWN_PROTECTION_SECONDS)) return fx;
    fx.accepted = true;
    fx.item.type = VkDamageItem::AIRCRAFT;
    fx.item.to_id = ctx.playerid;
    fx.item.from_id = from_id;
    fx.item.from_name = from;
    fx.item.from_team = team;
    fx.item.from_squadron = squadron;
    fx.item.part = part;
    fx.item.amount = amount;

    // The item is filled before this return because the listeners need it; state, part map and
    // attacker record stay untouched.
    if (ctx.proxy) {
        totalDamageProxy += amount;
        fx.forwardToListeners = true;
        return fx;
    }

    // An aircraft already destroyed keeps its state; further hits only add to the record.
    if (currentDmgState != STATE_DMG_KILLED) currentDmgState = STATE_DMG_DAMAGED;
    // Relies on the part constants running without gaps from port wing to engine. An unknown part
    // still adds to the total, but gets no map entry and reads 0 in the message.
    const bool knownPart = part >= ACPART_PORT_WING && part <= ACPART_ENGINE;
    if (knownPart) damageMap[part] += amount;
    totalDamage += amount;
    addDamageItem(fx.item);

    if (from != SYSTEM_NAME) {
        if (part == ACPART_PORT_WING || part == ACPART_STARB_WING || part == ACPART_TAIL ||
            part == ACPART_BODY) {
            // With a maximum of 1 the values before counting are 0, 1, 2, so the third hit plays
            // the sound and restarts the count.
            const int before = canvasHitCounter++;
            if (before > canvasHitCounterMax) {
                canvasHitCounter = 0;
                fx.fabricHitSound = ctx.ownAircraft;
            }
        } else if (part == ACPART_ENGINE) {
            fx.metalHitSound = ctx.ownAircraft;
        }
        if (ctx.attackerIsLocalPlayer)
            fx.acMessage = partName(part) + " " + std::to_string(knownPart ? damageMap[part] : 0);
    }

    // These are sums over earlier hits: a body at 7 that takes 2 reaches 9 and starts to smoke.
    // Past a limit, each further accepted hit asks for the effect again.
    const int body = damageMap[ACPART_BODY];
    const int engine = damageMap[ACPART_ENGINE];
    if (body > 8 || engine > 3) {
        isSmoking = true;
        fx.smokeOn = true;
    }
    if (body > 16) {
        isOnFire = true;
        fx.fireOn = true;
        fx.fireSound = true;
    }
    if (engine > 7) {
        isOnFire = true;
        fx.fireOn = true;
        fx.fireSound = fx.fireSound || ctx.ownAircraft;
        fx.stopEngine = true;
    }
    if (totalDamage >= 35) {
        fx.stopEngine = true;
        fx.windSound = ctx.ownAircraft;
    }
    return fx;
}

void VkAircraftDamage::addDamageItem(const VkDamageItem& di) {
    VkDamageRules::addDamageItem(damageItems, di);
}

std::optional<VkDamageItem> VkAircraftDamage::getKiller() const {
    return VkDamageRules::getKiller(damageItems);
}

// The part map belongs to the caller and is not cleared here.
void VkAircraftDamage::resetDamage() {
    totalDamage = 0;
    isSmoking = false;
    isOnFire = false;
    currentDmgState = STATE_DMG_NONE;
}
