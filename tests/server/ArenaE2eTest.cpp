// The arena servers end to end: real velkor-server listeners on free loopback ports, players that
// log in on the account server and fly in an arena.

#include "server/TestServer.hpp"

#include "net/Grammar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <sys/socket.h>

namespace servertest {
namespace {

using server::ArenaKind;

/// A player logged in on the account server and connected to one arena.
struct Pilot {
    std::string name;
    Login login;
    // Both connections live as long as the pilot, so the account connection stays open while its
    // arena connection is in use.
    TestClient account;
    TestClient arena;
};

// The TEST_P suites below run once per parameter that BothStores is given. Each test gets a server
// of its own, so scores and airfield owners never carry over from one test to the next.
class ArenaE2e : public BothStores {
protected:
    // The configuration is fixed here, before the server member is built. A derived fixture
    // therefore changes settings through a static function, which can run before any part of the
    // object exists.
    explicit ArenaE2e(server::AccountConfig config = testConfig()) : server(std::move(config)) {}

    // Registers and logs in an account, then presents its id and token on the port of the chosen
    // arena. The checks are EXPECT because ASSERT needs a function returning void. A failed log-in
    // returns the half-built pilot, not null, so callers can still dereference the result.
    std::unique_ptr<Pilot> pilot(const std::string& name, ArenaKind kind) {
        auto p = std::make_unique<Pilot>();
        p->name = name;
        EXPECT_TRUE(p->account.connect(server.port()));
        auto login = server.registerAndLogin(p->account, name, name + "@example.com");
        EXPECT_TRUE(login);
        if (!login) return p;
        p->login = *login;
        EXPECT_TRUE(p->arena.connect(server.app().arenaPort(kind)));
        auto res = p->arena.request("PL_REQ::" + p->login.auth(), "PL_RES");
        EXPECT_TRUE(res && net::fields(*res)[0] == "OK");
        return p;
    }

    // Only the team, x, z and the reported damage vary; the height stays at 150. The id and name
    // come from the pilot's own log-in, because the arena drops updates that name someone else. A
    // damage of 100 reports the pilot's own death.
    static std::string update(const Pilot& p, const std::string& team, float x, float z, int damage) {
        return "AC_UPD::" + p.login.id + ";;" + p.name + "|PUP|" + team + "||;;" + std::to_string(x) +
               "|150.0000|" + std::to_string(z) +
               ";;1.0000|0.0000|0.0000|0.0000;;0.0000|0.0000|40.0000;;0.0000|0.0000|0.0000;;0.0|0.0|0.0|1.0;;"
               "1;;" +
               std::to_string(damage) + ";;";
    }

    // Pilots are locals of the test bodies, so their connections close before this member is
    // destroyed.
    TestServer server;
};

TEST_P(ArenaE2e, ArenaRefusesTokensOfOtherAccountsAndRequestsBeforeTheHandshake) {
    auto anna = pilot("anna_arena", ArenaKind::Furball);
    auto bert = pilot("bert_arena", ArenaKind::Furball);
    TestClient intruder(server.app().arenaPort(ArenaKind::Furball));
    intruder.send("SCORES_REQ::" + anna->login.id);
    // The same connection is used again for the handshake below, so the early request must be
    // answered without the connection being closed.
    EXPECT_TRUE(intruder.payloadOf("AUT_RES"));
    // Both halves are genuine, anna's id and bert's current token, so only the check that they
    // belong together can refuse this.
    auto res = intruder.request("PL_REQ::" + anna->login.id + ";;" + bert->login.token, "PL_RES");
    ASSERT_TRUE(res);
    EXPECT_NE(net::fields(*res)[0], "OK");
}

TEST_P(ArenaE2e, FurballKillIsDecidedByTheServerAndCreditedToTheMissionLog) {
    auto anna = pilot("anna_fb", ArenaKind::Furball);
    auto bert = pilot("bert_fb", ArenaKind::Furball);
    // Bert is connected but not yet flying, and he still hears of the join.
    anna->arena.send(update(*anna, "ALPHA", 0, 0, 0));
    EXPECT_EQ(bert->arena.payloadOf("PL_JOIN"), anna->login.id + ";;anna_fb;;PUP;;ALPHA");
    bert->arena.send(update(*bert, "ALPHA", 50, 50, 0));
    // Messages on two sockets have no order between them. Seeing bert's update at anna's end
    // proves the server has him flying before the hit is sent.
    ASSERT_TRUE(anna->arena.payloadOf("AC_UPD"));

    const std::string hit = "AC_DMG::" + anna->login.id + ";;" + bert->login.id + ";;bert_fb;;" +
                            anna->login.id + ";;anna_fb;;ALPHA;;;;2;;60";
    anna->arena.send(hit);
    EXPECT_EQ(bert->arena.waitFor("AC_DMG::"), hit);
    // Two hits of 60 make 120, which stays under the 150 per second that an attacker may deal.
    anna->arena.send(hit);
    ASSERT_TRUE(bert->arena.waitFor("AC_DMG::"));
    // The victim's own report of 100 triggers the kill; the hits before it only settle who is
    // credited.
    bert->arena.send(update(*bert, "ALPHA", 50, 50, 100));
    EXPECT_EQ(anna->arena.payloadOf("KILL"), "anna_fb;;bert_fb");
    EXPECT_EQ(bert->arena.payloadOf("INFO"), "anna_fb shot down bert_fb");
    EXPECT_EQ(bert->arena.payloadOf("SCORE"), "1. anna_fb 1\n2. bert_fb 0\n");

    auto scores = bert->arena.request("SCORES_REQ::" + bert->login.id, "SCORES_RES");
    // Each row is name, kills, deaths, with the rows joined by <br>.
    EXPECT_EQ(scores, "anna_fb;;1;;0<br>bert_fb;;0;;1");
    // The kill is taken under the account id and the arena's name, and the lambda goes through
    // onIo like the other looks at arena state in these tests.
    auto verified =
        server.onIo([&] { return server.app().arenas().takeKills(std::stoll(anna->login.id), "Furball"); });
    EXPECT_EQ(verified.air, 1);

    bert->arena.send("AC_RES::" + bert->login.id + ";;bert_fb;;1;;1;;2;;0;;0;;");
    EXPECT_EQ(anna->arena.payloadOf("PL_LEFT"), bert->login.id + ";;bert_fb");
}

TEST_P(ArenaE2e, OnlineMapInfoCountsFlyingPlayers) {
    auto anna = pilot("anna_map", ArenaKind::TeamFurball);
    anna->arena.send(update(*anna, "BRAVO", 0, 0, 0));
    // The answer also serves as a barrier: it follows the update on the same connection, so the
    // update has been handled before the counts are read. The fields are ALPHA 0 and BRAVO 1.
    auto team = anna->arena.request("TEAM_INFO_REQ::" + anna->login.id, "TEAM_INFO_RES");
    EXPECT_EQ(team, "OK;;0;;1");
    auto counts = server.onIo([&] { return server.app().arenas().arenaCounts(); });
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[1].arena, "TeamFurball");
    EXPECT_EQ(counts[1].players, 1);
}

class AdvancedArenaE2e : public ArenaE2e {
protected:
    // One second lets a test watch a real repair happen within its 5 s wait.
    static server::AccountConfig quickRepairs() {
        auto c = testConfig();
        c.arenaRepairSeconds = 1;
        return c;
    }
    AdvancedArenaE2e() : ArenaE2e(quickRepairs()) {}
};

TEST_P(AdvancedArenaE2e, AirfieldTakeOverAndRepairs) {
    auto bert = pilot("bert_adv", ArenaKind::Advanced);
    auto carl = pilot("carl_adv", ArenaKind::Advanced);             // watching from the briefing
    bert->arena.send(update(*bert, "BRAVO", -1389.0f, -847.0f, 0)); // over AF05, an ALPHA airfield
    // The last field names the owner bert expects to take the field from. The same text is sent
    // twice: refused while the guns stand, accepted once they are down.
    const std::string landing = "PL_LANDED_REQ::" + bert->login.id + ";;bert_adv;;BRAVO;;AF05;;ALPHA";
    auto refused = bert->arena.request(landing, "PL_LANDED_RES");
    ASSERT_TRUE(refused);
    EXPECT_EQ(net::fields(*refused)[0], "NOK");

    for (const char* gun : {"AF05.AAA01", "AF05.AAA02", "AF05.AAA03"}) {
        // The target id -1 stands where a player's id would be, since the hit is on a ground
        // object named in the next field.
        bert->arena.send("AAA_DMG::" + bert->login.id + ";;-1;;" + gun + ";;" + bert->login.id +
                         ";;bert_adv;;BRAVO;;;;0;;100");
        EXPECT_EQ(carl->arena.payloadOf("AAA_DMG_RPT"), std::string("ALPHA;;") + gun + ";;100;;0");
    }
    EXPECT_EQ(bert->arena.request(landing, "PL_LANDED_RES"), "OK;;AF05");
    auto owners = carl->arena.payloadOf("AF_UPD_RES");
    ASSERT_TRUE(owners);
    EXPECT_NE(owners->find("AF05||BRAVO"), std::string::npos);

    // A balloon shot down comes back after the repair time.
    bert->arena.send("OBB_DMG::" + bert->login.id + ";;-1;;AF03.OBB01;;" + bert->login.id +
                     ";;bert_adv;;BRAVO;;;;0;;100");
    EXPECT_EQ(carl->arena.waitFor("OBB_DMG_RPT::ALPHA;;AF03.OBB01;;100"),
              "OBB_DMG_RPT::ALPHA;;AF03.OBB01;;100;;0");
    // The report ends in 1 for a repair and in 0 for damage, so this cannot be confused with the
    // earlier report.
    EXPECT_EQ(carl->arena.waitFor("OBB_DMG_RPT::ALPHA;;AF03.OBB01;;0;;1", 5s),
              "OBB_DMG_RPT::ALPHA;;AF03.OBB01;;0;;1");
}

TEST_P(AdvancedArenaE2e, APlayerWhoStartsFlyingGetsTheGroundStateAtOnce) {
    auto bert = pilot("bert_late", ArenaKind::Advanced);
    bert->arena.send(update(*bert, "BRAVO", -1389.0f, -847.0f, 0)); // over AF05
    // Waiting for the report after each hit keeps the steps in order. A failing ASSERT leaves only
    // this lambda, not the test.
    auto hit = [&](const std::string& object, int amount) {
        bert->arena.send("AAA_DMG::" + bert->login.id + ";;-1;;" + object + ";;" + bert->login.id +
                         ";;bert_late;;BRAVO;;;;0;;" + std::to_string(amount));
        ASSERT_TRUE(bert->arena.waitFor("AAA_DMG_RPT::ALPHA;;" + object));
    };
    for (const char* gun : {"AF05.AAA01", "AF05.AAA02", "AF05.AAA03"}) hit(gun, 100);
    ASSERT_EQ(bert->arena.request("PL_LANDED_REQ::" + bert->login.id + ";;bert_late;;BRAVO;;AF05;;ALPHA",
                                  "PL_LANDED_RES"),
              "OK;;AF05");
    // A damage of 60 leaves the gun standing, so the state sent to a newcomer must include damaged
    // objects as well as destroyed ones.
    hit("AF03.AAA01", 60);

    // Dora comes in afterwards: her first flight update brings the owners and every damaged object.
    auto dora = pilot("dora_late", ArenaKind::Advanced);
    dora->arena.send(update(*dora, "ALPHA", -561.0f, 1463.0f, 0));
    // The reply to this request marks the end of what the update caused, so the loops can stop
    // there without guessing a waiting time.
    const std::string marker = "TEAM_INFO_REQ::" + dora->login.id;
    dora->arena.send(marker);
    std::vector<std::string> ground;
    std::optional<std::string> owners;
    for (auto m = dora->arena.next(); m && m->rfind("TEAM_INFO_RES", 0) != 0; m = dora->arena.next()) {
        if (m->rfind("AF_UPD_RES::", 0) == 0) owners = *m;
        if (m->find("_DMG_RPT::") != std::string::npos) ground.push_back(*m);
    }
    ASSERT_TRUE(owners);
    EXPECT_NE(owners->find("AF05||BRAVO"), std::string::npos);
    EXPECT_NE(owners->find("AF03||ALPHA"), std::string::npos);
    // The take-over repaired AF05's guns; only AF03.AAA01 carries damage.
    EXPECT_EQ(ground, (std::vector<std::string>{"AAA_DMG_RPT::ALPHA;;AF03.AAA01;;60;;0"}));

    // Only the first update of a flight brings it again.
    dora->arena.send(update(*dora, "ALPHA", -560.0f, 1463.0f, 0));
    dora->arena.send(marker);
    for (auto m = dora->arena.next(); m && m->rfind("TEAM_INFO_RES", 0) != 0; m = dora->arena.next())
        EXPECT_EQ(m->rfind("AF_UPD_RES::", 0), std::string::npos) << *m;
}

class SlowReaderE2e : public ArenaE2e {
protected:
    static server::AccountConfig smallQueues() {
        auto c = testConfig();
        // A batch of 100 chat messages of about 401 bytes is roughly 40 kB and fits in these 65536
        // bytes, while an unread backlog soon does not.
        c.maxSendQueueBytes = 64 * 1024;
        return c;
    }
    SlowReaderE2e() : ArenaE2e(smallQueues()) {}
};

TEST_P(SlowReaderE2e, AClientThatStopsReadingIsDroppedWhileTheOthersKeepReceiving) {
    auto talker = pilot("talker", ArenaKind::Furball);
    auto listener = pilot("listener", ArenaKind::Furball);
    auto sleeper = pilot("sleeper", ArenaKind::Furball);
    // The sleeper never reads; a small receive buffer makes its backlog reach the server's queue soon.
    int small = 4096;
    setsockopt(sleeper->arena.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);

    // All three must fly, because the test later relies on the sleeper's PL_LEFT and on the flying
    // count.
    for (Pilot* p : {talker.get(), listener.get(), sleeper.get()}) p->arena.send(update(*p, "ALPHA", 0, 0, 0));
    const std::string text(380, 'x');
    const int messages = 40000; // about 16 MB of chat for each reader: more than the kernel buffers hold
    const std::string sleeperLeft = "PL_LEFT::" + sleeper->login.id + ";;sleeper";
    std::atomic<bool> sawSleeperLeave{false};
    std::atomic<int> heard[2] = {0, 0};
    // Counts chat only and stops at the full number or after 15 s without a message, so a stalled
    // connection cannot hang the test.
    auto readAll = [&](Pilot& p, std::atomic<int>& got) {
        while (got < messages) {
            auto m = p.arena.next(15s);
            if (!m) break;
            if (m->rfind("PL_MSGA_RES::", 0) == 0) ++got;
            if (*m == sleeperLeft) sawSleeperLeave = true;
        }
        return got.load();
    };
    // If an ASSERT below ends the test early, the destructors of these futures wait for the
    // threads. They are declared after the counters and the lambda, so those outlive the threads
    // using them.
    auto listened = std::async(std::launch::async, [&] { return readAll(*listener, heard[0]); });
    auto echoed = std::async(std::launch::async, [&] { return readAll(*talker, heard[1]); });
    // The readers keep up: the talker runs at most one batch (40 kB, under the queue bound) ahead of
    // the slower of them, however busy the machine is: after each batch it waits until both readers
    // have it all. The sleeper's backlog grows without bound.
    constexpr int BATCH = 100;
    for (int i = 0; i < messages; ++i) {
        ASSERT_TRUE(talker->arena.send("PL_MSGA_REQ::" + talker->login.id + ";;talker;;" + text + ";;"));
        if ((i + 1) % BATCH != 0) continue;
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        // With i = 99 this waits until the slower reader has counted 100.
        while (std::min(heard[0].load(), heard[1].load()) < i + 1 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_GE(std::min(heard[0].load(), heard[1].load()), i + 1) << "a reader stopped receiving";
    }
    // Collecting both results ends the reader threads, so the listener's connection can be read
    // from this thread again.
    EXPECT_EQ(listened.get(), messages);
    EXPECT_EQ(echoed.get(), messages);
    // The server let the sleeper go: the others see it leave.
    EXPECT_TRUE(sawSleeperLeave || listener->arena.waitFor(sleeperLeft, 15s));
    EXPECT_EQ(server.onIo([&] { return server.app().arenas().room(ArenaKind::Furball).flyingCount(); }), 2);
}

// Derived fixtures are suites of their own, so each needs its own line here for its tests to run.
VELKOR_BOTH_STORES(ArenaE2e);
VELKOR_BOTH_STORES(AdvancedArenaE2e);
VELKOR_BOTH_STORES(SlowReaderE2e);

} // namespace
} // namespace servertest
