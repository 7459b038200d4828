/*
 * Checks the engine's clocks by ticking with chosen frame times and reading the static Time
 * values. Game time, wall time, the smoothed delta and the clipped delta all come from the same
 * ticks but react differently to scale, long frames and bad input.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Engine.hpp"
#include "engine/core/Time.hpp"

using namespace engine;

TEST(Time, VirtualClockAdvancesWithSimulatedTime) {
    Engine engine;
    Time::useVirtualClock(1'000'000);
    EXPECT_EQ(Time::wallMillis(), 1'000'000);
    // 500 ticks of 0.02 s make 10 s, or 10,000 ms on top of the starting 1,000,000.
    for (int i = 0; i < 500; ++i) engine.tick(0.02f);
    EXPECT_EQ(Time::wallMillis(), 1'010'000); // 10 s simulated, however fast it ran
    EXPECT_EQ(Time::frameCount(), 500);
    EXPECT_NEAR(Time::time(), 10.0f, 1e-3f);
    // Time scale slows game time but not the wall clock.
    Time::setTimeScale(0.5f);
    // One more second passes on the wall clock, but half scale adds just 0.5 s of game time.
    for (int i = 0; i < 50; ++i) engine.tick(0.02f);
    EXPECT_EQ(Time::wallMillis(), 1'011'000);
    EXPECT_NEAR(Time::time(), 10.5f, 1e-3f);
}

TEST(Time, RealClockIsTheSystemClock) {
    Engine engine;
    Time::useRealClock();
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    EXPECT_FALSE(Time::virtualClock());
    EXPECT_NEAR(static_cast<double>(Time::wallMillis()), static_cast<double>(now), 60'000.0);
}

TEST(Time, SmoothDeltaFollowsTheFrameTimeGradually) {
    Engine engine;
    engine.tick(0.02f);
    EXPECT_FLOAT_EQ(Time::smoothDeltaTime(), 0.02f);
    engine.tick(0.12f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.12f);
    EXPECT_NEAR(Time::smoothDeltaTime(), 0.04f, 1e-6f); // 20% of the way
    // If each tick closes a fifth of the gap, 60 ticks shrink 0.08 to about 1e-7, well inside the
    // tolerance.
    for (int i = 0; i < 60; ++i) engine.tick(0.12f);
    EXPECT_NEAR(Time::smoothDeltaTime(), 0.12f, 1e-4f);
}

TEST(Time, LongFramesAreClippedAndBadValuesIgnored) {
    Engine engine;
    engine.tick(5.0f);
    EXPECT_NEAR(Time::deltaTime(), Time::maximumDeltaTime(), 1e-6f);
    // Clipping applies to deltaTime; the unscaled value keeps the full 5 s.
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 5.0f);
    // A negative or NaN frame time counts as a frame of zero length.
    engine.tick(-1.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    engine.tick(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}
