/*
 * Tracks progress around a gate course as a small state machine driven by trigger events. A gate's
 * trigger filters out everything but the local player's aircraft and passes its name to
 * GatePassed, which advances only when that name is the next one expected. The stopwatch starts
 * with the first lap and stops with the third.
 */
#include "world/VkRaceController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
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
    // Laps flown after the finish call stop again; this return keeps the time of the first three.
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
    // Only the start gate begins a race; while currentGate is still empty, other gates match
    // nothing below.
    if (gateName == GATES[0] && currentLap == 0) {
        currentGate = gateName;
        currentLap = 1;
        stopwatch.restart();
        raceClearLog(scene());
        raceLog(scene(), "RACE STARTED");
        return;
    }
    // A skipped or repeated gate leaves the state unchanged: after RaceGate2, RaceGate4 is ignored
    // until RaceGate3 has been passed. The bound i + 1 keeps the lookahead inside the array; the
    // step from the last gate back to the first is handled below.
    for (std::size_t i = 0; i + 1 < std::size(GATES); ++i) {
        if (currentGate == GATES[i] && gateName == GATES[i + 1]) {
            currentGate = gateName;
            return;
        }
    }
    if (currentGate == GATES[5] && gateName == GATES[0]) {
        currentGate = GATES[0];
        // The start gate closes one lap and opens the next. At the end of the third, completed is
        // 3 and currentLap becomes 4.
        const int completed = currentLap;
        currentLap += 1;
        if (completed >= 3) {
            raceLog(scene(), "RACE FINISHED");
            stopwatch.stop();
        }
    }
}

bool VkRaceGateController::isLocalPlayer(engine::Collider& other) {
    const VkAircraft* player = VkFlightContext::of(other.scene()).player();
    if (!player || player->proxy) return false;
    // A collider may sit on a child object, so the body it is attached to names the owner; without
    // a body the collider's own object is compared.
    const engine::RigidBody* body = other.attachedRigidbody();
    const engine::GameObject& owner = body ? body->gameObject() : other.gameObject();
    return &owner == &player->gameObject();
}

void VkRaceGateController::onTriggerEnter(engine::Collider& other) {
    // Only the local player races: other players' proxies, drones and bullets fly through freely.
    if (vkRaceController && isLocalPlayer(other)) vkRaceController->GatePassed(vkName);
}
