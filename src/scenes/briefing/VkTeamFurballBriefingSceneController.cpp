/*
 * Extends the furball briefing with two sides: TEAM_INFO_RES supplies the player counts, which
 * feed the status line and decide a bot's side. A human picks the side by command instead. In both
 * cases CurrentTeam is written before the step towards the flight is taken.
 */
#include "scenes/briefing/VkTeamFurballBriefingSceneController.hpp"

#include "engine/core/Log.hpp"
#include "net/Message.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/briefing/VkBriefingScores.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>

void VkTeamFurballBriefingSceneController::start() {
    // Makes a bot wait for a new TEAM_INFO_RES in this visit.
    recievedPlayerNumbers = false;
    VkFurballBriefingSceneController::start();
}

int VkTeamFurballBriefingSceneController::arenaPort() const {
    return net::VkTcpClient::TEAM_FURBALL_SERVER_PORT;
}

// Sent by the base's afterMessages() in place of the plain ping.
std::string VkTeamFurballBriefingSceneController::keepAlive() const {
    // The answer refreshes the team line as well.
    return net::message(net::Command::TEAM_INFO_REQ, VkPlayerSettings::PlayerId);
}

void VkTeamFurballBriefingSceneController::OnMessage(const std::string& msg) {
    engine::debugLog("MSG " + msg);
    VkFurballBriefingSceneController::OnMessage(msg);
}

void VkTeamFurballBriefingSceneController::beforeMessages() {
    const auto& bots = VkSessionState::autoStartTeamFurballNames;
    // The base version is not called, so the plain furball's bot list plays no part here.
    if (autoStarted || !recievedPlayerNumbers || !arenaReady()) return;
    if (std::find(bots.begin(), bots.end(), VkPlayerSettings::PlayerName) == bots.end()) return;
    autoStarted = true;
    // With 3 ALPHA and 5 BRAVO the bot joins ALPHA; with 4 and 4 the strict comparison gives
    // BRAVO.
    VkPlayerSettings::CurrentTeam = currentPlayersAlpha < currentPlayersBravo ? VkPlayerSettings::TEAM_ALPHA
                                                                              : VkPlayerSettings::TEAM_BRAVO;
    LoadFlightScene(false);
}

void VkTeamFurballBriefingSceneController::onArenaMessage(const net::Incoming& in) {
    // The score answers are shared with the plain furball; what remains is the team info.
    if (takeScores(in)) return;
    if (in.command() != net::Command::TEAM_INFO_RES) return;
    recievedPlayerNumbers = true;
    if (auto counts = vkbriefing::teamInfo(in.payload())) {
        currentPlayersAlpha = counts->first;
        currentPlayersBravo = counts->second;
        // statusSuffix() puts this text into the status line.
        currentPlayers = " Players ALPHA " + std::to_string(currentPlayersAlpha) + " BRAVO " +
                         std::to_string(currentPlayersBravo);
    } else {
        currentPlayers = " Unknown players";
    }
}

bool VkTeamFurballBriefingSceneController::onCommand(const std::string& msg) {
    // The plain "next" is not accepted, since it names no side.
    if (msg != "next_alpha" && msg != "next_bravo") return false;
    // The side is taken only when the flight can start: a refused "next" changes nothing.
    if (!readyToFly()) return true;
    VkPlayerSettings::CurrentTeam =
        msg == "next_alpha" ? VkPlayerSettings::TEAM_ALPHA : VkPlayerSettings::TEAM_BRAVO;
    fuelStep();
    return true;
}
