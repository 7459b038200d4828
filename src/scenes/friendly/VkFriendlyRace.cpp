// The AF04 air race: the lap and the running time while the course's stopwatch runs, the result and
// its submission after the third lap, and the course made ready again 8 s later.

#include "engine/ui/UiText.hpp"
#include "flight/VkAircraft.hpp"
#include "net/Message.hpp"
#include "net/Protocol.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "scenes/friendly/VkFriendlyArenaGamePlayController.hpp"
#include "scenes/friendly/VkStopwatchText.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

namespace {
using PS = VkPlayerSettings;
} // namespace

void VkFriendlyArenaGamePlayController::raceFrame() {
    VkRaceController* race = vkRaceController;
    if (!race) return;
    // With currentLap at 2 the text starts with "Lap 2/3", followed by the running time.
    if (race->stopwatch.running)
        setInfo("Lap " + std::to_string(race->currentLap) + "/" + std::to_string(RACE_LAPS) + " " +
                vkStopwatchText(race->stopwatch.elapsedMilliseconds()));
    // A currentLap of 4 means the third lap is done. The OFF test limits this to one submission:
    // Begin below takes the delay out of OFF while the lap stays above 3.
    if (race->currentLap > RACE_LAPS && raceInfoTextDelay.GetState() == VkDelay::STATE::OFF) {
        // Read once, so the shown, submitted and announced times agree.
        const std::int64_t millis = race->stopwatch.elapsedMilliseconds();
        const std::string time = vkStopwatchText(millis);
        setInfo("");
        setInfoRows("Finished on " + time + "\n" + VkSessionState::race_score);
        const VkAircraft* ac = sc().getPlayerVkAircraft();
        // CurrentAircraft stands in when there is no player aircraft to ask for its name.
        const std::string aircraft = ac ? ac->aircraftName : PS::CurrentAircraft;
        send(net::message(net::Command::PLAYER_RACE_SCORE_ADD_REQ,
                          {PS::PlayerId, PS::PlayerToken, "RACE1", aircraft, std::to_string(millis), time}));
        send(net::message(net::Command::PL_MSGA_REQ, {PS::PlayerId, PS::PlayerName,
                                                      "Finished race on " + time + " in " + aircraft, ""}));
        raceInfoTextDelay.Begin();
    }
    if (raceInfoTextDelay.GetState() == VkDelay::STATE::DONE) {
        raceInfoTextDelay.Reset();
        setInfo("");
        setInfoRows("");
        // This must go with the Reset above: with the delay OFF and the lap still above 3, the
        // next frame would submit the same result again.
        race->currentLap = 0;
    }
}
