// Online flight end to end: the real velkor-server on free loopback ports and real game clients,
// headless at real-time pace, each with its own data directory, logged in through the desktop
// options and flying in the furball arena; directly and through a relay that adds latency.
#include "OnlineTestSupport.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace onlinetest {
namespace {

using namespace std::chrono_literals;

class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("velkor-online-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Route {
    const char* what;
    int delayMs;
    int jitterMs;
};

class TwoPilots : public ::testing::TestWithParam<Route> {};

/// The lines of the server's log that tell of a message it could not use.
int droppedLines(const std::string& log) {
    return count(log, "dropped") + count(log, "does not fit") + count(log, "does not parse");
}

TEST_P(TwoPilots, SeeEachOtherChatAndLeaveInOrder) {
    const Route route = GetParam();
    TempDir dir;
    Server server(dir.path());
    ASSERT_TRUE(server.ok()) << server.log();
    ASSERT_TRUE(server.registerAccount("anna", "secret123"));
    ASSERT_TRUE(server.registerAccount("bert", "secret123"));
    std::unique_ptr<LatencyRelay> relay;
    int port = server.basePort();
    if (route.delayMs > 0) {
        relay = std::make_unique<LatencyRelay>(server.basePort(), route.delayMs, route.jitterMs);
        ASSERT_GT(relay->basePort(), 0);
        port = relay->basePort();
    }

    const fs::path script = dir.path() / "chat.script";
    std::ofstream(script) << "1 wait joined in\n2 type .MSGA hello from anna :: KILL;;bert\n";
    const double seconds = 60;
    auto annaArgs = gameArgs(dir.path() / "anna", port, "FurballScene", "anna", "secret123", seconds);
    annaArgs.insert(annaArgs.end(), {"--script", script.string()});
    const pid_t anna = spawnLogged(annaArgs, dir.path() / "anna.log");
    const pid_t bert =
        spawnLogged(gameArgs(dir.path() / "bert", port, "FurballScene", "bert", "secret123", seconds),
                    dir.path() / "bert.log");
    ASSERT_GT(anna, 0);
    ASSERT_GT(bert, 0);
    EXPECT_EQ(waitExit(anna, 200s), 0);
    EXPECT_EQ(waitExit(bert, 200s), 0);
    relay.reset();
    server.stop();

    const std::string a = readAll(dir.path() / "anna.log");
    const std::string b = readAll(dir.path() / "bert.log");
    const std::string s = server.log();
    EXPECT_NE(a.find("bert joined in PUP_TRN"), std::string::npos) << a.substr(0, 4000);
    EXPECT_NE(b.find("anna joined in PUP_TRN"), std::string::npos) << b.substr(0, 4000);
    // The typed separators did not cut the line or pose as a command.
    EXPECT_NE(b.find("anna: hello from anna : KILL;bert"), std::string::npos) << b.substr(0, 4000);
    EXPECT_EQ(count(a, "anna: hello from anna"), 1);
    EXPECT_NE(s.find("anna joined in"), std::string::npos);
    EXPECT_NE(s.find("bert joined in"), std::string::npos);
    EXPECT_EQ(count(s, "Furball: anna left\n") + count(s, "Furball: bert left\n"), 2) << s;
    EXPECT_EQ(count(s, "(disconnected)"), 0) << s;
    EXPECT_EQ(droppedLines(s), 0) << s;
    EXPECT_EQ(count(a, "arena message dropped") + count(b, "arena message dropped"), 0);
    EXPECT_EQ(count(a, "Arena connection lost") + count(b, "Arena connection lost"), 0);
}

INSTANTIATE_TEST_SUITE_P(Routes, TwoPilots,
                         ::testing::Values(Route{"direct", 0, 0}, Route{"latency", 100, 20}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace onlinetest
