/*
 * Checks when coroutine routines run relative to engine frames and to the state of the object
 * hosting them. A routine runs at once up to its first wait when it is started, and later ticks
 * resume it as its waits end. The routines write frame numbers to a log or raise a counter, so
 * each test can compare exact resume points after a known number of ticks. All ticks pass 0.02
 * seconds, which makes the expected frames easy to work out.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Recorder.hpp"
#include "engine/core/Time.hpp"

using namespace engine;
using enginetest::CallLog;
using enginetest::Recorder;

namespace {

Routine waits(CallLog& log) {
    log.push_back("begin " + std::to_string(Time::frameCount()));
    co_await nextFrame();
    log.push_back("next " + std::to_string(Time::frameCount()));
    co_await seconds(0.1f);
    log.push_back("after 0.1 s at frame " + std::to_string(Time::frameCount()));
    co_await seconds(0);
    log.push_back("zero wait " + std::to_string(Time::frameCount()));
}

// Never finishes by itself, so the counter shows how often the host let it run. The first
// increment happens inside startRoutine, before any tick.
Routine forever(int& counter) {
    for (;;) {
        ++counter;
        co_await nextFrame();
    }
}

struct Host : Component {};

} // namespace

TEST(Routines, NextFrameAndSecondsResumeInLaterFrames) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("R");
    auto& host = scene.createObject("Host").addComponent<Host>();
    // Moves to frame 1 first, so the log shows that the routine starts in the current frame.
    engine.tick(0.02f); // frame 1, time 0.02
    host.startRoutine(waits(log));
    EXPECT_EQ(log, (CallLog{"begin 1"})); // runs at once up to the first wait
    for (int i = 0; i < 8; ++i) engine.tick(0.02f);
    // next in frame 2 (time 0.04); 0.1 s later is time 0.14: frame 7; a zero wait still takes a frame.
    EXPECT_EQ(log, (CallLog{"begin 1", "next 2", "after 0.1 s at frame 7", "zero wait 8"}));
    EXPECT_EQ(host.runningRoutines(), 0);
}

TEST(Routines, EndWithTheirObjectAndPauseWhileInactive) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("R");
    GameObject& g = scene.createObject("Host");
    auto& host = g.addComponent<Host>();
    int counter = 0;
    host.startRoutine(forever(counter));
    EXPECT_EQ(counter, 1);
    engine.tick(0.02f);
    EXPECT_EQ(counter, 2);
    g.setActive(false);
    engine.tick(0.02f);
    engine.tick(0.02f);
    // Two ticks pass while the object is inactive and nothing is added; the routine is paused, not
    // ended, and carries on after reactivation.
    EXPECT_EQ(counter, 2);
    g.setActive(true);
    engine.tick(0.02f);
    EXPECT_EQ(counter, 3);
    host.stopAllRoutines();
    engine.tick(0.02f);
    EXPECT_EQ(counter, 3);
    host.startRoutine(forever(counter));
    scene.destroy(g);
    engine.tick(0.02f); // resumed once more in its last frame, then gone with the object
    engine.tick(0.02f);
    // Starting again raises the counter from 3 to 4, and the tick after destroy raises it to 5.
    // The second tick adds nothing.
    EXPECT_EQ(counter, 5);
}

TEST(Routines, TimedWaitFollowsGameTimeScale) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("R");
    auto& host = scene.createObject("Host").addComponent<Host>();
    bool done = false;
    // The flag is a parameter and not a capture: parameters are kept in the coroutine frame,
    // whereas captures live in the lambda object and are gone once it is destroyed.
    auto wait = [](bool& flag) -> Routine {
        co_await seconds(1.0f);
        flag = true;
    };
    host.startRoutine(wait(done));
    Time::setTimeScale(0.5f);
    for (int i = 0; i < 60; ++i) engine.tick(0.02f); // 1.2 s real, 0.6 s game
    EXPECT_FALSE(done);
    // Brings the total to 101 ticks of 0.01 s game time, or 1.01 s, one tick beyond the wait so
    // that rounding cannot decide the result.
    for (int i = 0; i < 41; ++i) engine.tick(0.02f);
    EXPECT_TRUE(done);
}

namespace {
Routine inner(CallLog& log) {
    log.push_back("inner begin " + std::to_string(Time::frameCount()));
    co_await nextFrame();
    co_await nextFrame();
    log.push_back("inner end " + std::to_string(Time::frameCount()));
}

// The co_return makes this a coroutine although it never waits, covering a child that is finished
// by the time its parent awaits it.
Routine instant(CallLog& log) {
    log.push_back("instant");
    co_return;
}

Routine outer(CallLog& log) {
    co_await inner(log);
    log.push_back("outer after inner " + std::to_string(Time::frameCount()));
    co_await instant(log);
    log.push_back("outer after instant " + std::to_string(Time::frameCount()));
    co_await nextFrame();
    log.push_back("outer end " + std::to_string(Time::frameCount()));
}
} // namespace

TEST(Routines, NestedRoutineRunsAtOnceAndTheParentWaitsForIt) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("R");
    auto& host = scene.createObject("Host").addComponent<Host>();
    host.startRoutine(outer(log));
    EXPECT_EQ(log, (CallLog{"inner begin 0"}));
    for (int i = 0; i < 4; ++i) engine.tick(0.02f);
    // The child waits twice and ends in frame 2. The parent goes on within that same frame, runs
    // the instant child without losing a frame, and only its own nextFrame moves it to frame 3.
    EXPECT_EQ(log, (CallLog{"inner begin 0", "inner end 2", "outer after inner 2", "instant",
                            "outer after instant 2", "outer end 3"}));
    EXPECT_EQ(host.runningRoutines(), 0);
}

TEST(Routines, ARoutineStartedAfterTheOthersEndedStillResumes) {
    const struct {
        const char* what;
        bool hiddenWhileStarted;
    } cases[] = {{"started on a shown object", false}, {"started on a hidden object", true}};
    for (const auto& c : cases) {
        // Declared before the engine so that it is destroyed after it, because the Recorder keeps
        // a pointer to this log.
        CallLog log;
        Engine engine;
        Scene& scene = engine.loadEmptyScene("R");
        GameObject& g = scene.createObject("Host");
        auto& host = g.addComponent<Host>();
        host.startRoutine(waits(log));
        // The routine is done by frame 7, so 12 ticks leave the host with none running before the
        // next one is started.
        for (int i = 0; i < 12; ++i) engine.tick(0.02f);
        ASSERT_EQ(host.runningRoutines(), 0) << c.what;

        int counter = 0;
        if (c.hiddenWhileStarted) g.setActive(false);
        auto& starter = scene.createObject("Starter").addComponent<Recorder>(log, "S");
        starter.onUpdate = [&](Recorder&) {
            // Runs in the middle of a tick, from another object's update. The new routine raises
            // the counter to 1 at once, so the condition starts it only one time.
            if (counter == 0) host.startRoutine(forever(counter));
        };
        engine.tick(0.02f);
        // The first step runs even on a hidden host, and the routine is not resumed again in the
        // tick that started it.
        EXPECT_EQ(counter, 1) << c.what;
        engine.tick(0.02f);
        // The hidden host holds its routine at 1 while the shown one reaches 2. Once both are
        // active, each gains one more in the next tick.
        EXPECT_EQ(counter, c.hiddenWhileStarted ? 1 : 2) << c.what;
        g.setActive(true);
        engine.tick(0.02f);
        EXPECT_EQ(counter, c.hiddenWhileStarted ? 2 : 3) << c.what;
    }
}
