/*
 * Drives the advanced arena's briefing on top of the shared map briefing. Button commands set
 * `mode`, and beforeMessages() turns it into visible panels on the next frame. An accepted log-in
 * sends the update requests; the answers come back through onArenaMessage(), which offers each one
 * to the shared map feed before trying the two damage reports. next() is the gate in front of the
 * inherited fuel step: it needs a picked airfield that the map knows and, in the map view, one
 * that the current team holds.
 */
#include "scenes/briefing/VkAdvancedBriefingSceneController.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/ui/UiText.hpp"
#include "maps/VkAdvancedMapController.hpp"
#include "maps/VkArenaMapFeed.hpp"
#include "net/Message.hpp"
#include "net/VkTcpClient.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkTowerControllerBase.hpp"

void VkAdvancedBriefingSceneController::start() {
    engine::debugLog("Start AdvancedBriefingScene");
    mapBriefingText = MAP_BRIEFING_TEXT;
    if (mapController) {
        // Puts the map's own messages on the same path as the button commands. The lambda keeps a
        // bare `this`, so it must not be called once this controller is gone.
        mapController->briefingMessage = [this](const std::string& m) { OnMessage(m); };
        mapController->observationAreasLayer = VkAdvancedMapController::MODE::ON;
        mapController->artyPositionsLayer = VkAdvancedMapController::MODE::ON;
    }
    VkMapBriefingSceneController::start();
}

int VkAdvancedBriefingSceneController::arenaPort() const {
    return net::VkTcpClient::ADVANCED_SERVER_PORT;
}

void VkAdvancedBriefingSceneController::beforeMessages() {
    const bool map = mode == MODE::MAP;
    showTab(armoryPanel, armoryButton, !map);
    showTab(mapPanel, mapButton, map);
    if (map && briefingText) briefingText->setText(mapBriefingText);
}

void VkAdvancedBriefingSceneController::refresh() {
    sendArena(net::message(net::Command::AC_UPD_REQ, "BRIEFING"));
    sendArena(net::message(net::Command::AF_UPD_REQ, "BRIEFING"));
    sendArena(net::message(net::Command::OBB_UPD_REQ, "BRIEFING"));
}

void VkAdvancedBriefingSceneController::onArenaLogin() {
    refresh();
    // Asked for at each accepted log-in but left out of refresh(), so a refresh does not repeat
    // it.
    sendArena(net::message(net::Command::ARTY_UPD_REQ, "BRIEFING"));
}

void VkAdvancedBriefingSceneController::onArenaMessage(const net::Incoming& in) {
    // A message the shared feed takes ends here; the reports below see just what it declined.
    if (feedMap(in)) return;
    if (in.command() == net::Command::OBB_DMG_RPT && mapController)
        vkarenafeed::applyBalloonReport(*mapController, in, false);
    if (in.command() == net::Command::AAA_DMG_RPT && mapController)
        vkarenafeed::applyAaaReport(*mapController, in);
}

void VkAdvancedBriefingSceneController::airfieldOwner(const std::string& name, const std::string& team) {
    VkTowerControllerBase::updateTowerController(scene(), name, team);
}

bool VkAdvancedBriefingSceneController::onCommand(const std::string& msg) {
    if (msg == "button_map") {
        mode = MODE::MAP;
    } else if (msg == "button_armory") {
        mode = MODE::ARMORY;
    } else if (msg == "team_change_limit_reached") {
        showMessage("WARNING!", "You have reached the team change limit.");
    } else if (msg == "next") {
        next();
    } else {
        return false;
    }
    return true;
}

void VkAdvancedBriefingSceneController::next() {
    const std::string& af = VkSessionState::selected_friendly_af;
    const VkAdvancedMapController::AirfieldData* picked = nullptr;
    if (mapController) {
        auto it = mapController->airfieldfDataMap.find(af);
        if (it != mapController->airfieldfDataMap.end()) picked = &it->second;
    }
    // The armory view flies from the picked airfield as well, so it too needs one.
    if (!picked) {
        showMessage("WARNING!", "You must select an airfield before flying.");
        return;
    }
    // The owner compared here is the one held in the map's data at this moment; the armory view
    // skips the comparison.
    if (picked->airfield.vkTeam != VkPlayerSettings::CurrentTeam && mode != MODE::ARMORY) {
        showMessage("WARNING!", "Your team do no longer own the airfield " + af);
        return;
    }
    fuelStep();
}
