// Recorded flights: the real game records a scripted practice flight and plays it back to the same
// flight hash; a recording from another build, or a damaged or cut one, stops with a clear message.

#include "replay/VkRecording.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A code of -1 means the process could not be started or did not exit by itself. Since the tests
// compare against 0, 1 or 2, a crash can never pass for an expected result.
struct Outcome {
    int code = -1;
    std::string out;
};

// Runs the real executable (output and errors together).
Outcome velkor(const std::string& args) {
    Outcome r;
    // The command goes through the shell, which splits it at spaces, so every path put into the
    // arguments must be free of them.
    const std::string cmd = std::string(VELKOR_BINARY_DIR) + "/bin/velkor " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // The output is read to its end before this call. The other way round, a game that fills the
    // pipe would block while the test waits for it to exit.
    const int status = ::pclose(p);
    // A game killed by a signal has no exit status, so it is reported as -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Returns the first hash line in the output, or an empty string if there is none. Callers
// therefore check for emptiness before comparing two results, or compare with "" to show that no
// hash was printed.
std::string hashLine(const std::string& out) {
    std::smatch m;
    static const std::regex line("flight hash [0-9a-f]{16} after [0-9]+ steps");
    return std::regex_search(out, m, line) ? m.str() : std::string();
}

// Reads in binary, so the offsets used to cut and patch a recording are those of the bytes on
// disk.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the game is started on it.
    std::ofstream(p, std::ios::binary) << text;
}

// The process id in the directory name keeps test programs running at the same time apart. Tests
// within one process share the name, so each one clears the directory before and after itself.
class RecordReplay : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("velkor-replay-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(RecordReplay, AScriptedPracticeFlightReplaysToTheSameHash) {
    // The player weaves, climbs and fires; the drones come and fight.
    writeFile(path("flight.txt"), "0.5 axis 0 0.4\n"
                                  "2   axis 1 -0.3\n"
                                  "3   key Space\n"
                                  "4   axis 0 -0.5\n"
                                  "6   axis 1 0.2\n"
                                  "7   key Space\n"
                                  "9   axis 0 0\n");
    // The seed, scene, level and script are given to this run alone. The replays below pass none
    // of them, so whatever they need has to come out of the recording.
    const Outcome rec =
        velkor("--headless --scene TargetDronesScene --seconds 12 --speed max --seed 5 "
               "--practise-level normal --script " +
               path("flight.txt") + " --data-dir " + path("rec-data") + " --record " + path("r.vkr"));
    ASSERT_EQ(rec.code, 0) << rec.out;
    const std::string recorded = hashLine(rec.out);
    ASSERT_FALSE(recorded.empty()) << rec.out;
    // Twelve seconds at 0.02 s a step are 600 steps. Matching only the start of the number lets a
    // few more through, such as 601.
    EXPECT_NE(recorded.find("after 60"), std::string::npos) << recorded;

    // Another data directory whose practice level differs: the recording's own settings decide.
    fs::create_directories(path("play-data"));
    // A run of zero seconds is enough here, as it is wanted for the "easy" level it leaves in
    // play-data and not for its flight.
    const Outcome other =
        velkor("--headless --scene TargetDronesScene --seconds 0 --practise-level easy --data-dir " +
               path("play-data"));
    ASSERT_EQ(other.code, 0) << other.out;
    const Outcome play =
        velkor("--headless --replay " + path("r.vkr") + " --speed max --data-dir " + path("play-data"));
    // The game compares the hashes itself and answers with its exit code: 0 for a match, 1 for a
    // difference. The test also compares the two printed lines, so it does not rest on the game's
    // own verdict.
    EXPECT_EQ(play.code, 0) << play.out;
    EXPECT_EQ(hashLine(play.out), recorded) << play.out;
    EXPECT_NE(play.out.find("replay matches the recording"), std::string::npos) << play.out;

    // The same file with one stick value changed plays to another hash and says so.
    std::string text = readFile(path("r.vkr"));
    // Half a stick to the right in the middle of the flight.
    const std::size_t at = text.find("\ns ", text.size() / 2);
    ASSERT_NE(at, std::string::npos);
    // The offset of 3 skips the newline, the "s" and the space, landing on the first value, eight
    // hex digits of a float's bits. 3f000000 is 0.5; if the flight already holds that value,
    // bf000000 (-0.5) is written, so the text changes in either case and keeps its length.
    text.replace(at + 3, 8, text.compare(at + 3, 8, "3f000000") == 0 ? "bf000000" : "3f000000");
    writeFile(path("changed.vkr"), text);
    const Outcome changed =
        velkor("--headless --replay " + path("changed.vkr") + " --speed max --data-dir " + path("play-data"));
    EXPECT_EQ(changed.code, 1) << changed.out;
    EXPECT_NE(hashLine(changed.out), recorded);
    EXPECT_NE(changed.out.find("replay differs from the recording"), std::string::npos) << changed.out;
}

// One good recording is made, then spoiled in a different way for each case, so every refusal can
// be traced to a single defect.
TEST_F(RecordReplay, ForeignDamagedOrCutRecordingsStopWithAClearMessage) {
    const Outcome rec = velkor("--headless --scene TargetDronesScene --seconds 1 --speed max --seed 1 --data-dir " +
                               path("data") + " --record " + path("r.vkr"));
    ASSERT_EQ(rec.code, 0) << rec.out;
    const std::string good = readFile(path("r.vkr"));
    // The "cut between lines" case searches for this text again and adds one to its position.
    // Without a match that sum would wrap to 0 and the case would test an empty file.
    ASSERT_NE(good.find("\nend "), std::string::npos);
    // Swaps the first occurrence only. If the text is not there the check fails with the missing
    // text, and the recording is returned unchanged.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    // The build line differs from one build to the next, so it is taken from the recording and not
    // written out here.
    const std::size_t buildAt = good.find("build ");
    const std::string buildLine = good.substr(buildAt, good.find('\n', buildAt) - buildAt);
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // Each message is a fragment of what the game prints. In "cut between lines" the +1 keeps the
    // newline of the last whole line, so just the end line is gone. In "a frame lost" the text is
    // the bits of 0.02f, one frame's length; one newline is put back so that the neighbouring
    // lines stay separate.
    const Case cases[] = {
        {"another build", replaced(buildLine, "build 0.0.9-0123456789ab"),
         "was recorded by build 0.0.9-0123456789ab"},
        {"cut in a line", good.substr(0, good.size() / 2), "cut short"},
        {"cut between lines", good.substr(0, good.rfind("\nend ") + 1), "cut short (no end line)"},
        {"damaged controls", replaced("\ns ", "\ns zz "), "damaged controls line"},
        {"a frame lost", replaced("\nf 3ca3d70a\n", "\n"), "the end line counts"},
        {"not a recording", "PNG\x89 garbage\n", "is not a Velkor recording"},
        {"a newer format", replaced("velkor-recording 1", "velkor-recording 7"), "recording format 7"},
        {"empty", "", "is empty"},
    };
    for (const Case& c : cases) {
        writeFile(path("bad.vkr"), c.text);
        const Outcome r =
            velkor("--headless --replay " + path("bad.vkr") + " --speed max --data-dir " + path("data"));
        // Exit code 2 stands apart from the 1 of a replay that ran and differed. The missing hash
        // line below shows that no flight result was reported.
        EXPECT_EQ(r.code, 2) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_EQ(hashLine(r.out), "") << c.what;
    }
    const Outcome missing = velkor("--headless --replay " + path("none.vkr") + " --data-dir " + path("data"));
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.out.find("cannot read the recording"), std::string::npos) << missing.out;
}

// Exercises the text format without starting the game: the values are written out, parsed back and
// compared exactly.
TEST(VkRecordingText, HeaderFramesAndControlsReadBackBitForBit) {
    VkRecording r;
    r.build = VkRecording::thisBuild();
    // The largest 64-bit value, 2^64 - 1, which would be lost on the way through a signed integer
    // or a double.
    r.seed = 18446744073709551615ull;
    r.scene = "TargetDronesScene";
    r.clockStart = 1700000000123;
    // The empty value checks that a setting with nothing in it is kept and not dropped.
    r.prefs = {{"PractiseLevel", "normal"}, {"ShowControlDialog", ""}};
    r.options = {{"player-autopilot", "fight"}};
    const VkControls c{-0.1f, 1.0f, -0.0f, 0.333333343f, 1, true};
    // The end line has to agree with what precedes it, here two frames and one controls line; a
    // recording whose counts do not fit is refused.
    const std::string text = r.headerText() + VkRecording::frameLine(0.02f) +
                             VkRecording::frameLine(0.0166f) + VkRecording::controlsLine(c) +
                             VkRecording::endLine(0xfedcba9876543210ull, 1, 2, 1);
    VkRecording back;
    std::string error;
    ASSERT_TRUE(VkRecording::parse(text, "t.vkr", back, error)) << error;
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.scene, r.scene);
    EXPECT_EQ(back.clockStart, r.clockStart);
    EXPECT_EQ(back.prefs, r.prefs);
    EXPECT_EQ(back.options, r.options);
    ASSERT_EQ(back.frames.size(), 2u);
    EXPECT_EQ(back.frames[1], 0.0166f);
    ASSERT_EQ(back.controls.size(), 1u);
    EXPECT_EQ(back.controls[0].aileronInput, -0.1f);
    // An equality check would not notice a lost sign, because -0.0f == 0.0f is true.
    EXPECT_TRUE(std::signbit(back.controls[0].rudderInput)) << "-0 stays -0";
    EXPECT_EQ(back.controls[0].throttleInput, 0.333333343f);
    EXPECT_EQ(back.controls[0].triggerInput, 1);
    EXPECT_TRUE(back.controls[0].wheel_brake_input);
    EXPECT_EQ(back.hash, 0xfedcba9876543210ull);
    EXPECT_EQ(back.steps, 1);
}

} // namespace
