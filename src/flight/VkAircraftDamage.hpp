#pragma once

#include "flight/model/VkDamageItem.hpp"

#include <map>
#include <optional>
#include <string>

/// Damage bookkeeping of one aircraft: the totals, the per-attacker record and the smoke and fire
/// flags. The aircraft holds one and turns the returned effects into objects and sounds; keeping the
/// rules here lets them be checked without a scene.
struct VkAircraftDamage {
    static constexpr int STATE_DMG_NONE = 0;
    static constexpr int STATE_DMG_DAMAGED = 1;
    static constexpr int STATE_DMG_KILLED = 2;

    /// Who the aircraft is and what it is, as far as a hit needs to know.
    struct Context {
        int playerid = -1;
        bool proxy = false;
        /// The aircraft of the local player (sounds, "AC" lines).
        bool ownAircraft = false;
        /// The attacker is the local player.
        bool attackerIsLocalPlayer = false;
        /// Seconds since the aircraft's first frame.
        float secondsSinceStart = 0.0f;
    };

    /// What one registered hit asks the aircraft to do.
    struct Effects {
        bool accepted = false;
        /// A proxy's hit: forward `item` to the listeners' OnDamage and do nothing else.
        bool forwardToListeners = false;
        VkDamageItem item;
        bool smokeOn = false;
        bool fireOn = false;
        bool fireSound = false;
        bool stopEngine = false;
        bool windSound = false;
        bool fabricHitSound = false;
        bool metalHitSound = false;
        /// ("AC", text) to publish when the local player scored the hit.
        std::optional<std::string> acMessage;
    };

    int totalDamage = 0;
    int totalDamageProxy = 0;
    std::map<std::string, VkDamageItem> damageItems;
    bool isSmoking = false;
    bool isOnFire = false;
    int currentDmgState = STATE_DMG_NONE;
    int canvasHitCounter = 0;
    int canvasHitCounterMax = 1;

    /// Registers one hit; `damageMap` is the model's per-part record (all five parts present).
    Effects setDamage(const Context& ctx, std::map<int, int>& damageMap, int from_id, const std::string& from,
                      const std::string& team, const std::string& squadron, int part, int amount);

    void setDamageSecondaryProxy(int amount) { totalDamageProxy += amount; }
    void updateDamageSecondaryProxy(int amount) { totalDamageProxy = amount; }
    void addDamageItem(const VkDamageItem& di);
    std::optional<VkDamageItem> getKiller() const;

    /// Clears totals, state and the smoke and fire flags; the record of attackers stays.
    void resetDamage();
};
