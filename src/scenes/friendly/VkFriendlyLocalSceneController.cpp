/*
 * Picks the nearest aircraft of other teams from the flight's aircraft list as targets, and
 * finishes the mission log when the scene ends.
 */
#include "scenes/friendly/VkFriendlyLocalSceneController.hpp"

#include "flight/VkAircraft.hpp"
#include "flight/VkFlightContext.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>

std::vector<VkAircraft*> VkFriendlyLocalSceneController::getCloseEnemyAircrafts(int n) {
    const VkAircraft* player = getPlayerVkAircraft();
    std::vector<VkAircraft*> sorted;
    // Without a player aircraft the team test is skipped, and every aircraft with a totalDamage of
    // 74 or less is taken.
    for (VkAircraft* ac : VkFlightContext::of(scene()).aircraft)
        if (ac != player && (!player || ac->vkTeam != player->vkTeam) && ac->totalDamage <= 74)
            sorted.push_back(ac);
    std::stable_sort(sorted.begin(), sorted.end(), [](const VkAircraft* a, const VkAircraft* b) {
        return a->cameraDistance < b->cameraDistance;
    });
    // A zero or negative n gives an empty list.
    if (static_cast<int>(sorted.size()) > n) sorted.resize(static_cast<std::size_t>(std::max(0, n)));
    return sorted;
}

void VkFriendlyLocalSceneController::onDestroy() {
    const VkAircraft* ac = getPlayerVkAircraft();
    // The log is finished before the base's end, and only when both a log and a player aircraft
    // exist.
    if (auto& mission = VkSessionState::vkMissionLogg; mission && ac)
        mission->finish(ac->currentAirState, ac->currentDmgState, ac->currentLandedState);
    OnDestroyBase();
}
