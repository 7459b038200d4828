// Challenge 1: a timed tour that lands at AF02 … AF10 in order and back at AF01.

#include "flight/VkAircraft.hpp"
#include "net/Message.hpp"
#include "net/Protocol.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "scenes/friendly/VkFriendlyArenaGamePlayController.hpp"
#include "scenes/friendly/VkStopwatchText.hpp"
#include "session/VkPlayerSettings.hpp"

#include <array>

namespace {

using PS = VkPlayerSettings;

// One leg of the tour: while the challenge is in state, a log line containing landing moves it to
// next and shows instruction. Landings at other airfields are ignored, so the order is fixed.
struct TourLeg {
    int state;
    const char* landing;
    int next;
    const char* instruction;
};

// State 6 is passed through within the AF06 landing itself, so the tour goes from 5 to 7.
constexpr std::array<TourLeg, 10> kTour{{
    {1, "LANDED AF02", 2, "LAND AT AF03"},
    {2, "LANDED AF03", 3, "LAND AT AF04"},
    {3, "LANDED AF04", 4, "LAND AT AF05"},
    {4, "LANDED AF05", 5, "LAND AT AF06"},
    {5, "LANDED AF06", 7, "LAND AT AF07"},
    {7, "LANDED AF07", 8, "LAND AT AF08"},
    {8, "LANDED AF08", 9, "LAND AT AF09"},
    {9, "LANDED AF09", 10, "LAND AT AF10"},
    {10, "LANDED AF10", 11, "LAND AT AF01"},
    {11, "LANDED AF01", 12, "CHALLANGE COMPLETED"},
}};

} // namespace

void VkFriendlyArenaGamePlayController::challengeFrame() {
    if (!challengeSelected()) return;
    if (ch_01_state == 0) {
        setInfo("LAND AT AF02");
        gamePlayInfoTextDelay.Begin();
        // State 0 lasts until the dialog is closed, so the flag keeps the briefing from being
        // opened again on each frame.
        if (!challengeTextShowing_) {
            challengeTextShowing_ = true;
            showDialog(CHALLENGE_TITLE, VkFlightSchoolTexts::ch_01_01, [this] { OnChallangeDialogClose(); });
        }
    } else if (ch_01_state == 12) {
        // The state moves on first, so the reward and the score are handed out once and not again
        // on the next frame.
        ch_01_state = 13;
        const auto sink = [this](const std::string& msg) { send(msg); };
        std::string reward;
        if (PS::challanges.find("1|") != std::string::npos) {
            PS::Funds += CHALLENGE_REPEAT_FUNDS;
            PS::storeFundsSetting(sink);
            reward = "You are rewarded 150 funds for the effort.\n";
        } else {
            PS::challanges += "1|";
            PS::storePlayerMiscSettings(sink);
            PS::Gold += CHALLENGE_GOLD;
            PS::storeGoldSetting(sink);
            reward = "You are rewarded 3 gold for the effort.\n";
        }
        // challengeLanded stopped the watch on reaching state 12, so the time ends at the AF01
        // landing. One reading feeds both the number and the text that are sent.
        const std::int64_t millis = challange1_stopwatch.elapsedMilliseconds();
        const std::string time = vkStopwatchText(millis);
        const VkAircraft* ac = sc().getPlayerVkAircraft();
        send(net::message(net::Command::PLAYER_RACE_SCORE_ADD_REQ,
                          {PS::PlayerId, PS::PlayerToken, "CHALLANGE1",
                           ac ? ac->aircraftName : PS::CurrentAircraft, std::to_string(millis), time}));
        challengeTextShowing_ = true;
        showDialog(CHALLENGE_TITLE,
                   "Congratulations challange 1 is completed.\n" + reward + "\nYour time: " + time,
                   [this] { OnChallangeDialogClose(); });
    }
}

void VkFriendlyArenaGamePlayController::OnChallangeDialogClose() {
    challengeTextShowing_ = false;
    if (ch_01_state == 0) {
        ch_01_state = 1;
        closeDialog();
        // The clock starts when the briefing is closed, so the time spent reading it does not
        // count.
        challange1_stopwatch.restart();
    } else if (ch_01_state == 13) {
        // No branch of challengeFrame and no leg of the tour matches state 14, so the challenge
        // rests there.
        ch_01_state = 14;
        closeDialog();
        challange1_stopwatch = VkStopwatch{};
    } else {
        closeDialog();
    }
}

// At state 5 a line with "LANDED AF06" sets state 7 and shows "LAND AT AF07", while one with
// "LANDED AF08" changes nothing. Returning after the first match keeps one line from advancing two
// legs.
void VkFriendlyArenaGamePlayController::challengeLanded(const std::string& line) {
    for (const TourLeg& leg : kTour) {
        if (leg.state != ch_01_state || line.find(leg.landing) == std::string::npos) continue;
        ch_01_state = leg.next;
        setInfo(leg.instruction);
        // Reset comes first so that the new instruction gets its full time even if the delay of
        // the last one is still running.
        gamePlayInfoTextDelay.Reset();
        gamePlayInfoTextDelay.Begin();
        if (ch_01_state == 12) challange1_stopwatch.stop();
        return;
    }
}
