/*
 * Decides where a practice drone appears, which team it joins and how its loss is logged and
 * scored, in overrides of the practice scene's hooks.
 */
#include "scenes/flight/VkExSceneController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

using engine::Vec3;
using PS = VkPlayerSettings;

// Empty so that the override moves nothing: dronePosition measures from wherever
// playerSpawnPosition already stands.
void VkExSceneController::placeSpawnPoint() {}

Vec3 VkExSceneController::dronePosition() {
    const Vec3 spawn = playerSpawnPosition ? playerSpawnPosition->transform().position() : Vec3(0.0f);
    const int x = engine::Random::range(-1000, 1000);
    const int y = 60 + engine::Random::range(-10, 10);
    const int z = engine::Random::range(-1000, 1000);
    return spawn + Vec3(x, y, z);
}

std::string VkExSceneController::droneTeam(const std::string& level) {
    std::string team = PS::TEAM_BRAVO;
    if (level == "normal" || level == "demo")
        team = engine::Random::range(0, 16) < 8 ? PS::TEAM_ALPHA : PS::TEAM_BRAVO;
    // The count rises before the test and only for a TEAM_ALPHA draw. With a cap of 6, the draw
    // that brings it to 6 and those after it become TEAM_BRAVO.
    if (team == PS::TEAM_ALPHA && ++friendliesCount >= maxFriendliesCount) team = PS::TEAM_BRAVO;
    return team;
}

void VkExSceneController::creditKill(const VkAircraft& drone, const VkDamageItem& killer) {
    const bool byDrone = killer.from_name.rfind("SYSTEM", 0) == 0;
    if (!byDrone && killer.amount > 14) {
        Log(killer.from_name + " killed " + drone.vkName);
        if (auto& mission = VkSessionState::vkMissionLogg)
            mission->airKills.push_back(VkKillInfo{drone.vkName, killer.from_team, killer.from_squadron});
    } else if (byDrone) {
        Log(killer.from_name + " " + killer.from_team + " killed " + drone.vkName + " " + drone.vkTeam);
    }
    // The score counts either kind of killer, even a hit of 14 or less that was not logged above.
    if (killer.from_team == PS::TEAM_ALPHA)
        ++score_ALPHA;
    else
        ++score_BRAVO;
    scoreLine();
}
