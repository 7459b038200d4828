/*
 * Gives each tower its number and name, then registers it in its scene.
 */
#include "world/VkTowerControllerAF.hpp"

#include "session/VkPlayerSettings.hpp"

#include <string>

template <int N> void VkTowerControllerAF<N>::start() {
    id = N;
    // Pads to two digits: 7 gives "AF07", 10 gives "AF10".
    vkName = std::string(N < 10 ? "AF0" : "AF") + std::to_string(N);
    if (N == 1) vkTeam = VkPlayerSettings::TEAM_ALPHA;
    registerTower();
}

// The template's start is defined in this source, so each airfield number used elsewhere must be
// instantiated here, or it will not link.
template class VkTowerControllerAF<1>;
template class VkTowerControllerAF<2>;
template class VkTowerControllerAF<3>;
template class VkTowerControllerAF<4>;
template class VkTowerControllerAF<5>;
template class VkTowerControllerAF<6>;
template class VkTowerControllerAF<7>;
template class VkTowerControllerAF<8>;
template class VkTowerControllerAF<9>;
template class VkTowerControllerAF<10>;
