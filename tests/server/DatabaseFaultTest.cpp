// A server on a PostgreSQL database that restarts under it: what was acknowledged before is still there,
// a request while the database is away is answered with a failure (never an OK that is then lost), the
// health page says so, and the server goes on by itself once the database is back.

#include "server/TestServer.hpp"

#include "net/Grammar.hpp"

#include <thread>

#include <gtest/gtest.h>

namespace servertest {
namespace {

TEST(DatabaseFaults, AServerOutlivesARestartOfItsDatabaseAndLosesNoAcknowledgedChange) {
    PostgresCluster cluster;
    ASSERT_TRUE(cluster.ok()) << cluster.error();
    TestDatabase db(cluster.url());
    ASSERT_TRUE(db.ok()) << db.error();
    auto cfg = testConfig();
    cfg.initialFunds = 5000;
    TestServer s(cfg, db.spec());
    ASSERT_TRUE(s.ok()) << s.error();

    TestClient c(s.port());
    auto l = s.registerAndLogin(c, "durable_pg", "durable_pg@example.com");
    ASSERT_TRUE(l);
    ASSERT_EQ(c.request("AC_PURCHASE_REQ::" + l->auth() + ";;PUP", "AC_PURCHASE_RES"), "OK;;PUP");
    EXPECT_NE(httpGet(s.webPort(), "/health").find("200 OK"), std::string::npos);

    // While the database restarts, a purchase gets no OK; afterwards the server answers again.
    ASSERT_TRUE(cluster.restart()) << cluster.error();
    auto during = c.request("AC_PURCHASE_REQ::" + l->auth() + ";;CAMEL", "AC_PURCHASE_RES");
    ASSERT_TRUE(during) << "a request in flight is answered";
    std::string answered = *during;
    std::optional<std::string> after;
    for (int i = 0; i < 50; ++i) {
        after = c.request("PLAYER_SETTINGS_REQ::" + l->auth(), "PLAYER_SETTINGS_RES");
        if (after && after->rfind("OK", 0) == 0) break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(after && after->rfind("OK", 0) == 0) << "the server did not reconnect";
    EXPECT_NE(httpGet(s.webPort(), "/health").find("200 OK"), std::string::npos);
    auto account = s.onIo([&] { return s.store().accountByName("durable_pg"); });
    ASSERT_TRUE(account);
    auto owned = s.onIo([&] { return s.store().aircraft(account->id); });
    auto has = [&](const std::string& tag) {
        return std::any_of(owned.begin(), owned.end(), [&](const auto& a) { return a.tag == tag; });
    };
    EXPECT_TRUE(has("PUP")) << "acknowledged before the restart";
    // Whatever the answer during the restart was, the database agrees with it.
    EXPECT_EQ(answered == "OK;;CAMEL", has("CAMEL")) << answered;
}

TEST(DatabaseFaults, TheHealthPageTellsWhenTheDatabaseIsGone) {
    auto cluster = std::make_unique<PostgresCluster>();
    ASSERT_TRUE(cluster->ok()) << cluster->error();
    auto db = std::make_unique<TestDatabase>(cluster->url());
    ASSERT_TRUE(db->ok()) << db->error();
    TestServer s(testConfig(), db->spec());
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_NE(httpGet(s.webPort(), "/health").find("200 OK"), std::string::npos);
    db.reset();
    cluster.reset();
    auto health = httpGet(s.webPort(), "/health");
    EXPECT_NE(health.find("503"), std::string::npos) << health;
    auto metrics = httpGet(s.webPort(), "/metrics");
    EXPECT_NE(metrics.find("velkor_database_up 0"), std::string::npos) << metrics;
    // A request now fails plainly; the server itself stays up.
    TestClient c(s.port());
    auto reg = c.request("REG_REQ::lonely;;lonely@example.com;;password123", "REG_RES");
    ASSERT_TRUE(reg);
    EXPECT_NE(*reg, "OK");
}

} // namespace
} // namespace servertest
