#pragma once

#include "engine/core/Component.hpp"

#include <cstdint>
#include <string>

/// Elapsed wall-clock milliseconds between start and stop.
struct VkStopwatch {
    bool running = false;
    std::int64_t startMillis = 0;
    std::int64_t stoppedElapsed = 0;
    void restart();
    void stop();
    std::int64_t elapsedMilliseconds() const;
};

/// The air race: six gates flown in order ("RaceGateStart", "RaceGate1" ... "RaceGate5") for three
/// laps. Logs "RACE STARTED" at the start and "RACE FINISHED" at the end of the third lap (and of
/// every later one until the lap is reset to 0).
class VkRaceController : public engine::Component {
public:
    static constexpr const char* GATES[] = {"RaceGateStart", "RaceGate1", "RaceGate2",
                                            "RaceGate3",     "RaceGate4", "RaceGate5"};
    /// 0 before the start, 1 during the first lap, 4 after the finish.
    int currentLap = 0;
    /// The last gate passed in order.
    std::string currentGate;
    VkStopwatch stopwatch;

    /// A gate reports that something flew through it.
    void GatePassed(const std::string& gateName);
};

/// A race gate's trigger: the local player's aircraft entering it reports the gate's name to the
/// course; nothing else that enters (another player's proxy, a drone, a bullet) counts.
class VkRaceGateController : public engine::Component {
public:
    std::string vkName = "Default Gate";
    VkRaceController* vkRaceController = nullptr;
    void onTriggerEnter(engine::Collider& other) override;

    /// Whether the collider moves with the scene's own player aircraft.
    static bool isLocalPlayer(engine::Collider& other);
};
