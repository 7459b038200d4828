/*
 * Keeps the record of one flight: the constructor sets an airborne, undamaged start, and finish()
 * stamps the end and works out the score.
 */
#include "scenes/flight/VkMissionLogg.hpp"

#include "engine/core/Time.hpp"
#include "flight/VkAircraft.hpp"

VkMissionLogg::VkMissionLogg()
    : startTime(engine::Time::wallMillis()), endTime(startTime), airState(VkAircraft::STATE_AIR_AIRBORNE),
      dmgState(VkAircraft::STATE_DMG_NONE), landedState(VkAircraft::STATE_LANDED_NO) {}

std::string VkMissionLogg::airStateString() const {
    return airState == VkAircraft::STATE_AIR_AIRBORNE ? "AIRBOURNE" : "ONGROUND";
}

std::string VkMissionLogg::dmgStateString() const {
    if (dmgState == VkAircraft::STATE_DMG_KILLED) return "KILLED";
    if (dmgState == VkAircraft::STATE_DMG_DAMAGED) return "DAMAGED";
    return "NONE";
}

int VkMissionLogg::scoreFor(int airKillCount, int dmgStateAtEnd) {
    if (dmgStateAtEnd == VkAircraft::STATE_DMG_KILLED) return airKillCount * 2;
    if (dmgStateAtEnd == VkAircraft::STATE_DMG_DAMAGED) return airKillCount * 7;
    return airKillCount * 10;
}

void VkMissionLogg::finish(int airStateAtEnd, int dmgStateAtEnd, int landedStateAtEnd) {
    endTime = engine::Time::wallMillis();
    // Integer division drops the started minute: 119,999 ms gives 1, and a flight shorter than a
    // minute gives 0.
    duration = static_cast<int>((endTime - startTime) / 60000);
    airState = airStateAtEnd;
    dmgState = dmgStateAtEnd;
    landedState = landedStateAtEnd;
    // Uses the dmgState stored just above, so the order matters. Ground kills add nothing: three
    // air kills give 21 when damaged.
    score = scoreFor(static_cast<int>(airKills.size()), dmgState);
}
