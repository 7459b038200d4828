/*
 * Adds a second connection, to the account server, to the shared briefing and switches between the
 * map, flight school and challenge views. Commands change `mode` and the selections;
 * beforeMessages() rebuilds the text and tabs from them each frame and clears selections that do
 * not belong to the view. The arena connection feeds the map, while pollAccount() runs a log-in of
 * its own and requests the race scores, which end up in `scoresText` and the session state. The
 * two log-ins are independent, and the fuel step waits for the arena's alone.
 */
#include "scenes/briefing/VkFriendlyBriefingSceneController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiText.hpp"
#include "maps/VkAdvancedMapController.hpp"
#include "net/Message.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/briefing/VkBriefingScores.hpp"
#include "scenes/menu/VkReactiveButton.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkServerAddress.hpp"
#include "session/VkSessionState.hpp"

namespace {
using net::Command;
using net::VkTcpClient;

// The fields are resolved at compile time, so onRaceScores() reads each answer without looking
// their names up again.
constexpr net::Field kRaceStatus = net::toClient(Command::PLAYER_RACE_SCORE_RES, "status");
constexpr net::Field kRaceName = net::toClient(Command::PLAYER_RACE_SCORE_RES, "race");
constexpr net::Field kBestTime = net::toClient(Command::PLAYER_RACE_SCORE_RES, "bestTime");
constexpr net::Field kTopAircraft = net::toClient(Command::PLAYER_RACE_SCORE_RES, "top10Aircraft");
constexpr net::Field kTop10 = net::toClient(Command::PLAYER_RACE_SCORE_RES, "top10");

// Strips blanks only; tabs and other white space stay. The result is a copy, so it does not depend
// on the viewed text.
std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}
} // namespace

void VkFriendlyBriefingSceneController::start() {
    engine::debugLog("Start FriendlyBriefingScene");
    // This briefing fixes the player's team instead of offering a choice; onArenaLogin() gives the
    // map's airfields the same team.
    VkPlayerSettings::CurrentTeam = VkPlayerSettings::TEAM_ALPHA;
    mapBriefingText = MAP_BRIEFING_TEXT;
    if (mapController) {
        mapController->observationAreasLayer = VkAdvancedMapController::MODE::OFF;
        mapController->artyPositionsLayer = VkAdvancedMapController::MODE::OFF;
    }
    VkSessionState::selected_friendly_lesson.clear();
    autenticationStatusAccountServer = VkTcpClient::AUT_STATE_NOT;
    vkTcpClientAccountServer =
        std::make_shared<VkTcpClient>(VkServerAddress::host(), VkServerAddress::accountPort());
    vkTcpClientAccountServer->Start();
    VkMapBriefingSceneController::start();
}

void VkFriendlyBriefingSceneController::onDestroy() {
    // Needs no `leaving_` check, unlike the arena client: the load functions hand over the arena
    // client alone, so this is the one place that lists the account client.
    if (vkTcpClientAccountServer) VkSessionState::vkTcpClientsToClose.push_back(vkTcpClientAccountServer);
    vkTcpClientAccountServer.reset();
    VkMapBriefingSceneController::onDestroy();
}

int VkFriendlyBriefingSceneController::arenaPort() const {
    return VkTcpClient::FRIENDLY_SERVER_PORT;
}

void VkFriendlyBriefingSceneController::beforeMessages() {
    std::string text;
    switch (mode) {
    case MODE::MAP:
        // Repeated on every frame in the map view, so a lesson or challenge picked in another view
        // cannot linger in the session state.
        selected_lesson = LESSON::NONE;
        selected_challange = CHALLANGE::NONE;
        VkSessionState::selected_friendly_lesson.clear();
        VkSessionState::selected_friendly_challange.clear();
        text = mapBriefingText;
        break;
    case MODE::FLIGHT_SCHOOL: {
        // Each lesson opens once the one before it is done.
        const std::string& done = VkPlayerSettings::flightSchool;
        // With "1|2|" stored, lessons 1 to 3 are open and lesson 4 is shut. The flags are
        // recomputed each frame, so a change in the stored progress shows without a restart of the
        // scene.
        const bool open[4] = {true, done.find("1|") != std::string::npos,
                              done.find("2|") != std::string::npos, done.find("3|") != std::string::npos};
        for (int i = 0; i < 4; ++i)
            if (lessonButtons[i] && lessonButtons[i]->btn) lessonButtons[i]->btn->interactable = open[i];
        text = flightSchoolHeaderText;
        const int l = static_cast<int>(selected_lesson);
        // Selections count from 1 and the texts from 0, so lesson 3 takes the text at index 2. A
        // value outside 1 to 4 leaves just the header.
        if (l >= 1 && l <= 4) text += flightSchoolLessonTexts[l - 1];
        break;
    }
    case MODE::CHALLANGES: {
        selected_lesson = LESSON::NONE;
        VkSessionState::selected_friendly_lesson.clear();
        text = challangesHeaderText;
        const int c = static_cast<int>(selected_challange);
        if (c >= 1 && c <= 4) text += challangeTexts[c - 1];
        break;
    }
    }
    if (briefingText) briefingText->setText(text);
    showTab(mapPanel, mapButton, mode == MODE::MAP);
    showTab(flightSchoolPanel, flightSchoolButton, mode == MODE::FLIGHT_SCHOOL);
    showTab(challangesPanel, challangesButton, mode == MODE::CHALLANGES);
}

void VkFriendlyBriefingSceneController::afterMessages() {
    // The base class polls the arena client alone, so the account connection has to be served from
    // this hook.
    pollAccount();
    VkMapBriefingSceneController::afterMessages();
}

void VkFriendlyBriefingSceneController::refresh() {
    const std::string request = net::message(Command::AC_UPD_REQ, "FRIENDLY_BRIEFING");
    engine::debugLog(request);
    sendArena(request);
}

void VkFriendlyBriefingSceneController::onArenaLogin() {
    sendArena(net::message(Command::AC_UPD_REQ, "FRIENDLY_BRIEFING"));
    sendArena(net::message(Command::AF_UPD_REQ, "BRIEFING"));
    // Sets the owners locally without waiting for an answer. The loop reaches just the airfields
    // that are in the map's data at log-in.
    if (mapController)
        for (auto& [name, d] : mapController->airfieldfDataMap)
            d.airfield.vkTeam = VkPlayerSettings::TEAM_ALPHA;
}

void VkFriendlyBriefingSceneController::onArenaMessage(const net::Incoming& in) {
    feedMap(in);
}

void VkFriendlyBriefingSceneController::pollAccount() {
    if (!vkTcpClientAccountServer) return;
    if (vkTcpClientAccountServer->GetStatus() != VkTcpClient::CONNECTED) {
        // Forgetting the log-in here makes the next connection log in afresh and request the
        // scores again.
        autenticationStatusAccountServer = VkTcpClient::AUT_STATE_NOT;
        return;
    }
    if (autenticationStatusAccountServer == VkTcpClient::AUT_STATE_NOT) {
        autenticationStatusAccountServer = VkTcpClient::AUT_STATE_SENT;
        // Fills the label with the command's name until the challenge scores replace it.
        if (scoresText) scoresText->setText(std::string(net::name(Command::PL_REQ)));
        vkTcpClientAccountServer->SendMessageTcp(
            net::message(Command::PL_REQ, {VkPlayerSettings::PlayerId, VkPlayerSettings::PlayerToken}));
    }
    while (auto text = vkTcpClientAccountServer->NextMessage()) {
        auto in = net::Incoming::parse(*text, net::Side::ToClient);
        if (!in) continue;
        if (in->command() == Command::PL_RES) {
            // Lets through one accepted answer per log-in, so a repeated OK does not send the
            // score requests twice.
            if (in->textOr(net::toClient(Command::PL_RES, "status")) != "OK" ||
                autenticationStatusAccountServer == VkTcpClient::AUT_STATE_OK)
                continue;
            autenticationStatusAccountServer = VkTcpClient::AUT_STATE_OK;
            // Both requests go out without waiting in between; the answers may arrive in either
            // order because onRaceScores() tells them apart by the race name.
            for (const char* race : {"CHALLANGE1", "RACE1"})
                vkTcpClientAccountServer->SendMessageTcp(
                    net::message(Command::PLAYER_RACE_SCORE_REQ,
                                 {VkPlayerSettings::PlayerId, VkPlayerSettings::PlayerToken, race,
                                  VkPlayerSettings::CurrentAircraft}));
        } else if (in->command() == Command::PLAYER_RACE_SCORE_RES) {
            onRaceScores(*in);
        }
    }
}

void VkFriendlyBriefingSceneController::onRaceScores(const net::Incoming& in) {
    if (in.textOr(kRaceStatus) != "OK") return;
    // The comparisons below are exact, so a padded name would match neither race.
    const std::string race = trim(in.textOr(kRaceName));
    if (race == "RACE1") {
        // Goes to the session state rather than to a label, so it is still available after this
        // scene ends.
        VkSessionState::race_score = vkbriefing::raceTop(in.textOr(kTop10));
    } else if (race == "CHALLANGE1" && scoresText) {
        scoresText->setText(vkbriefing::challengeScores(VkPlayerSettings::CurrentAircraft,
                                                        in.textOr(kBestTime), in.textOr(kTopAircraft),
                                                        in.textOr(kTop10)));
    }
}

bool VkFriendlyBriefingSceneController::onCommand(const std::string& msg) {
    // Works for both button arrays. `chosen` counts from 1, so button i is marked when i + 1
    // equals it and the other three are unmarked; empty slots are skipped.
    auto select = [](auto& buttons, int chosen) {
        for (int i = 0; i < 4; ++i)
            if (buttons[i]) buttons[i]->isSelected = i + 1 == chosen;
    };
    if (msg == "button_map") {
        mode = MODE::MAP;
        // Cleared at once, not just in beforeMessages(), so a command handled before the next
        // frame already finds the session state matching the view.
        VkSessionState::selected_friendly_lesson.clear();
        VkSessionState::selected_friendly_challange.clear();
    } else if (msg == "button_flightschool") {
        mode = MODE::FLIGHT_SCHOOL;
        VkSessionState::selected_friendly_challange.clear();
    } else if (msg == "button_challanges") {
        mode = MODE::CHALLANGES;
        VkSessionState::selected_friendly_lesson.clear();
    } else if (msg.size() == 8 && msg.rfind("lesson_", 0) == 0 && msg[7] >= '1' && msg[7] <= '4') {
        // The length test admits a single digit: "lesson_3" has 8 characters and gives 3, while
        // "lesson_12" has 9 and ends as an unknown command.
        const int n = msg[7] - '0';
        // Returns true because the command is known; false would make OnMessage() log it as
        // unknown. The previous selection stays as it was.
        if (lessonButtons[n - 1] && lessonButtons[n - 1]->btn && !lessonButtons[n - 1]->btn->interactable)
            return true; // not yet opened
        selected_lesson = static_cast<LESSON>(n);
        VkSessionState::selected_friendly_lesson = msg;
        select(lessonButtons, n);
    } else if (msg.size() == 11 && msg.rfind("challange_", 0) == 0 && msg[10] >= '1' && msg[10] <= '4') {
        // The prefix is 10 characters long, so the digit sits at index 10: "challange_2" gives 2,
        // which marks the button at index 1.
        const int n = msg[10] - '0';
        selected_challange = static_cast<CHALLANGE>(n);
        VkSessionState::selected_friendly_challange = msg;
        select(challangeButtons, n);
    } else if (msg == "next") {
        // The airfield is required in the map view alone; the other two views go straight to the
        // fuel step.
        if (mode == MODE::MAP && VkSessionState::selected_friendly_af.empty()) {
            showMessage("WARNING!", "You must select an airfield before flying.");
            return true;
        }
        fuelStep();
    } else {
        return false;
    }
    return true;
}
