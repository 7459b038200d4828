#pragma once

#include <string>

class VkMissionLogg;

/// What the hangar pays for one reported flight.
struct VkFlightReward {
    int landingFuel = 0;
    int killFuel = 0;
    int airKillFunds = 0;
    int groundKillFunds = 0;
    int fuel() const { return landingFuel + killFuel; }
    int funds() const { return airKillFunds + groundKillFunds; }
    bool operator==(const VkFlightReward&) const = default;
};

namespace VkHangarRewards {

/// The mission-log scene of a practice flight.
inline const std::string PRACTICE_SCENE = "TARGET_DRONES";

/// The hangar's reward formula. A flight survived when it was not killed and landed. Practice
/// pays no fuel, and its air kills 5 funds each at "easy", 15 otherwise; other flights pay a fuel
/// for ending on the ground unkilled, one more when that flight also shot something down, 55
/// funds per air kill survived (30 when not) and 45 per ground kill survived (15 when not).
VkFlightReward compute(const VkMissionLogg& log, const std::string& practiseLevel);

/// "LANDED", "DITCHED" or the air state, as the report's air-state line shows it.
std::string airStateLine(const VkMissionLogg& log);

/// The "Mission Log" dialog's text for a flight and what was paid for it.
std::string reportText(const VkMissionLogg& log, const VkFlightReward& paid);

} // namespace VkHangarRewards
