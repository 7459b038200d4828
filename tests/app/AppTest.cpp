/*
 * Checks the option parser, the game runner and the built velkor program at three levels. Parser
 * tests hand argument lists to app::parseOptions and look at the filled Options. Runner tests call
 * app::runGame inside the test process and judge it by its return value, the captured log and the
 * static state it leaves in engine::Application and engine::Prefs, which they reset before they
 * end. Executable tests start the binary and judge its exit status and its text. Files go under a
 * per-test temporary directory that is deleted when the test ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/DefaultScene.hpp"
#include "app/GameRunner.hpp"
#include "app/Options.hpp"
#include "app/Scenes.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/SceneManager.hpp"

namespace fs = std::filesystem;

namespace {

// Gives back parseOptions' own result: -1 means carry on and run, any other value is the exit code
// to stop with (0 after --help, 2 for a bad option).
int parse(std::vector<std::string> args, app::Options& o, std::string& msg) {
    // The first entry fills the program name's place, as in main's argv. The other pointers borrow
    // from args, which lives until this function returns.
    std::vector<const char*> argv{"velkor"};
    for (auto& a : args) argv.push_back(a.c_str());
    return app::parseOptions(static_cast<int>(argv.size()), argv.data(), o, msg);
}

// A path of its own for the running test, deleted with its contents at the end. The directory
// itself is not created here, so a test that writes straight into it must create it first.
class TempDir {
public:
    TempDir() {
        // The process id keeps parallel test processes apart and the test name keeps tests of one
        // process apart. current_test_info() is null outside a running test, so construct this
        // only inside one.
        path_ = fs::temp_directory_path() / ("velkor-app-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Runs the real executable, returning its exit code and standard output.
int runVelkor(const std::string& args, std::string& out) {
    // The command passes through the shell, which splits args at spaces. Standard error is merged
    // in, so error messages land in out as well.
    std::string cmd = std::string(VELKOR_BINARY_DIR) + "/bin/velkor " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    // Output is appended to out, so a caller that reuses its string must clear it between runs.
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = ::pclose(p);
    // A normal exit yields its code, such as 2 for an unknown scene; -1 stands for a pipe that
    // could not be opened or an end that was not a normal exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Options, ParsesEveryOption) {
    app::Options o;
    std::string msg;
    ASSERT_EQ(parse({"--headless",  "--scene",       "HangarScene", "--seconds",    "12.5",   "--speed",
                     "4",           "--seed",        "99",          "--data-dir",   "/tmp/x", "--server",
                     "example.org", "--base-port",   "55000",       "--screenshot", "a.png",  "--script",
                     "s.txt",       "--window-size", "2400x1080",   "-login",       "-name",  "Red"},
                    o, msg),
              -1)
        << msg;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "HangarScene");
    EXPECT_DOUBLE_EQ(*o.seconds, 12.5);
    EXPECT_DOUBLE_EQ(o.speed, 4.0);
    EXPECT_EQ(*o.seed, 99u);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.server, "example.org");
    EXPECT_EQ(*o.basePort, 55000);
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.windowWidth, 2400);
    EXPECT_EQ(o.windowHeight, 1080);
    // The desktop log-in options pass through to the game untouched.
    ASSERT_GE(o.args.size(), 3u);
    // Counted from the end, so entries before these three do not matter. The size check above
    // keeps size() - 3 from wrapping around.
    EXPECT_EQ(o.args[o.args.size() - 3], "-login");
    EXPECT_EQ(o.args.back(), "Red");
}

TEST(Options, DefaultsAndErrors) {
    app::Options o;
    std::string msg;
    ASSERT_EQ(parse({}, o, msg), -1);
    EXPECT_FALSE(o.headless);
    // An unset duration is empty, which keeps it distinct from a given number.
    EXPECT_FALSE(o.seconds);
    EXPECT_DOUBLE_EQ(o.speed, 1.0);
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);

    app::Options m;
    ASSERT_EQ(parse({"--speed", "max"}, m, msg), -1);
    // The word max is stored as 0, while a typed 0 is refused in the table below.
    EXPECT_DOUBLE_EQ(m.speed, 0.0);

    // Each row pairs an option with one bad value and the text its error must contain. The values
    // cover non-numbers, a decimal comma, a negative time, a port above 65535, and sizes with a
    // part lacking, a part too many, or well formed but refused (10x10).
    struct Case {
        std::vector<std::string> args;
        const char* inMessage;
    } bad[] = {{{"--speed", "fast"}, "--speed"},
               {{"--speed", "0"}, "--speed"},
               {{"--seconds", "1,5"}, "--seconds"},
               {{"--seconds", "-2"}, "--seconds"},
               {{"--base-port", "99999"}, "base-port"},
               {{"--seed", "abc"}, "seed"},
               {{"--window-size", "2400"}, "--window-size"},
               {{"--window-size", "2400x"}, "--window-size"},
               {{"--window-size", "10x10"}, "--window-size"},
               {{"--window-size", "800x600x2"}, "--window-size"}};
    for (auto& c : bad) {
        app::Options x;
        std::string e;
        EXPECT_EQ(parse(c.args, x, e), 2) << c.args[0] << " " << c.args[1];
        EXPECT_NE(e.find(c.inMessage), std::string::npos) << e;
    }
    app::Options h;
    // Help is a successful stop: code 0, with the usage text delivered through msg.
    EXPECT_EQ(parse({"--help"}, h, msg), 0);
    EXPECT_NE(msg.find("--headless"), std::string::npos);
}

TEST(GameRunner, HeadlessRunOfTheDefaultSceneLogsEverySimulatedSecond) {
    app::registerScenes();
    TempDir dir;
    fs::path data = dir.path() / "new" / "data"; // missing: created by the run
    app::Options o;
    o.headless = true;
    o.seconds = 3.0;
    // The value that --speed max parses to.
    o.speed = 0.0;
    o.seed = 5;
    o.scene = "HeadlessDemoScene";
    o.dataDir = data.string();
    o.server = "127.0.0.1";
    o.basePort = 40000;
    // Must exist before runGame, or the scene's start line would be missed.
    engine::LogCapture capture;
    EXPECT_EQ(app::runGame(o), 0);
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(capture.contains("HeadlessDemoScene started with 3 drones"));
    // Three simulated seconds give three lines, so the final second, t=3, is logged too.
    EXPECT_EQ(capture.count("t="), 3);
    EXPECT_TRUE(capture.contains("t=3 s"));
    // The run publishes its options as strings, so port 40000 reads back as "40000". They stay
    // readable after runGame returns, until the reset below.
    EXPECT_EQ(engine::Application::option("server"), "127.0.0.1");
    EXPECT_EQ(engine::Application::option("base-port"), "40000");
    EXPECT_EQ(engine::Application::option("scene"), "HeadlessDemoScene");
    EXPECT_EQ(engine::Prefs::filePath(), data / "prefs.json");
    engine::Prefs::reset();
    engine::Application::reset();
}

TEST(GameRunner, ScriptDrivesTheSceneAndBadScriptsAreRefused) {
    app::registerScenes();
    TempDir dir;
    fs::create_directories(dir.path());
    fs::path script = dir.path() / "play.script";
    // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
    // and closed before the run reads it.
    std::ofstream(script)
        << "0.5 OnMessage hello   # to the controller\n1 key space\n1.5 type .CT 12\n2 axis 3 0.5\n"
           "2.2 OnMessage quit\n";
    app::Options o;
    o.headless = true;
    o.seconds = 60.0;
    o.speed = 0.0;
    o.scene = "HeadlessDemoScene";
    o.dataDir = (dir.path() / "data").string();
    o.script = script.string();
    {
        engine::LogCapture capture;
        EXPECT_EQ(app::runGame(o), 0);
        auto lines = capture.lines();
        auto pos = [&](const std::string& s) {
            // Matches whole lines. A missing line yields lines.size(), so the last comparison
            // below proves that the axis line exists, and the chain of strict comparisons proves
            // it for the lines before.
            return std::find(lines.begin(), lines.end(), s) - lines.begin();
        };
        EXPECT_LT(pos("OnMessage hello"), pos("key Space"));
        EXPECT_LT(pos("key Space"), pos("typed .CT 12"));
        EXPECT_LT(pos("typed .CT 12"), pos("axis 3 0.50"));
        EXPECT_LT(pos("axis 3 0.50"), static_cast<long>(lines.size()));
        // "quit" at 2.2 s ends the run long before 60 s.
        EXPECT_EQ(capture.count("t="), 2);
    }
    engine::Application::reset();

    std::ofstream(script) << "1 key space\n2 fly away\n";
    testing::internal::CaptureStderr();
    // Reuses the same options and script path, now with a bad second line. The refusal gives exit
    // code 2 and names the script's file and line on standard error.
    EXPECT_EQ(app::runGame(o), 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("play.script:2: unknown verb 'fly'"), std::string::npos) << err;
    engine::Prefs::reset();
}

TEST(VelkorExecutable, HeadlessDefaultSceneExitsZeroAndUnknownSceneTwo) {
    TempDir dir;
    std::string out;
    std::string data = (dir.path() / "data").string();
    // The default scene is the splash: the content step, then the log-in scene 3 s later. Real-time
    // pace, since the pictures are read on worker threads while the frames run.
    EXPECT_EQ(runVelkor("--headless --seconds 5 --speed 1 --data-dir " + data, out), 0) << out;
    EXPECT_NE(out.find("IntroScene LoadNextScene"), std::string::npos) << out;
    EXPECT_NE(out.find("Start LoginScene"), std::string::npos) << out;

    out.clear();
    EXPECT_EQ(runVelkor("--headless --scene NoSuchScene --data-dir " + data, out), 2);
    EXPECT_NE(out.find("unknown scene 'NoSuchScene'; registered scenes: "), std::string::npos) << out;
    EXPECT_NE(out.find("HeadlessDemoScene"), std::string::npos) << out;
    // A single newline means the error and the whole list of scenes share one line, with no other
    // output around it.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;

    // A windowed run opens the window when there is a display, and otherwise runs headless and
    // says so.
    out.clear();
    EXPECT_EQ(runVelkor("--seconds 1 --speed max --data-dir " + data, out), 0) << out;
    bool windowed = out.find("window open") != std::string::npos;
    bool headless = out.find("running headless") != std::string::npos;
    // Comparing two booleans for inequality demands that exactly one of the messages appears. With
    // a display set either one passes; without one it must be the headless message.
    EXPECT_NE(windowed, headless) << out;
    if (!std::getenv("DISPLAY")) {
        EXPECT_TRUE(headless) << out;
    }
}

TEST(VelkorExecutable, SpeedPacesTheVirtualClock) {
    TempDir dir;
    std::string out;
    auto start = std::chrono::steady_clock::now();
    // 1 simulated second at 4x real time takes at least 0.25 s of real time.
    EXPECT_EQ(runVelkor("--headless --seconds 1 --speed 4 --data-dir " + (dir.path() / "d").string(), out),
              0);
    // 1 s at 4x is 250 ms; the limit leaves 10 ms of slack. Only the lower bound is checked, since
    // start-up and machine load can lengthen the run freely.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(240));
}

// Spawns the program directly instead of using runVelkor, which blocks until the run ends and
// gives no process id to signal.
TEST(VelkorExecutable, TerminateRequestEndsTheRunCleanly) {
    TempDir dir;
    fs::create_directories(dir.path());
    std::string binary = std::string(VELKOR_BINARY_DIR) + "/bin/velkor";
    std::string data = (dir.path() / "d").string();
    fs::path outFile = dir.path() / "out.txt";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Has to follow the open above: it copies descriptor 1 to 2, so both streams reach the same
    // file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args{binary, "--headless", "--scene", "HeadlessDemoScene", "--data-dir", data};
    std::vector<char*> argv;
    // The pointers refer into args, which must not change until the spawn. The null added after
    // them marks the end of the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Wait until it runs (its first log line), then ask it to stop.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string out;
    while (std::chrono::steady_clock::now() < deadline) {
        // Reopened on each pass and read from the start, so out holds everything written so far.
        std::ifstream in(outFile);
        out.assign(std::istreambuf_iterator<char>(in), {});
        if (out.find("HeadlessDemoScene started") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Not an ASSERT, so that a failure here still goes on to stop the child and collect it.
    EXPECT_NE(out.find("HeadlessDemoScene started"), std::string::npos) << out;
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    pid_t done = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and its id once it has ended. The 60 s
    // deadline is shared with the wait for the start.
    while (std::chrono::steady_clock::now() < deadline && (done = ::waitpid(pid, &status, WNOHANG)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Past the deadline the child is killed and waited for, so no process outlives the test.
    if (done != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "velkor did not stop on SIGTERM";
    }
    // SIGTERM's default action would end the process by signal, so a normal exit shows that the
    // program handled the request itself.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal instead of ending its run";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
