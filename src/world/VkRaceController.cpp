#include "world/VkRaceController.hpp"

#include "engine/core/Time.hpp"
#include "flight/VkFlightContext.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkWorldScene.hpp"

#include <iterator>

void VkStopwatch::restart() {
    running = true;
    startMillis = engine::Time::wallMillis();
    stoppedElapsed = 0;
}

void VkStopwatch::stop() {
    if (!running) return;
    stoppedElapsed = engine::Time::wallMillis() - startMillis;
    running = false;
}

std::int64_t VkStopwatch::elapsedMilliseconds() const {
    return running ? engine::Time::wallMillis() - startMillis : stoppedElapsed;
}

namespace {
// The flight scene's log: the scene's when its flight set one, else the running flight scene (its
// log takes the session's queued lines every frame).
void raceLog(engine::Scene& scene, const std::string& text) {
    if (VkFlightContext::of(scene).log)
        VkWorldScene::log(scene, text);
    else
        VkSessionState::log.push_back(text);
}

void raceClearLog(engine::Scene& scene) {
    if (VkFlightContext::of(scene).clearLog)
        VkWorldScene::clearLog(scene);
    else
        VkSessionState::log.clear();
}
} // namespace

void VkRaceController::GatePassed(const std::string& gateName) {
    if (gateName == GATES[0] && currentLap == 0) {
        currentGate = gateName;
        currentLap = 1;
        stopwatch.restart();
        raceClearLog(scene());
        raceLog(scene(), "RACE STARTED");
        return;
    }
    for (std::size_t i = 0; i + 1 < std::size(GATES); ++i) {
        if (currentGate == GATES[i] && gateName == GATES[i + 1]) {
            currentGate = gateName;
            return;
        }
    }
    if (currentGate == GATES[5] && gateName == GATES[0]) {
        currentGate = GATES[0];
        const int completed = currentLap;
        currentLap += 1;
        if (completed >= 3) {
            raceLog(scene(), "RACE FINISHED");
            stopwatch.stop();
        }
    }
}

void VkRaceGateController::onTriggerEnter(engine::Collider&) {
    if (vkRaceController) vkRaceController->GatePassed(vkName);
}
