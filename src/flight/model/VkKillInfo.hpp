#pragma once

#include <string>

/// One credited kill in a flight's mission log: the victim's name and the killer's team and squadron.
struct VkKillInfo {
    std::string vkName;
    std::string vkTeam;
    std::string vkSquadron;
};
