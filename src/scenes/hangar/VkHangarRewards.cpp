/*
 * Turns a flight's mission log into a reward and into the text that reports it. Nothing here
 * changes the player's fuel or funds: compute() only calculates, and reportText() prints the
 * reward it is handed without working it out again, so the caller must pass it the figures that
 * were really paid.
 */
#include "scenes/hangar/VkHangarRewards.hpp"

#include "flight/VkAircraft.hpp"
#include "scenes/flight/VkMissionLogg.hpp"

namespace VkHangarRewards {

VkFlightReward compute(const VkMissionLogg& log, const std::string& practiseLevel) {
    const std::string air = log.airStateString();
    const std::string dmg = log.dmgStateString();
    const int airKills = static_cast<int>(log.airKills.size());
    const int groundKills = static_cast<int>(log.groundKills.size());
    const bool practice = log.scene == PRACTICE_SCENE;
    const bool killed = dmg == "KILLED";
    const bool survived = !killed && log.landedState == VkAircraft::STATE_LANDED_YES;
    // Fuel depends on the air state, the better funds rate on the landed state. An arena flight
    // that ditched unkilled with two air kills therefore gets 1 + 1 fuel but only 2 * 30 = 60
    // funds.
    const bool endedOnGround = !practice && air == "ONGROUND" && !killed;

    VkFlightReward r;
    r.landingFuel = endedOnGround ? 1 : 0;
    r.killFuel = endedOnGround && airKills > 0 ? 1 : 0;
    if (practice && airKills > 0)
        r.airKillFunds = airKills * (practiseLevel == "easy" ? 5 : 15);
    else if (!practice)
        r.airKillFunds = airKills * (survived ? 55 : 30);
    // Not tied to the practice test: ground kills pay the same in practice.
    r.groundKillFunds = groundKills * (survived ? 45 : 15);
    return r;
}

std::string airStateLine(const VkMissionLogg& log) {
    const std::string air = log.airStateString();
    if (air != "ONGROUND") return air;
    return log.landedState == VkAircraft::STATE_LANDED_YES ? "LANDED" : "DITCHED";
}

std::string reportText(const VkMissionLogg& log, const VkFlightReward& paid) {
    const std::string n = "\n";
    return "Scene: " + log.scene + n + "Aircraft: " + log.aircraft + n +
           "Duration: " + std::to_string(log.duration) + n + "Air state: " + airStateLine(log) + " (+" +
           std::to_string(paid.landingFuel) + " fuel)" + n + "Dmg state: " + log.dmgStateString() + n +
           "Score: " + std::to_string(log.score) + n + "Air Kills: " + std::to_string(log.airKills.size()) +
           " (+" + std::to_string(paid.killFuel) + " fuel, +" + std::to_string(paid.airKillFunds) +
           " funds)" + n + "Ground Kills: " + std::to_string(log.groundKills.size()) + " (+0 fuel, +" +
           std::to_string(paid.groundKillFunds) + " funds)" + n;
}

} // namespace VkHangarRewards
