/*
 * Checks timed scripts from text to effect: the parser, the loader that reads a file, and the
 * player that carries actions out on a scene and on Input. Parsing turns each "time verb
 * arguments" line into actions sorted by time, or reports one error with the source name and line
 * number. Playback is driven by hand: a loop advances its own clock, calls applyUpTo, looks at the
 * result and, where input matters, ticks the engine last. Input has to be read before that tick,
 * because a key press or typed line is visible for a single frame.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Script.hpp"

using namespace engine;

namespace {

// Registers itself as the scene's controller on awake, so OnMessage actions can reach it without a
// tick, and keeps each message in order of arrival.
struct Controller : Component, MessageTarget {
    std::vector<std::string> got;
    void awake() override { scene().setController(this); }
    void OnMessage(const std::string& msg) override { got.push_back(msg); }
};

// A parse error is reported as a test failure with its message but does not stop the caller, which
// still gets the script as parse left it.
Script parseOk(std::string_view text) {
    Script s;
    std::string error;
    EXPECT_TRUE(Script::parse(text, "test.script", s, error)) << error;
    return s;
}

} // namespace

TEST(ScriptParse, EveryVerbWithCommentsAndBlankLines) {
    // The text mixes spaces, a tab and a CRLF ending. The '#' after blanks starts a comment, while
    // the one joined to "12" stays part of the typed text.
    Script s = parseOk("# a whole-line comment\n"
                       "\n"
                       "2.5 OnMessage practise_easy   # a UI message\n"
                       "3   key left shift\n"
                       "4\ttype .CT 12#not a comment\n"
                       "5   axis 0 -0.5\n"
                       "9   screenshot shot.png\r\n"
                       "1   OnMessage first\n");
    ASSERT_EQ(s.actions.size(), 6u);
    // Sorted by time; file lines kept.
    EXPECT_EQ(s.actions[0].text, "first");
    EXPECT_EQ(s.actions[0].line, 8);
    EXPECT_EQ(s.actions[1].verb, ScriptAction::Verb::OnMessage);
    EXPECT_DOUBLE_EQ(s.actions[1].time, 2.5);
    EXPECT_EQ(s.actions[1].text, "practise_easy");
    EXPECT_EQ(s.actions[2].verb, ScriptAction::Verb::Key);
    EXPECT_EQ(s.actions[2].text, "left shift");
    EXPECT_EQ(s.actions[3].verb, ScriptAction::Verb::Type);
    EXPECT_EQ(s.actions[3].text, ".CT 12#not a comment");
    EXPECT_EQ(s.actions[4].verb, ScriptAction::Verb::Axis);
    EXPECT_EQ(s.actions[4].axis, 0);
    EXPECT_FLOAT_EQ(s.actions[4].value, -0.5f);
    EXPECT_EQ(s.actions[5].verb, ScriptAction::Verb::Screenshot);
    // The carriage return before the line feed must not end up in the file name.
    EXPECT_EQ(s.actions[5].text, "shot.png");
}

TEST(ScriptParse, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 key a\n2 jump now\n", "test.script:2: unknown verb 'jump'"},
        {"x key a\n", "test.script:1: bad time 'x'"},
        {"-1 key a\n", "test.script:1: bad time '-1'"},
        {"1,5 key a\n", "test.script:1: bad time '1,5'"},
        {"inf key a\n", "test.script:1: bad time 'inf'"},
        {"nan key a\n", "test.script:1: bad time 'nan'"},
        {"1e400 key a\n", "test.script:1: bad time '1e400'"},
        {"\n\n3\n", "test.script:3: missing action after the time"},
        {"1 key\n", "test.script:1: key needs an argument"},
        {"1 axis 4 0.5\n1 axis 9 0.5\n", "test.script:2: axis index must be 0..7"},
        {"1 axis 0 1.5\n", "test.script:1: axis value must be a number in -1..1"},
        {"1 axis 0\n", "test.script:1: axis value must be a number in -1..1"},
        {"1 onmessage x\n", "test.script:1: unknown verb 'onmessage'"},
        {"1 hold Up\n", "test.script:1: hold needs a key name and a duration"},
        {"1 hold Up long\n", "test.script:1: hold duration must be a number of seconds"},
        {"1 hold Up -2\n", "test.script:1: hold duration must be a number of seconds"},
    };
    for (auto& c : cases) {
        Script s;
        std::string error;
        EXPECT_FALSE(Script::parse(c.text, "test.script", s, error)) << c.text;
        EXPECT_EQ(error, c.error);
        // An error leaves no actions at all, even when an earlier line was valid, as with "1 key
        // a" before the unknown verb.
        EXPECT_TRUE(s.actions.empty());
    }
    Script s;
    std::string error;
    EXPECT_FALSE(Script::load("/nonexistent/velkor.script", s, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(ScriptLoad, OnlyRegularFilesOfBoundedSizeAreRead) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velkor-script-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto big = dir / "big.script";
    {
        // The stream is closed at the end of this block, so the whole file is written before it is
        // loaded.
        std::ofstream out(big, std::ios::binary);
        const std::string line = "1 key a\n";
        // Writes until the size has passed the limit: the last pass begins with n at or below it
        // and adds 8 bytes. With a limit of 16, passes at 0, 8 and 16 would give 24 bytes.
        for (std::size_t n = 0; n <= Script::kMaxFileBytes; n += line.size()) out << line;
    }
    const auto good = dir / "good.script";
    std::ofstream(good) << "1 key a\n";
    // A device that never ends and a directory must be refused for what they are, before any
    // attempt to read them to the end.
    struct Case {
        std::string path;
        const char* error; // "" when it loads
    } cases[] = {
        {"/dev/zero", "not a script file"},
        {dir.string(), "not a script file"},
        {big.string(), "at most"},
        {good.string(), ""},
    };
    for (const Case& c : cases) {
        Script s;
        std::string error;
        EXPECT_EQ(Script::load(c.path, s, error), std::string(c.error).empty()) << c.path;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
    }
    std::filesystem::remove_all(dir);
}

TEST(ScriptPlay, ActionsReachControllerAndInputAtTheirTime) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Script");
    auto& controller = scene.createObject("Controller").addComponent<Controller>();
    ScriptPlayer player(
        parseOk("0.1 OnMessage go\n0.1 key Space\n0.2 type hello\n0.2 axis 2 0.25\n0.3 screenshot a.png\n"));
    std::vector<std::string> shots;
    bool sawSpace = false;
    bool sawLine = false;
    double t = 0.0;
    // Twenty frames of 0.02 s reach 0.4 s, past the last action at 0.3 s. The actions at 0.1 s
    // fall in the fifth frame and those at 0.2 s in the tenth.
    for (int frame = 0; frame < 20; ++frame) {
        t += 0.02;
        player.applyUpTo(t, engine.currentScene(), [&](const std::string& f) { shots.push_back(f); });
        // The script says "Space" and the query "space": key names match regardless of case.
        if (Input::getKeyDown("space")) {
            EXPECT_NEAR(t, 0.1, 1e-9);
            sawSpace = true;
        }
        if (!Input::typedLines().empty()) {
            EXPECT_NEAR(t, 0.2, 1e-9);
            sawLine = true;
        }
        engine.tick(0.02f);
    }
    EXPECT_TRUE(sawSpace);
    EXPECT_TRUE(sawLine);
    EXPECT_EQ(controller.got, (std::vector<std::string>{"go"}));
    // Unlike a key press, an axis value stays: it was set at 0.2 s and is still there after the
    // loop.
    EXPECT_FLOAT_EQ(Input::axis(2), 0.25f);
    EXPECT_EQ(shots, (std::vector<std::string>{"a.png"}));
    EXPECT_TRUE(player.finished());
}

TEST(ScriptPlay, HoldKeepsAKeyDownForItsDuration) {
    // Input is static, so keys left over from another test are cleared before held keys are
    // sampled.
    Input::reset();
    Engine engine;
    engine.loadEmptyScene("Script");
    Script s = parseOk("0.1 hold Left Shift 0.2\n0.15 hold Up 0.1\n");
    // Each hold becomes two actions, a press and a release, so two lines give four. The last word
    // is the duration and all before it is the key name, which may contain spaces.
    ASSERT_EQ(s.actions.size(), 4u);
    EXPECT_EQ(s.actions[0].text, "Left Shift");
    ScriptPlayer player(s);
    double t = 0.0;
    std::vector<double> shiftHeld, upHeld;
    for (int frame = 0; frame < 30; ++frame) {
        t += 0.01;
        player.applyUpTo(t, engine.currentScene(), nullptr);
        if (Input::getKey("left shift")) shiftHeld.push_back(t);
        if (Input::getKey("up")) upHeld.push_back(t);
        engine.tick(0.01f);
    }
    ASSERT_FALSE(shiftHeld.empty());
    EXPECT_NEAR(shiftHeld.front(), 0.1, 1e-6);
    // The release is due at 0.1 + 0.2 = 0.3 s and is applied before the sample, so 0.29 s is the
    // last frame with the key down. For "up" it is due at 0.25 s, which leaves 0.24 s.
    EXPECT_NEAR(shiftHeld.back(), 0.29, 1e-6);
    ASSERT_FALSE(upHeld.empty());
    EXPECT_NEAR(upHeld.front(), 0.15, 1e-6);
    EXPECT_NEAR(upHeld.back(), 0.24, 1e-6);
    EXPECT_TRUE(player.finished());
}

TEST(ScriptPlay, WithoutControllerOrWindowItLogsInsteadOfFailing) {
    Engine engine;
    engine.loadEmptyScene("Empty");
    LogCapture capture;
    ScriptPlayer player(parseOk("0 OnMessage hi\n0 screenshot s.png\n"));
    // The time limit is inclusive: actions at 0 are applied by a call with 0.0. The missing
    // controller and the null screenshot handler each lead to a log line naming the script line.
    player.applyUpTo(0.0, engine.currentScene(), nullptr);
    EXPECT_TRUE(capture.contains("script line 1: no scene controller for OnMessage hi"));
    EXPECT_TRUE(capture.contains("script line 2: screenshot s.png skipped (no window)"));
}

TEST(ScriptParse, FillTapAndWait) {
    Script s = parseOk("1 fill NameField  pilot one  # a comment\n"
                       "1 fill EmptyField\n"
                       "2 tap LoginButton\n"
                       "3 wait LoadNextScene\n");
    ASSERT_EQ(s.actions.size(), 4u);
    EXPECT_EQ(s.actions[0].verb, ScriptAction::Verb::Fill);
    EXPECT_EQ(s.actions[0].text, "NameField");
    // The first word names the field and the rest is the argument, with its inner space kept and
    // outer blanks and comment cut.
    EXPECT_EQ(s.actions[0].argument, "pilot one");
    // A fill with a name but no text is valid; a fill without a name is refused below.
    EXPECT_EQ(s.actions[1].argument, "");
    EXPECT_EQ(s.actions[2].verb, ScriptAction::Verb::Tap);
    EXPECT_EQ(s.actions[2].text, "LoginButton");
    EXPECT_EQ(s.actions[3].verb, ScriptAction::Verb::Wait);
    EXPECT_EQ(s.actions[3].text, "LoadNextScene");
    Script bad;
    std::string error;
    EXPECT_FALSE(Script::parse("1 tap\n", "t", bad, error));
    EXPECT_FALSE(Script::parse("1 fill\n", "t", bad, error));
    EXPECT_FALSE(Script::parse("1 wait\n", "t", bad, error));
}

TEST(ScriptPlay, WaitHoldsLaterActionsUntilTheLineAppearsAndShiftsThem) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Script");
    auto& controller = scene.createObject("Controller").addComponent<Controller>();
    // The line logged before the previous action does not count: only one logged after it.
    debugLog("answer arrived");
    ScriptPlayer player(parseOk("0.1 OnMessage ask\n0.2 wait answer arrived\n0.3 OnMessage next\n"));
    std::vector<std::pair<double, std::string>> seen;
    double t = 0.0;
    for (int frame = 0; frame < 100; ++frame) {
        t += 0.02;
        // Comparing the count before and after the call tells in which frame a message arrived.
        const std::size_t before = controller.got.size();
        player.applyUpTo(t, &scene, nullptr);
        if (controller.got.size() > before) seen.emplace_back(t, controller.got.back());
        // Frame 49 is at t = 1.00 s and the line is logged after applyUpTo, so the player first
        // sees it at 1.02 s. The awaited text is found inside a longer line.
        if (frame == 49) debugLog("the answer arrived at last");
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0].first, 0.1, 1e-9);
    // Released at 1.02 s (the frame after the line), then "next" keeps its 0.1 s after the wait.
    EXPECT_NEAR(seen[1].first, 1.12, 0.021);
    EXPECT_TRUE(player.finished());
    EXPECT_FALSE(player.waiting());
}
