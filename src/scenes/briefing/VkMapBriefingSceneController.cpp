/*
 * Prepares the map for a briefing, feeds arena messages into it and spaces out the refresh
 * requests. Derived briefings supply refresh() and takesTeams(), and pass their messages to
 * feedMap(), which tells by its result whether the command was a map one.
 */
#include "scenes/briefing/VkMapBriefingSceneController.hpp"

#include "engine/core/GameObject.hpp"
#include "maps/VkAdvancedMapController.hpp"
#include "maps/VkArenaMapFeed.hpp"
#include "net/Message.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/menu/VkReactiveButton.hpp"

void VkMapBriefingSceneController::start() {
    // Counting from now makes the first refresh wait the full interval.
    lastPing = now();
    if (mapController) {
        mapController->mapMode = VkAdvancedMapController::MAP_MODE::BRIEFING;
        mapController->trackMode = VkAdvancedMapController::MODE::OFF;
    }
    VkBriefingSceneControllerBase::start();
}

std::string VkMapBriefingSceneController::statusSuffix() const {
    std::string s = autenticationStatus == net::VkTcpClient::AUT_STATE_OK ? " AUTENTICATED" : "";
    const std::size_t players = mapController ? mapController->playerDataMap.size() : 0;
    return s + " " + std::to_string(players) + " players";
}

void VkMapBriefingSceneController::afterMessages() {
    if (now() - lastPing <= REFRESH_MS) return;
    // The timer restarts even if the arena is not ready, so a missed refresh waits for the next
    // interval.
    lastPing = now();
    if (arenaReady()) refresh();
}

bool VkMapBriefingSceneController::feedMap(const net::Incoming& in) {
    if (in.command() == net::Command::AC_UPD) {
        if (mapController) vkarenafeed::applyPlayerUpdate(*mapController, in, takesTeams(), now());
        return true;
    }
    if (in.command() == net::Command::AF_UPD_RES) {
        // Without a map the command still counts as handled.
        if (!mapController) return true;
        // The map takes the new owners first; airfieldOwner() then hears of the pairs returned.
        for (const auto& [name, team] : vkarenafeed::applyAirfieldOwners(*mapController, in))
            airfieldOwner(name, team);
        return true;
    }
    return false;
}

void VkMapBriefingSceneController::showTab(engine::GameObject* panel, VkReactiveButton* button, bool on) {
    if (panel) panel->setActive(on);
    if (button) button->isSelected = on;
}
