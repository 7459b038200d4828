#pragma once
// Per victim, the damage each attacker has reported against it during the victim's current life. The
// server decides kills from this record, never from a client's claim: the killer is the attacker with
// the most damage above 14, and damage from "SYSTEM" (crashes, fire, collisions) never earns a kill.

#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

class DamageLedger {
public:
    /// Damage an attacker needs to exceed to be credited with a kill.
    static constexpr int KILL_THRESHOLD = 14;

    struct Killer {
        int id = -1;
        std::string name;
        int damage = 0;
    };

    /// Adds `amount` (ignored when not positive) from one attacker to one victim.
    void record(int victimId, int attackerId, const std::string& attackerName, int amount);
    /// The attacker credited with the victim's death, if any (ties go to the name that sorts first).
    std::optional<Killer> killer(int victimId) const;
    /// Forgets everything about a victim (a new life, a repair, or the player left).
    void clear(int victimId);
    /// Total damage recorded against a victim from every attacker.
    int total(int victimId) const;

    static bool isSystem(int attackerId, const std::string& attackerName);

private:
    struct Entry {
        int id = -1;
        int damage = 0;
    };
    std::unordered_map<int, std::map<std::string, Entry>> byVictim_;
};

} // namespace server
