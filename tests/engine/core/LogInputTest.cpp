/*
 * Checks logging and input through their public calls. The log tests attach a LogCapture, emit
 * lines at several levels and compare what the capture received with what reached stdout. The
 * input tests feed key, mouse, axis and text events into the static Input state, then call
 * Engine::tick to end the frame and see which parts survive. A loaded empty scene gives the engine
 * something to tick, and the order of event, query and tick is what each expectation depends on.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include <thread>

#include "engine/core/Engine.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"

using namespace engine;

TEST(Log, CaptureSeesLinesFromAllThreadsWhileItLives) {
    debugLog("before capture");
    LogCapture capture;
    debugLog("hello");
    debugWarning("careful");
    // Four threads write 100 lines each, so 400 matching lines must arrive. Only the total is
    // checked, because the order between threads is not fixed.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) debugLog("thread " + std::to_string(t));
        });
    // The joins must come before the count, otherwise lines could still be on their way when it is
    // read.
    for (auto& th : threads) th.join();
    EXPECT_FALSE(capture.contains("before capture"));
    EXPECT_TRUE(capture.contains("hello"));
    EXPECT_EQ(capture.warnings(), (std::vector<std::string>{"careful"}));
    EXPECT_EQ(capture.count("thread "), 400);
    {
        // Captures nest: the inner one holds just the single line logged during its life, while
        // the outer one receives that same line too.
        LogCapture inner;
        debugError("bad");
        EXPECT_EQ(inner.lines().size(), 1u);
    }
    EXPECT_TRUE(capture.contains("bad"));
}

TEST(Log, DebugLinesReachListenersButStdoutOnlyAtDebugLevel) {
    struct Case {
        const char* level;
        bool traceShown, debugShown, infoShown;
    };
    // Each row is a stdout threshold and the lines that pass it. At "info", for example, the plain
    // line is printed while the debug and trace lines are held back.
    for (const Case& k : {Case{"trace", true, true, true}, Case{"debug", false, true, true},
                          Case{"info", false, false, true}, Case{"warning", false, false, false}}) {
        SCOPED_TRACE(k.level);
        ASSERT_TRUE(logLevelFromName(k.level).has_value());
        setLogToStdout(true);
        setStdoutLevel(*logLevelFromName(k.level));
        LogCapture capture;
        // Stdout is redirected only around the three log calls, so the text searched below comes
        // from this row alone.
        testing::internal::CaptureStdout();
        debugLog(LogLevel::Debug, "chatty line");
        traceLog("every frame line");
        debugLog("plain line");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("every frame line") != std::string::npos, k.traceShown);
        EXPECT_EQ(out.find("chatty line") != std::string::npos, k.debugShown);
        EXPECT_EQ(out.find("plain line") != std::string::npos, k.infoShown);
        EXPECT_TRUE(capture.contains("chatty line"));
        EXPECT_TRUE(capture.contains("every frame line"));
        EXPECT_TRUE(capture.warnings().empty());
    }
    EXPECT_FALSE(logLevelFromName("loud").has_value());
    // The stdout level outlives the test, so it is put back for the tests that run afterwards.
    setStdoutLevel(LogLevel::Info);
}

TEST(InputState, KeysHaveFrameEdgesAndNamesIgnoreCase) {
    Engine engine;
    engine.loadEmptyScene("Input");
    Input::pressKey("Space");
    EXPECT_TRUE(Input::getKeyDown("space"));
    EXPECT_TRUE(Input::getKey("SPACE"));
    // A tick clears the down edge but keeps the key held, which is why getKeyDown turns false
    // while getKey stays true.
    engine.tick(0.02f);
    EXPECT_FALSE(Input::getKeyDown("Space"));
    EXPECT_TRUE(Input::getKey("Space"));
    Input::releaseKey("Space");
    EXPECT_TRUE(Input::getKeyUp("Space"));
    EXPECT_FALSE(Input::getKey("Space"));
    engine.tick(0.02f);
    EXPECT_FALSE(Input::getKeyUp("Space"));

    // A tap is held for exactly one frame.
    Input::tapKey("Left Shift");
    EXPECT_TRUE(Input::getKeyDown("left shift"));
    engine.tick(0.02f);
    // The tick performs the release of a tap itself, so the up edge shows in the following frame
    // without any releaseKey call.
    EXPECT_FALSE(Input::getKey("Left Shift"));
    EXPECT_TRUE(Input::getKeyUp("Left Shift"));
    engine.tick(0.02f);
    EXPECT_FALSE(Input::getKeyUp("Left Shift"));

    // Names of any length, in any case.
    const std::string longName = "Some Controller Button With A Long Name 12";
    std::string shouted = longName;
    // The cast to unsigned char is needed because std::toupper has undefined behaviour for
    // negative char values.
    for (char& ch : shouted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    Input::pressKey(longName);
    EXPECT_TRUE(Input::getKeyDown(shouted));
    // The first 31 characters of the 42-character name must not match, so names are compared in
    // full and not cut to a fixed length.
    EXPECT_FALSE(Input::getKeyDown(shouted.substr(0, 31)));
    EXPECT_FALSE(Input::getKeyDown("Space"));
}

TEST(InputState, AxesAreClampedAndTypedLinesLastOneFrame) {
    Engine engine;
    engine.loadEmptyScene("Input");
    Input::setAxis(0, -0.5f);
    Input::setAxis(3, 4.0f);
    // An index outside the supported axes is ignored on write and reads as 0, whereas an excessive
    // value on a valid axis is clamped, 4 becoming 1.
    Input::setAxis(99, 1.0f);
    EXPECT_FLOAT_EQ(Input::axis(0), -0.5f);
    EXPECT_FLOAT_EQ(Input::axis(3), 1.0f);
    EXPECT_FLOAT_EQ(Input::axis(99), 0.0f);

    Input::submitLine(".CT 12");
    Input::submitLine("hello");
    EXPECT_EQ(Input::typedLines().size(), 2u);
    engine.tick(0.02f); // visible during this frame, gone after it
    EXPECT_TRUE(Input::typedLines().empty());

    Input::submitLine("first");
    Input::submitLine("second");
    // Taking a line removes the oldest one and leaves the rest queued; with nothing queued the
    // result is nullopt.
    EXPECT_EQ(Input::takeTypedLine(), "first");
    EXPECT_EQ(Input::typedLines(), (std::vector<std::string>{"second"}));
    engine.tick(0.02f);
    EXPECT_EQ(Input::takeTypedLine(), std::nullopt);
    EXPECT_FLOAT_EQ(Input::axis(0), -0.5f); // axes hold their value across frames
}

TEST(InputState, MouseButtonsHaveEdges) {
    Engine engine;
    engine.loadEmptyScene("Input");
    Input::setMouseButton(0, true);
    Input::setMousePosition({10, 20});
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    engine.tick(0.02f);
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(10, 20));
    Input::setMouseButton(0, false);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_FALSE(Input::getMouseButton(7));
}
