/*
 * Fetches the monthly and current scores from the arena, writes the answers into the text fields
 * and sends a keep-alive at intervals. beforeMessages() starts a listed bot's flight, and
 * afterMessages() sends the requests and the pings. Answers go through takeScores(), whose false
 * result lets a derived briefing handle further commands itself.
 */
#include "scenes/briefing/VkFurballBriefingSceneController.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/UiText.hpp"
#include "net/Message.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/briefing/VkBriefingScores.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>
#include <vector>

namespace {
// An exact match on the current player's name; an empty list gives false.
template <class Names> bool listed(const Names& names) {
    return std::find(names.begin(), names.end(), VkPlayerSettings::PlayerName) != names.end();
}

// Joins both bot lists, so the score list is built with the bots of either furball known. A name
// in both lists appears twice.
std::vector<std::string> botNames() {
    std::vector<std::string> all(VkSessionState::autoStartFurballNames.begin(),
                                 VkSessionState::autoStartFurballNames.end());
    all.insert(all.end(), VkSessionState::autoStartTeamFurballNames.begin(),
               VkSessionState::autoStartTeamFurballNames.end());
    return all;
}
} // namespace

void VkFurballBriefingSceneController::start() {
    // The per-visit state is cleared before the base starts, so the requests go out again on a new
    // visit.
    autoStarted = false;
    fetcingMontlyScoresStatus = 0;
    pingCounter = 0;
    VkBriefingSceneControllerBase::start();
}

int VkFurballBriefingSceneController::arenaPort() const {
    return net::VkTcpClient::FURBALL_SERVER_PORT;
}

void VkFurballBriefingSceneController::beforeMessages() {
    if (!autoStarted && arenaReady() && listed(VkSessionState::autoStartFurballNames)) {
        // Set before loading, so later frames don't start the flight a second time.
        autoStarted = true;
        LoadFlightScene(false);
    }
}

void VkFurballBriefingSceneController::requestScores(bool withTeamInfo) {
    // Called from afterMessages() again and again; the status stays 1 after the first sending,
    // which makes the later calls return here.
    if (!arenaReady() || fetcingMontlyScoresStatus != 0) return;
    fetcingMontlyScoresStatus = 1;
    sendArena(net::message(net::Command::SCORES_REQ, VkPlayerSettings::PlayerId));
    sendArena(net::message(net::Command::CURR_SCORES_REQ, VkPlayerSettings::PlayerId));
    if (withTeamInfo) sendArena(net::message(net::Command::TEAM_INFO_REQ, VkPlayerSettings::PlayerId));
}

std::string VkFurballBriefingSceneController::keepAlive() const {
    return net::message(net::Command::PING_REQ, "KEEP_ALIVE");
}

void VkFurballBriefingSceneController::afterMessages() {
    requestScores(wantsTeamInfo());
    // The old count is compared: 0 to 500 pass and 501 fires, so a ping falls due once in 502
    // calls. The count restarts even if the client is not connected, and that ping is dropped, not
    // delayed.
    if (pingCounter++ > PING_FRAMES) {
        pingCounter = 0;
        if (vkTcpClient && vkTcpClient->GetStatus() == net::VkTcpClient::CONNECTED) sendArena(keepAlive());
    }
}

bool VkFurballBriefingSceneController::takeScores(const net::Incoming& in) {
    if (in.command() == net::Command::SCORES_RES) {
        const auto bots = botNames();
        auto s = vkbriefing::monthlyScores(in.payload(), bots, VkPlayerSettings::PlayerName);
        if (scoresListText) scoresListText->setText(s.list);
        // Without an own score in the answer, the text keeps what it showed.
        if (s.yourScore && yourScoreText) yourScoreText->setText(*s.yourScore);
        return true;
    }
    if (in.command() == net::Command::CURR_SCORES_RES) {
        if (currentScoreText) currentScoreText->setText(vkbriefing::currentScores(in.payload()));
        return true;
    }
    return false;
}

void VkFurballBriefingSceneController::onArenaMessage(const net::Incoming& in) {
    takeScores(in);
}

bool VkFurballBriefingSceneController::onCommand(const std::string& msg) {
    if (msg != "next") return false;
    fuelStep();
    return true;
}
