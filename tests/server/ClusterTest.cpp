// The server spread over processes as an operator runs it on several machines: one account process and
// two arena processes (furball on one, team furball on the other), real executables on one shared
// PostgreSQL database. Tokens, presence, kills and announcements cross between them through the
// database only; an arena process that dies drops out of the counts while the other goes on.

#include "server/ServerProcess.hpp"
#include "server/TestServer.hpp"

#include "net/Grammar.hpp"

#include <csignal>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

namespace servertest {
namespace {

struct Player {
    std::string name;
    Login login;
    TestClient account;
    TestClient arena;
};

std::string update(const Player& p, float x, float z, int damage) {
    return "AC_UPD::" + p.login.id + ";;" + p.name + "|PUP|ALPHA||;;" + std::to_string(x) + "|150.0000|" +
           std::to_string(z) +
           ";;1.0000|0.0000|0.0000|0.0000;;0.0000|0.0000|40.0000;;0.0000|0.0000|0.0000;;0.0|0.0|0.0|1.0;;1;"
           ";" +
           std::to_string(damage) + ";;";
}

/// The players an arena has in the ONLINE_MAP_INFO a new account connection receives.
int mapCount(std::uint16_t accountPort, const std::string& arena) {
    TestClient c(accountPort);
    for (int i = 0; i < 8; ++i) {
        auto m = c.payloadOf("ONLINE_MAP_INFO", 5s);
        if (!m) break;
        auto f = net::fields(*m);
        if (f.size() == 2 && f[0] == arena) return std::stoi(f[1]);
    }
    return -1;
}

/// Waits (bounded) until the map shows `players` in `arena`.
bool mapShows(std::uint16_t accountPort, const std::string& arena, int players, std::chrono::seconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        if (mapCount(accountPort, arena) == players) return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

class Cluster : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error();
        config = (dir.path() / "config.json").string();
        std::ofstream(config) << R"({"passwordHash": {"preset": "minimum"}, "messagesPerSecond": 100000,
                                    "messageBurst": 100000, "loginFailuresPerAddress": 1000})";
        ASSERT_TRUE(account.start(args("account", ""))) << account.firstLine;
        ASSERT_TRUE(furball.start(args("arena", "furball"))) << furball.firstLine;
        ASSERT_TRUE(teamFurball.start(args("arena", "team_furball"))) << teamFurball.firstLine;
        EXPECT_EQ(account.ports.furball, 0) << "the account process serves no arena";
        EXPECT_EQ(furball.ports.account, 0) << "an arena process has no account port";
        EXPECT_EQ(furball.ports.teamFurball, 0);
        ASSERT_NE(furball.ports.furball, 0);
        ASSERT_NE(teamFurball.ports.teamFurball, 0);
    }

    std::vector<std::string> args(const std::string& role, const std::string& arenas) {
        std::vector<std::string> a{"--role", role,       "--db", db.spec(),     "--base-port",
                                   "0",      "--config", config, "--log-level", "warn"};
        if (!arenas.empty()) a.insert(a.end(), {"--arena", arenas});
        return a;
    }

    std::unique_ptr<Player> player(const std::string& name, std::uint16_t arenaPort) {
        auto p = std::make_unique<Player>();
        p->name = name;
        EXPECT_TRUE(p->account.connect(account.ports.account));
        EXPECT_EQ(
            p->account.request("REG_REQ::" + name + ";;" + name + "@example.com;;password123", "REG_RES"),
            "OK");
        auto res =
            p->account.request("LOGIN_REQ::" + name + ";;" + name + "@example.com;;password123", "LOGIN_RES");
        auto f = net::fields(res.value_or(""));
        EXPECT_TRUE(f.size() == 3 && f[0] == "OK") << res.value_or("no answer");
        if (f.size() != 3) return p;
        p->login = {f[1], f[2]};
        EXPECT_TRUE(p->arena.connect(arenaPort));
        auto pl = p->arena.request("PL_REQ::" + p->login.auth(), "PL_RES");
        EXPECT_TRUE(pl && net::fields(*pl)[0] == "OK") << pl.value_or("no answer");
        return p;
    }

    TempDir dir;
    TestDatabase db{StoreKind::Postgres};
    std::string config;
    ServerProcess account, furball, teamFurball;
};

TEST_F(Cluster, TokensPresenceKillsAndAnnouncementsCrossProcessesThroughTheDatabase) {
    auto anna = player("anna_cl", furball.ports.furball);
    auto bert = player("bert_cl", furball.ports.furball);
    auto cora = player("cora_cl", teamFurball.ports.teamFurball);
    // A token of one account opens no arena for another.
    TestClient intruder(furball.ports.furball);
    auto refused = intruder.request("PL_REQ::" + anna->login.id + ";;" + bert->login.token, "PL_RES");
    ASSERT_TRUE(refused);
    EXPECT_NE(net::fields(*refused)[0], "OK");

    anna->arena.send(update(*anna, 0, 0, 0));
    bert->arena.send(update(*bert, 50, 50, 0));
    cora->arena.send(update(*cora, 0, 0, 0));
    ASSERT_TRUE(anna->arena.waitFor("PL_JOIN::" + bert->login.id));
    EXPECT_TRUE(mapShows(account.ports.account, "Furball", 2, 10s));
    EXPECT_TRUE(mapShows(account.ports.account, "TeamFurball", 1, 10s));

    // The arena decides the kill; the account process credits it to anna's mission log.
    const std::string hit = "AC_DMG::" + anna->login.id + ";;" + bert->login.id + ";;bert_cl;;" +
                            anna->login.id + ";;anna_cl;;ALPHA;;;;2;;60";
    anna->arena.send(hit);
    anna->arena.send(hit);
    ASSERT_TRUE(bert->arena.waitFor("AC_DMG::"));
    bert->arena.send(update(*bert, 50, 50, 100));
    EXPECT_EQ(anna->arena.payloadOf("KILL"), "anna_cl;;bert_cl");
    anna->account.send("PLAYER_MISSIONLOG_ADD_REQ::" + anna->login.auth() +
                       ";;Furball;;PUP;;1;;ONGROUND;;NONE;;0;;3;;0");
    auto log = anna->account.request("PLAYER_LOG_REQ::" + anna->login.auth(), "PLAYER_LOG_RES");
    ASSERT_TRUE(log);
    auto f = net::fields(*log);
    ASSERT_EQ(f.size(), 8u) << *log;
    EXPECT_EQ(f[2], "1") << "one mission";
    EXPECT_EQ(f[6], "1") << "one air kill credited of the three reported";

    // A race announcement on the account connection reaches the players of both arena processes.
    anna->account.send("PL_MSGA_REQ::" + anna->login.id + ";;anna_cl;;Won the race");
    EXPECT_EQ(bert->arena.payloadOf("PL_MSGA_RES"), "anna_cl;;Won the race");
    EXPECT_EQ(cora->arena.payloadOf("PL_MSGA_RES"), "anna_cl;;Won the race");

    // Each process's figures show its own players.
    auto metrics = httpGet(furball.ports.web, "/metrics");
    EXPECT_NE(metrics.find("velkor_players{arena=\"Furball\"} 2"), std::string::npos) << metrics;
    EXPECT_EQ(metrics.find("arena=\"TeamFurball\""), std::string::npos)
        << "furball's process serves one arena";
    EXPECT_NE(metrics.find("velkor_database_up 1"), std::string::npos);
    EXPECT_NE(httpGet(account.ports.web, "/health").find("200 OK"), std::string::npos);

    // The team furball process dies: its player leaves the counts, the furball players go on.
    EXPECT_EQ(teamFurball.stop(SIGKILL), -1);
    EXPECT_TRUE(mapShows(account.ports.account, "TeamFurball", 0, 10s));
    EXPECT_EQ(mapCount(account.ports.account, "Furball"), 2);
    anna->arena.send(update(*anna, 1, 1, 0));
    EXPECT_TRUE(bert->arena.waitFor("AC_UPD::" + anna->login.id));
}

TEST(ClusterStart, RolesNeedASharedDatabaseAndAnUnreachableOneIsNamed) {
    TempDir dir;
    std::string err;
    EXPECT_EQ(runServerToExit({"--role", "arena", "--arena", "furball", "--db",
                               (dir.path() / "x.db").string(), "--base-port", "0"},
                              err),
              1);
    EXPECT_NE(err.find("PostgreSQL"), std::string::npos) << err;
    err.clear();
    EXPECT_EQ(runServerToExit({"--role", "arena", "--base-port", "0"}, err), 2) << err;
    EXPECT_NE(err.find("--arena"), std::string::npos) << err;
    err.clear();
    // Nothing listens on port 1: a clear message and a non-zero exit, without the password.
    EXPECT_EQ(runServerToExit(
                  {"--db", "postgresql://velkor:secret-pw-99@127.0.0.1:1/velkor", "--base-port", "0"}, err),
              1);
    EXPECT_NE(err.find("cannot connect to the database postgresql://velkor@127.0.0.1:1/velkor"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("secret-pw-99"), std::string::npos) << err;
}

} // namespace
} // namespace servertest
