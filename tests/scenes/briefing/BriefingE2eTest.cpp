// A briefing end to end: the real velkor-server on free loopback ports and the real game, headless at
// real-time pace with its own data directory, logged in through the desktop options, opening the
// furball briefing, flying from it and coming back to the hangar.
#include "../online/OnlineTestSupport.hpp"
#include "net/Grammar.hpp"
#include "server/TestClient.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace onlinetest {
namespace {

using namespace std::chrono_literals;

class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("velkor-briefing-e2e-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

/// The fuel the server holds for an account, read through a log-in of its own.
int serverFuel(int basePort, const std::string& name, const std::string& password) {
    servertest::TestClient c;
    if (!c.connect(static_cast<std::uint16_t>(basePort))) return -1;
    auto login = c.request("LOGIN_REQ::" + name + ";;" + name + "@example.com;;" + password, "LOGIN_RES");
    if (!login) return -1;
    const auto f = net::fields(*login);
    if (f.size() < 3 || f[0] != "OK") return -1;
    auto settings = c.request("PLAYER_SETTINGS_REQ::" + f[1] + ";;" + f[2], "PLAYER_SETTINGS_RES");
    if (!settings) return -1;
    const std::string key = "Player;;Fuel;;";
    const auto at = settings->find(key);
    return at == std::string::npos ? -1 : std::stoi(settings->substr(at + key.size()));
}

struct Case {
    const char* name;
    bool bot;
};

class FurballBriefingEndToEnd : public ::testing::TestWithParam<Case> {};

TEST_P(FurballBriefingEndToEnd, TheBriefingChargesOneFuelFliesAndTheFlightReturnsToTheHangar) {
    const Case k = GetParam();
    TempDir dir;
    Server server(dir.path());
    ASSERT_TRUE(server.ok()) << server.log();
    ASSERT_TRUE(server.registerAccount(k.name, "secret123"));
    const int before = serverFuel(server.basePort(), k.name, "secret123");
    ASSERT_GT(before, 0);

    const fs::path script = dir.path() / "briefing.script";
    std::ofstream(script) << "0 wait briefing: arena log-in accepted\n"
                          << (k.bot ? "" : "0.5 OnMessage next\n")
                          << "1 wait arena connection to\n"
                             "13 OnMessage exit\n";
    auto args = gameArgs(dir.path() / "data", server.basePort(), "LoginScene", k.name, "secret123", 70);
    args.insert(args.end(), {"-next", "FurballBriefingScene", "--script", script.string()});
    const fs::path log = dir.path() / "game.log";
    const pid_t pid = spawnLogged(args, log);
    ASSERT_GT(pid, 0);
    // The game quits as a player does once the hangar has settled the flight; the run's 70 s are
    // only its limit.
    waitForLines(log, {"HangarScene: mission log settled"}, pid, 150s);
    EXPECT_EQ(quitGame(pid, 150s), 0);
    const std::string out = readAll(log);
    EXPECT_NE(out.find("briefing: arena log-in accepted"), std::string::npos) << out;
    EXPECT_NE(out.find(k.bot ? "briefing: loading FurballScene\n"
                             : "briefing: loading FurballScene (one fuel charged)"),
              std::string::npos)
        << out;
    // The flight came back to the hangar after it, well past the ten seconds of a refund.
    const auto flew = out.find("arena connection to");
    ASSERT_NE(flew, std::string::npos) << out;
    EXPECT_NE(out.find("Start HangarScene", flew), std::string::npos) << out;
    EXPECT_EQ(serverFuel(server.basePort(), k.name, "secret123"), k.bot ? before : before - 1)
        << server.log();
}

INSTANTIATE_TEST_SUITE_P(Accounts, FurballBriefingEndToEnd,
                         // The server reserves the bots' names for its own accounts: the bot's
                         // start is checked in process (BriefingSceneTest).
                         ::testing::Values(Case{"anna_e2e", false}),
                         [](const auto& info) { return std::string(info.param.bot ? "Bot" : "Player"); });

} // namespace
} // namespace onlinetest
