// A briefing end to end: the real velkor-server on free loopback ports and the real game, headless at
// real-time pace with its own data directory, logged in through the desktop options, opening the
// furball briefing, flying from it and coming back to the hangar.
#include "scenes/support/GameProcesses.hpp"
#include "server/TestClient.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace scenetest;
using namespace std::chrono_literals;

/// The fuel the server holds for an account, read through a log-in of its own.
int serverFuel(Server& server, const std::string& name, const std::string& password) {
    servertest::TestClient c;
    const auto login = server.logIn(c, name, password);
    if (!login) return -1;
    const auto settings = c.request("PLAYER_SETTINGS_REQ::" + login->auth(), "PLAYER_SETTINGS_RES");
    return settings ? fuelIn(*settings) : -1;
}

struct Case {
    const char* name;
    bool bot;
};

class FurballBriefingEndToEnd : public ::testing::TestWithParam<Case> {};

TEST_P(FurballBriefingEndToEnd, TheBriefingChargesOneFuelFliesAndTheFlightReturnsToTheHangar) {
    const Case k = GetParam();
    TestDir dir("velkor-briefing-e2e");
    Server server(dir.path());
    ASSERT_TRUE(server.ok()) << server.log();
    ASSERT_TRUE(server.registerAccount(k.name, "secret123"));
    const int before = serverFuel(server, k.name, "secret123");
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
    EXPECT_EQ(waitExit(pid, 150s), 0);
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
    EXPECT_EQ(serverFuel(server, k.name, "secret123"), k.bot ? before : before - 1) << server.log();
}

INSTANTIATE_TEST_SUITE_P(Accounts, FurballBriefingEndToEnd,
                         // The server reserves the bots' names for its own accounts: the bot's
                         // start is checked in process (BriefingSceneTest).
                         ::testing::Values(Case{"anna_e2e", false}),
                         [](const auto& info) { return std::string(info.param.bot ? "Bot" : "Player"); });

} // namespace
