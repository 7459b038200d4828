/*
 * Widens the base's target list by the scene's own aircraft and puts both into one order by camera
 * distance.
 */
#include "scenes/friendly/VkFriendlyOnlineSceneController.hpp"

#include "flight/VkAircraft.hpp"
#include "flight/VkFlightContext.hpp"

#include <algorithm>

std::vector<VkAircraft*> VkFriendlyOnlineSceneController::getCloseEnemyAircrafts(int n) {
    std::vector<VkAircraft*> out = VkOnlineFlightSceneController::getCloseEnemyAircrafts(n);
    const VkAircraft* player = getPlayerVkAircraft();
    // Proxies are left out here because the base call brings them already, and a second entry
    // would take up one of the n places.
    for (VkAircraft* ac : VkFlightContext::of(scene()).aircraft)
        if (ac != player && !ac->proxy && (!player || ac->vkTeam != player->vkTeam) && ac->totalDamage <= 74)
            out.push_back(ac);
    std::stable_sort(out.begin(), out.end(), [](const VkAircraft* a, const VkAircraft* b) {
        return a->cameraDistance < b->cameraDistance;
    });
    if (static_cast<int>(out.size()) > n) out.resize(static_cast<std::size_t>(std::max(0, n)));
    return out;
}
