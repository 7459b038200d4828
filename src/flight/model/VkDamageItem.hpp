#pragma once

#include <string>

/// One hit on an aircraft or a ground object, as the scenes report it to the server: who was hit,
/// who fired, which part and how much. Environmental damage (crashes, fire, collisions) carries the
/// attacker id -1 and the name "SYSTEM".
struct VkDamageItem {
    enum TYPE : int { AIRCRAFT = 0, AAA = 1, ARTY = 2, OBB = 3 };

    int type = AIRCRAFT;
    int to_id = -1;
    /// Left empty for aircraft victims.
    std::string to_name;
    int from_id = -1;
    std::string from_name;
    std::string from_team;
    std::string from_squadron;
    /// Aircraft part number (port wing 0 ... engine 4).
    int part = 0;
    int amount = 0;
};
