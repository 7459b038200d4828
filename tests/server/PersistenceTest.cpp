// A restart keeps every account: in process, and with the real executable stopped by SIGTERM, on each
// store.

#include "server/ServerProcess.hpp"
#include "server/TestServer.hpp"

#include "net/Grammar.hpp"

#include <csignal>
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

namespace servertest {
namespace {

// Takes the store kind as its parameter, so each TEST_P below is written once and runs against
// each store.
class Persistence : public BothStores {};

TEST_P(Persistence, AccountsSurviveARestart) {
    // Declared outside the inner block so that the database outlives the first server and the
    // second one opens the same data.
    TestDatabase kept;
    ASSERT_TRUE(kept.ok()) << kept.error();
    const std::string& db = kept.spec();
    auto cfg = testConfig();
    cfg.initialFunds = 3000;
    cfg.initialGold = 20;
    std::string token;
    {
        // The block destroys this server before the next one starts. Two servers alive on one
        // SQLite file would be refused.
        TestServer s(cfg, db);
        ASSERT_TRUE(s.ok()) << s.error();
        TestClient c(s.port());
        auto l = s.registerAndLogin(c, "keeper", "keeper@example.com");
        ASSERT_TRUE(l);
        token = l->auth();
        ASSERT_EQ(c.request("AC_PURCHASE_REQ::" + l->auth() + ";;PUP", "AC_PURCHASE_RES"), "OK;;PUP");
        ASSERT_EQ(c.request("PLAYER_SETTINGS_UPDATE_REQ::" + l->auth() + ";;Camera;;Fov;;75",
                            "PLAYER_SETTINGS_UPDATE_RES"),
                  "OK");
    }
    TestServer s(cfg, db);
    ASSERT_TRUE(s.ok()) << s.error();
    TestClient c(s.port());
    // The session token is still valid, and so is the password.
    auto settings = c.request("PLAYER_SETTINGS_REQ::" + token, "PLAYER_SETTINGS_RES");
    ASSERT_TRUE(settings);
    // The leading newline ties the match to the start of a settings line.
    EXPECT_NE(settings->find("\nAircraft;;PUP;;1|1|1"), std::string::npos);
    // Buying the PUP took 1000 of the initial 3000. Finding 2000 shows that the charge was stored
    // together with the aircraft.
    EXPECT_NE(settings->find("\nPlayer;;Funds;;2000"), std::string::npos);
    // The value was sent as 75 and comes back as 75.00, so the comparison is with the server's own
    // form of the number.
    EXPECT_NE(settings->find("\nCamera;;Fov;;75.00"), std::string::npos);
    EXPECT_EQ(
        net::fields(c.request("LOGIN_REQ::keeper;;keeper@example.com;;password123", "LOGIN_RES").value())[0],
        "OK");
}

TEST_P(Persistence, EconomyCountersSurviveARestart) {
    TestDatabase kept;
    ASSERT_TRUE(kept.ok()) << kept.error();
    const std::string& db = kept.spec();
    auto cfg = testConfig();
    // One unit of fuel and one advert refill an hour are the smallest figures that let the test
    // use up the allowance before the restart.
    cfg.initialFuel = 1;
    cfg.adFuelPerHour = 1;
    std::string auth;
    // Captures auth by reference because the log-in fills it in later. A missing answer becomes a
    // text of its own, so it matches neither OK nor FAILED.
    auto update = [&](TestClient& c, const std::string& value) {
        auto r = c.request("PLAYER_SETTINGS_UPDATE_REQ::" + auth + ";;Player;;Fuel;;" + value,
                           "PLAYER_SETTINGS_UPDATE_RES");
        return r ? net::fields(*r)[0] : "NO ANSWER";
    };
    {
        TestServer s(cfg, db);
        ASSERT_TRUE(s.ok()) << s.error();
        TestClient c(s.port());
        auto l = s.registerAndLogin(c, "counted", "counted@example.com");
        ASSERT_TRUE(l);
        auth = l->auth();
        EXPECT_EQ(update(c, "0"), "OK"); // a briefing's charge
        EXPECT_EQ(update(c, "9"), "OK"); // the hour's one advert refill
    }
    TestServer s(cfg, db);
    ASSERT_TRUE(s.ok()) << s.error();
    TestClient c(s.port());
    // Flies the fuel down from 9 to 0 in nine single steps, each of which must be accepted. From
    // 0, the next jump to 9 can then be nothing but another refill.
    for (int f = 8; f >= 0; --f) ASSERT_EQ(update(c, std::to_string(f)), "OK");
    // The refill of this hour was spent before the restart.
    EXPECT_EQ(update(c, "9"), "FAILED");
    // Moves the server's time on by an hour without waiting, after which the same request is
    // accepted.
    s.advance(std::chrono::hours(1));
    EXPECT_EQ(update(c, "9"), "OK");
    // The counters are the server's: they are not part of the settings text.
    auto text = c.request("PLAYER_SETTINGS_REQ::" + auth, "PLAYER_SETTINGS_RES").value_or("");
    EXPECT_NE(text.find("\nPlayer;;Fuel;;9"), std::string::npos);
    EXPECT_EQ(text.find("_economy"), std::string::npos);
    // A client must not be able to reset its own counters by writing them as a setting. rfind with
    // position 0 tests for a prefix, and a missing answer turns into an empty text, which fails
    // the check.
    EXPECT_EQ(c.request("PLAYER_SETTINGS_UPDATE_REQ::" + auth + ";;_economy;;counters;;0|0|0|0||",
                        "PLAYER_SETTINGS_UPDATE_RES")
                  .value_or("")
                  .rfind("FAILED", 0),
              0u);
}

TEST(SqlitePersistence, ASecondServerOnTheSameFileIsRefused) {
    TempDir dir;
    auto db = (dir.path() / "one.db").string();
    // The first server has to stay alive while the second one starts, since its hold on the file
    // is what causes the refusal.
    TestServer first(testConfig(), db);
    ASSERT_TRUE(first.ok()) << first.error();
    TestServer second(testConfig(), db);
    EXPECT_FALSE(second.ok());
    EXPECT_NE(second.error().find("in use"), std::string::npos);
}

TEST(SqlitePersistence, ADatabaseThatCannotBeOpenedSaysWhy) {
    TempDir dir;
    std::ofstream(dir.path() / "plain-file") << "x";
    // A directory that cannot hold the file (as root, a read-only one would not stop us).
    TestServer s(testConfig(), (dir.path() / "plain-file" / "velkor.db").string());
    EXPECT_FALSE(s.ok());
    // The failure must not be reported as a file in use, which would send the operator looking for
    // a second server.
    EXPECT_EQ(s.error().find("in use"), std::string::npos) << s.error();
    EXPECT_NE(s.error().find("Not a directory"), std::string::npos) << s.error();
}

TEST_P(Persistence, TheExecutableStopsCleanlyOnSigtermAndKeepsAccounts) {
    TempDir dir;
    TestDatabase kept;
    ASSERT_TRUE(kept.ok()) << kept.error();
    const std::string& db = kept.spec();
    std::string config = (dir.path() / "config.json").string();
    // The version in this file is an unusual one, so the VERSION_RES answer below also proves that
    // the executable read its --config.
    std::ofstream(config) << R"({"passwordHash": {"preset": "minimum"}, "version": "9.9"})";
    const std::vector<std::string> args{"--base-port", "0",    "--db",        db,
                                        "--config",    config, "--log-level", "warn"};
    {
        ServerProcess p;
        ASSERT_TRUE(p.start(args));
        // Base port 0 fixes no port number, so the client takes the real one from the started
        // process.
        TestClient c(p.ports.account);
        EXPECT_EQ(c.request("VERSION_REQ::UNKNOWN;;UNKNOWN", "VERSION_RES"), "OK;;9.9");
        EXPECT_EQ(c.request("REG_REQ::survivor;;survivor@example.com;;password123", "REG_RES"), "OK");
        // The account was made just before the signal. The second process finding it again shows
        // that the shutdown lost no answered registration.
        EXPECT_EQ(p.stop(SIGTERM), 0);
    }
    ServerProcess p;
    ASSERT_TRUE(p.start(args));
    TestClient c(p.ports.account);
    auto r = c.request("LOGIN_REQ::survivor;;survivor@example.com;;password123", "LOGIN_RES");
    ASSERT_TRUE(r);
    EXPECT_EQ(net::fields(*r)[0], "OK");
    // The second run ends with SIGINT, so both stop signals are checked for exit status 0.
    EXPECT_EQ(p.stop(SIGINT), 0);
}

VELKOR_BOTH_STORES(Persistence);

} // namespace
} // namespace servertest
