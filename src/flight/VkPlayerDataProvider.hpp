#pragma once

#include <vector>

class VkAircraft;

/// Who the player's enemies are: up to `n` enemy aircraft, nearest to the camera first. Flight scene
/// controllers provide it; the padlock view and the indicator arrow use it.
class VkPlayerDataProvider {
public:
    virtual ~VkPlayerDataProvider() = default;
    virtual std::vector<VkAircraft*> getCloseEnemyAircrafts(int n) = 0;
};
