#pragma once

#include <cstdint>

namespace engine {

/// Frame timing for the running game, advanced by Engine::tick. Game code reads time only from
/// here; nothing in the game reads the system clock directly.
class Time {
public:
    /// Seconds of game time covered by this frame (scaled by timeScale, capped at
    /// maximumDeltaTime). Inside a fixed step it is fixedDeltaTime.
    static float deltaTime();
    /// Frame time before scaling.
    static float unscaledDeltaTime();
    /// Exponentially smoothed frame time (each frame moves 20% toward the new delta).
    static float smoothDeltaTime();
    /// Length of one physics step in seconds; 0.02 by default.
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    /// Longest frame time the game sees in one frame (seconds); longer frames are clipped.
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float seconds);
    /// Multiplier of game time (0 pauses the fixed steps and timed waits).
    static float timeScale();
    static void setTimeScale(float scale);

    /// Game time in seconds at the start of this frame; inside a fixed step, the time of that step.
    static float time();
    static double timeAsDouble();
    /// Unscaled seconds since the engine started.
    static float realtimeSinceStartup();
    /// Number of the current frame: 1 during the first tick, 0 before it.
    static std::int64_t frameCount();
    /// True while the fixed steps (fixedUpdate, physics, contacts) run.
    static bool inFixedStep();

    /// Wall-clock milliseconds for game-logic timers. On the real clock this is the system time in
    /// ms since 1970; on the virtual clock (headless runs and tests) it starts at a chosen value
    /// and advances with the simulated unscaled frame time, so an accelerated run behaves
    /// exactly like a real-time one.
    static std::int64_t wallMillis();
    /// Switches to the virtual clock, starting at `startMillis`.
    static void useVirtualClock(std::int64_t startMillis);
    /// Switches to the system clock.
    static void useRealClock();
    static bool virtualClock();

    /// Back to the start state: frame 0, time 0, default fixed step, scale 1, virtual clock at 0.
    static void reset();

    /// Advances to a new frame of `realDt` seconds (Engine only).
    static void beginFrame(float realDt);
    /// Enters/leaves one fixed step (Engine only).
    static void beginFixedStep();
    static void endFixedStep();
};

} // namespace engine
