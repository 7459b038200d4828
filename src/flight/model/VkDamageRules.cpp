/*
 * Maps hit-zone tags to part numbers, lets friendly bullets through, adds up hits per attacker,
 * picks the attacker to credit and prices contacts with ground and water. Hits gather in a map
 * owned by the caller: addDamageItem() keys it by attacker name and getKiller() reads it
 * afterwards. The functions keep no state of their own.
 */
#include "flight/model/VkDamageRules.hpp"

#include <algorithm>
#include <vector>

namespace VkDamageRules {

std::optional<int> partFromTag(std::string_view tag) {
    if (tag == "ac_pwing") return ACPART_PORT_WING;
    if (tag == "ac_swing") return ACPART_STARB_WING;
    if (tag == "ac_tail") return ACPART_TAIL;
    if (tag == "ac_body") return ACPART_BODY;
    if (tag == "ac_engine") return ACPART_ENGINE;
    return std::nullopt;
}

std::string partName(int part) {
    switch (part) {
    case ACPART_PORT_WING:
        return "PORT_WING";
    case ACPART_STARB_WING:
        return "STARB_WING";
    case ACPART_TAIL:
        return "TAIL";
    case ACPART_BODY:
        return "BODY";
    case ACPART_ENGINE:
        return "ENGINE";
    default:
        return "UNKNOWN";
    }
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool bulletPassesAircraft(std::string_view fromName, std::string_view fromTeam, std::string_view victimName,
                          std::string_view victimTeam) {
    if (fromTeam == victimTeam) return true;
    return fromName == victimName && fromName != DRONE_NAME;
}

// A repeat hit raises only the amount: hits of 10 and 15 from one name leave one item of 25 that
// still carries the part of the first hit.
void addDamageItem(std::map<std::string, VkDamageItem>& items, const VkDamageItem& di) {
    auto it = items.find(di.from_name);
    if (it == items.end())
        items.emplace(di.from_name, di);
    else
        it->second.amount += di.amount;
}

std::optional<VkDamageItem> getKiller(const std::map<std::string, VkDamageItem>& items) {
    if (items.empty()) return std::nullopt;
    std::vector<const VkDamageItem*> sorted;
    sorted.reserve(items.size());
    for (const auto& [name, item] : items) sorted.push_back(&item);
    // The sort is stable, so attackers with equal amounts stay in the map's name order and the
    // first name wins the tie.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const VkDamageItem* a, const VkDamageItem* b) { return a->amount > b->amount; });
    // The prefix test also passes over drones, so a drone can be credited only when no attacker
    // has a name outside "SYSTEM".
    for (const VkDamageItem* item : sorted)
        if (!startsWith(item->from_name, SYSTEM_NAME)) return *item;
    return *sorted.front();
}

int terrainContactDamage(float speedCurveValue, float vspeedCurveValue) {
    // Each value loses its fraction before the sum: 12.7 and 3.9 give 15, and 0.9 with 0.9 gives
    // 0.
    const int a = static_cast<int>(speedCurveValue);
    const int b = static_cast<int>(vspeedCurveValue);
    return (a > 0 || b > 0) ? a + b : 0;
}

WaterContact waterContact(float speed, float vspeed) {
    WaterContact contact;
    // Both limits are strict, so exactly 20 or exactly -10 does not explode.
    if (speed > 20.0f || vspeed < -10.0f) {
        contact.explode = true;
        contact.impactAmount = 50;
    }
    return contact;
}

} // namespace VkDamageRules
