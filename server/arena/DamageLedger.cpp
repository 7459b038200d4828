/*
 * Adds up damage by victim id and attacker name, and picks a killer from those sums on request.
 */
#include "server/arena/DamageLedger.hpp"

namespace server {

bool DamageLedger::isSystem(int attackerId, const std::string& attackerName) {
    return attackerId < 0 || attackerName.rfind("SYSTEM", 0) == 0;
}

void DamageLedger::record(int victimId, int attackerId, const std::string& attackerName, int amount) {
    if (amount <= 0) return;
    // Sums are keyed by name, so an attacker who returns under a new id keeps the earlier damage;
    // the latest id is the one reported.
    Entry& e = byVictim_[victimId][attackerName];
    e.id = attackerId;
    e.damage += amount;
}

std::optional<DamageLedger::Killer> DamageLedger::killer(int victimId) const {
    auto it = byVictim_.find(victimId);
    if (it == byVictim_.end()) return std::nullopt;
    std::optional<Killer> best;
    for (const auto& [name, e] : it->second) {
        // The threshold is strict: 14 points earn nothing, 15 can earn the kill.
        if (isSystem(e.id, name) || e.damage <= KILL_THRESHOLD) continue;
        if (!best || e.damage > best->damage) best = Killer{e.id, name, e.damage};
    }
    return best;
}

void DamageLedger::clear(int victimId) {
    byVictim_.erase(victimId);
}

// Unlike killer(), this includes SYSTEM damage and attackers below the threshold.
int DamageLedger::total(int victimId) const {
    auto it = byVictim_.find(victimId);
    if (it == byVictim_.end()) return 0;
    int sum = 0;
    for (const auto& [name, e] : it->second) sum += e.damage;
    return sum;
}

} // namespace server
