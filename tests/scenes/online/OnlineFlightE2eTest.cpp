// Online flight end to end: the real velkor-server on free loopback ports and real game clients,
// headless at real-time pace, each with its own data directory, logged in through the desktop
// options and flying in the furball arena; directly and through a relay that adds latency.
#include "OnlineTestSupport.hpp"

#include "scenes/support/GameProcesses.hpp"

#include "net/Grammar.hpp"
#include "server/TestClient.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <unistd.h>

namespace onlinetest {
namespace {

using namespace scenetest;
using namespace std::chrono_literals;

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
    TestDir dir("velkor-online");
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

/// A pilot of the protocol alone: it keeps itself 35 units ahead of the game client's aircraft,
/// flying as it flies, so the client's guns find it; later it shoots the client down.
TEST(OnlineDuel, TheClientsHitsReachThePilotAndThePilotsKillIsCredited) {
    TestDir dir("velkor-online");
    Server server(dir.path());
    ASSERT_TRUE(server.ok()) << server.log();
    ASSERT_TRUE(server.registerAccount("anna", "secret123"));
    ASSERT_TRUE(server.registerAccount("pilot", "secret123"));

    servertest::TestClient account;
    const auto login = server.logIn(account, "pilot", "secret123");
    ASSERT_TRUE(login);
    const std::string pilotId = login->id;
    servertest::TestClient arena;
    ASSERT_TRUE(arena.connect(static_cast<std::uint16_t>(server.basePort() + 1)));
    const auto res = arena.request("PL_REQ::" + login->auth(), "PL_RES");
    ASSERT_TRUE(res && res->rfind("OK", 0) == 0);

    const fs::path script = dir.path() / "fire.script";
    // Fire once the pilot is in front; hold the trigger a while.
    std::ofstream(script) << "1 wait pilot joined in\n3 hold Space 8\n";
    auto args = gameArgs(dir.path() / "anna", server.basePort(), "FurballScene", "anna", "secret123", 45);
    args.insert(args.end(), {"--script", script.string()});
    const pid_t anna = spawnLogged(args, dir.path() / "anna.log");
    ASSERT_GT(anna, 0);

    struct Seen {
        std::string id;
        float p[3]{}, r[4]{1, 0, 0, 0}, v[3]{};
        bool any = false;
    } client;
    std::vector<std::string> hitsOnPilot;
    bool killed = false;
    int shots = 0;
    const auto start = std::chrono::steady_clock::now();
    auto lastShot = start;
    while (std::chrono::steady_clock::now() - start < 60s && !killed) {
        while (auto m = arena.next(20ms)) {
            const auto msg = net::parseMessage(*m);
            if (!msg) continue;
            const auto f = net::split(msg->payload, net::SEP_FIELD);
            if (msg->command == "AC_UPD" && f.size() >= 6) {
                client.id = f[0];
                const auto p = net::split(f[2], net::SEP_VALUE), r = net::split(f[3], net::SEP_VALUE),
                           v = net::split(f[4], net::SEP_VALUE);
                if (p.size() == 3 && r.size() == 4 && v.size() == 3) {
                    for (int i = 0; i < 3; ++i) client.p[i] = std::stof(p[i]), client.v[i] = std::stof(v[i]);
                    for (int i = 0; i < 4; ++i) client.r[i] = std::stof(r[i]);
                    client.any = true;
                }
            } else if (msg->command == "AC_DMG" && f.size() == 9 && f[1] == pilotId) {
                hitsOnPilot.push_back(msg->payload);
            } else if (msg->command == "KILL") {
                killed = f.size() >= 2 && f[1] == "anna";
            }
        }
        if (!client.any) {
            // Flying (far away) until the client's first update shows where it is: the arena
            // passes updates only between players who fly.
            arena.send("AC_UPD::" + pilotId +
                       ";;pilot|PUP|ALPHA;;0|150|0;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;");
            std::this_thread::sleep_for(200ms);
            continue;
        }
        // The client's nose: its rotation (w, x, y, z) applied to the forward axis.
        const float w = client.r[0], x = client.r[1], y = client.r[2], z = client.r[3];
        const float fx = 2 * (x * z + w * y), fy = 2 * (y * z - w * x), fz = 1 - 2 * (x * x + y * y);
        char text[512];
        std::snprintf(
            text, sizeof text,
            "AC_UPD::%s;;pilot|PUP|ALPHA;;%.4f|%.4f|%.4f;;%.4f|%.4f|%.4f|%.4f;;%.4f|%.4f|%.4f;;0|0|0;;"
            "0.0|0.0|0.0|1.0;;1;;0;;",
            pilotId.c_str(), client.p[0] + fx * 35, client.p[1] + fy * 35, client.p[2] + fz * 35, w, x, y, z,
            client.v[0], client.v[1], client.v[2]);
        arena.send(text);
        // Once hit (and past the client's spawn protection), the pilot answers: 30 a shot.
        const auto now = std::chrono::steady_clock::now();
        if (!hitsOnPilot.empty() && now - start > 15s && now - lastShot > 500ms && shots < 8) {
            lastShot = now;
            ++shots;
            arena.send("AC_DMG::" + pilotId + ";;" + client.id + ";;anna;;" + pilotId +
                       ";;pilot;;ALPHA;;;;3;;30");
        }
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(waitExit(anna, 120s), 0);
    server.stop();
    const std::string a = readAll(dir.path() / "anna.log");
    ASSERT_FALSE(hitsOnPilot.empty()) << a.substr(a.size() > 6000 ? a.size() - 6000 : 0);
    // The hit names the victim and the attacker as the client knows them.
    const auto first = net::split(hitsOnPilot.front(), net::SEP_FIELD);
    EXPECT_EQ(first[2], "pilot");
    EXPECT_EQ(first[4], "anna");
    EXPECT_TRUE(killed) << server.log();
    EXPECT_NE(a.find("pilot shot down anna"), std::string::npos);
    EXPECT_NE(a.find("hit by pilot"), std::string::npos);
}

} // namespace
} // namespace onlinetest
