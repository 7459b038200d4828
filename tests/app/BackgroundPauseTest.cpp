// A practice flight in the game's window goes to the background for 10 s, as a phone sends it
// through SDL's event queue, and comes back: the simulation clock stood still the whole time and
// the flight runs on to its end.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

int runVelkor(const std::string& args, std::string& out) {
    std::string cmd = std::string(VELKOR_BINARY_DIR) + "/bin/velkor " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BackgroundPause, TenSecondsAwayDuringPracticeLeaveTheSimulationClockStill) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./velkor test runs this under xvfb-run)";
    const fs::path dir = fs::temp_directory_path() / ("velkor-background-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The flight first (loading it takes a while in a sanitizer build), then one second of it.
    std::ofstream(dir / "away.script") << "0 wait practice flight started\n1.0 background 10\n";
    std::string out;
    const auto started = std::chrono::steady_clock::now();
    const int code =
        runVelkor("--scene TargetDronesScene --seconds 4 --practise-level easy --data-dir '" +
                      (dir / "data").string() + "' --content-dir '" + (dir / "none").string() +
                      "' --server 127.0.0.1 --base-port 9 --script '" + (dir / "away.script").string() + "'",
                  out);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(code, 0) << out;
    if (out.find("window open") == std::string::npos) GTEST_SKIP() << "the game found no window: " << out;

    std::smatch paused, resumed;
    ASSERT_TRUE(std::regex_search(
        out, paused, std::regex("paused in the background at ([0-9.]+) s of the simulation clock")))
        << out;
    ASSERT_TRUE(std::regex_search(
        out, resumed,
        std::regex("stood still for ([0-9.]+) s in the background, at ([0-9.]+) s of the simulation clock")))
        << out;
    const double pausedAt = std::stod(paused[1]);
    const double away = std::stod(resumed[1]);
    const double resumedAt = std::stod(resumed[2]);
    EXPECT_GT(pausedAt, 0.0) << "the flight ran before it went away";
    EXPECT_DOUBLE_EQ(resumedAt, pausedAt) << "the simulation moved while the game was away";
    // Measured from the first frame that read the events, which may come a slow frame after they
    // were sent: a sanitizer build on a busy machine has been seen to take 1.6 s for that frame.
    EXPECT_GE(away, 7.0);
    EXPECT_LT(away, 12.0);
    // The flight ran on to the end of the run after coming back.
    EXPECT_GE(wall, 4.0 + 9.0);
    EXPECT_NE(out.find("mission log TARGET_DRONES"), std::string::npos) << out;
    fs::remove_all(dir);
}

} // namespace
