#pragma once

#include "flight/model/VkKillInfo.hpp"

#include <cstdint>
#include <string>
#include <vector>

/// The log of one flight: when and in what it was flown, how it ended, what it shot down and the
/// score. The flight's start creates it in VkSessionState::vkMissionLogg; the scene's end step
/// fills the end; the hangar reports it once.
class VkMissionLogg {
public:
    /// Start and end are the start value of `endTime`: the creation time (Time::wallMillis).
    VkMissionLogg();

    bool reported = false;
    /// Wall-clock milliseconds (engine::Time::wallMillis).
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    /// Type tag flown.
    std::string aircraft = "UNKNOWN";
    /// Whole minutes from start to end.
    int duration = 1;
    int airState;
    int dmgState;
    int landedState;
    int score = 0;
    std::vector<VkKillInfo> airKills;
    /// A ground kill's vkName is the airfield or object destroyed.
    std::vector<VkKillInfo> groundKills;
    /// "TARGET_DRONES", "Friendly", "Furball", "TeamFurball" or "Advanced".
    std::string scene = "UNKNOWN";

    /// "AIRBOURNE" when airborne, otherwise "ONGROUND".
    std::string airStateString() const;
    /// "KILLED", "DAMAGED" or "NONE".
    std::string dmgStateString() const;
    /// Air kills x 2 when killed, x 7 when damaged, x 10 when undamaged.
    static int scoreFor(int airKillCount, int dmgState);
    /// Fills endTime (now), duration, the three states and score at the flight's end.
    void finish(int airStateAtEnd, int dmgStateAtEnd, int landedStateAtEnd);
};
