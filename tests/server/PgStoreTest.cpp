// What only the PostgreSQL store meets: connection strings that are wrong, schemas of other versions or
// other applications, users without rights, processes starting together, and a database that restarts.

#include "server/TestServer.hpp"
#include "server/store/PgAccountStore.hpp"
#include "server/store/PgSchema.hpp"

#include <thread>

#include <gtest/gtest.h>

namespace server {
namespace {

using servertest::PostgresCluster;
using servertest::TestDatabase;

// The fields are filled by position, so their order must follow NewAccount. The restart test
// relies on the gold of 2 given here.
NewAccount newAccount(const std::string& name, const std::string& email) {
    return {name, email, "hash", 100, 1, 2, 3, 1, {"PUP_TRN", "PUP"}, "PUP"};
}

/// One value a query returns, as text ("" when it fails).
std::string scalar(const std::string& url, const std::string& sql) {
    // Opens a connection of its own for each call, so it sees committed data and not what a store
    // under test still holds in a transaction.
    PgConnection c;
    std::string error;
    if (!c.open(url, error)) return "";
    return c.query(sql).text(0, 0);
}

// Joins the table names in alphabetical order so that a plain text comparison works. string_agg
// gives NULL over no rows, which COALESCE turns into an empty text.
std::string publicTables(const std::string& url) {
    return scalar(url, "SELECT COALESCE(string_agg(tablename, ',' ORDER BY tablename), '') FROM pg_tables "
                       "WHERE schemaname = 'public'");
}

// GoogleTest builds a new fixture for each test, so each one starts with its own database. A
// failed assertion in SetUp skips the test body.
class PgStore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.ok()) << db.error(); }
    TestDatabase db{servertest::StoreKind::Postgres};
};

TEST_F(PgStore, BadConnectionStringsNameWhatIsWrongButNeverThePassword) {
    // An unmistakable text, so that finding it in an error message can only mean that the password
    // leaked into it.
    const std::string secret = "not-the-password-7731";
    std::string wrongPassword = servertest::withUser(db.spec(), "velkor_admin", secret);
    struct Case {
        std::string url;
        std::string says;
    };
    // Covers three stages of failure: the log-in, the choice of database and the name lookup.
    // Names under .invalid are reserved and never resolve, so the last case needs no particular
    // network.
    for (const Case& c : std::vector<Case>{
             {wrongPassword, "password authentication failed"},
             {servertest::withDatabase(db.spec(), "no_such_database_here"), "does not exist"},
             {"postgresql://velkor_admin:" + secret + "@no-such-host.invalid:5432/postgres",
              "no-such-host.invalid"},
         }) {
        PgAccountStore s(c.url);
        EXPECT_FALSE(s.ok()) << c.says;
        EXPECT_NE(s.error().find(c.says), std::string::npos) << s.error();
        EXPECT_EQ(s.error().find(secret), std::string::npos) << s.error();
    }
}

TEST_F(PgStore, ASchemaOfANewerVersionIsRefusedAndLeftAlone) {
    { ASSERT_TRUE(PgAccountStore(db.spec()).ok()); }
    // The temporary store above made the schema and is gone by now, so the version can be changed
    // with no store attached.
    ASSERT_EQ(scalar(db.spec(), "SELECT version FROM velkor_schema"), std::to_string(pgSchemaVersion()));
    ASSERT_TRUE(servertest::runSql(db.spec(), "UPDATE velkor_schema SET version = 99"));
    PgAccountStore s(db.spec());
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error().find("version 99"), std::string::npos) << s.error();
    // The refused store must not have written its own version over the newer one.
    EXPECT_EQ(scalar(db.spec(), "SELECT version FROM velkor_schema"), "99");
}

TEST_F(PgStore, AnOlderSchemaIsUpgradedInPlace) {
    {
        PgConnection c;
        std::string error;
        ASSERT_TRUE(c.open(db.spec(), error)) << error;
        // The last argument stops the migration at version 1, which gives a real old schema to
        // upgrade instead of a hand-written copy.
        ASSERT_TRUE(pgMigrate(c, error, 1)) << error;
        // The first account in a new database gets id 1, which the race and mission rows below
        // refer to.
        ASSERT_TRUE(
            c.query("INSERT INTO accounts (name, email, pwhash, created) VALUES ('old', 'o@e.com', 'h', 1)")
                .ok());
        // Every race time was a row once, and the summary added up every mission log.
        ASSERT_TRUE(
            c.script("INSERT INTO race_scores (account_id, race, aircraft, millis, time_text, at) VALUES "
                     "(1, 'R1', 'PUP', 9000, '0:09', 1), (1, 'R1', 'PUP', 8000, '0:08', 2), "
                     "(1, 'R1', 'CAMEL', 8500, '0:08.5', 3);"
                     "INSERT INTO mission_logs (account_id, at, scene, aircraft, duration, air_state, "
                     "dmg_state, score, air_kills, ground_kills) VALUES "
                     "(1, 5, 'Furball', 'PUP', 10, 'ONGROUND', 'NONE', 3, 2, 1), "
                     "(1, 6, 'Furball', 'PUP', 20, 'ONGROUND', 'NONE', 4, 1, 0);",
                     &error))
            << error;
    }
    ASSERT_EQ(scalar(db.spec(), "SELECT version FROM velkor_schema"), "1");
    // to_regclass gives NULL for a table that does not exist, and PostgreSQL writes a true boolean
    // as "t".
    ASSERT_EQ(scalar(db.spec(), "SELECT to_regclass('kill_ledger') IS NULL"), "t");
    PgAccountStore s(db.spec());
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(scalar(db.spec(), "SELECT version FROM velkor_schema"), std::to_string(pgSchemaVersion()));
    EXPECT_EQ(scalar(db.spec(), "SELECT to_regclass('kill_ledger') IS NOT NULL"), "t");
    // The row was stored as 'old', so this also checks that the lookup by name ignores case.
    auto old = s.accountByName("OLD");
    ASSERT_TRUE(old) << "rows of the older schema stay";
    // Of the two PUP rows, 9000 and 8000, the upgrade keeps the faster. The CAMEL time stays a
    // separate best.
    EXPECT_EQ(s.bestRace(old->id, "R1", "PUP")->millis, 8000);
    EXPECT_EQ(s.bestRace(old->id, "R1", "CAMEL")->millis, 8500);
    // The account has a best time in each of two aircraft, yet the list shows it once, with 8000
    // and not 8500.
    auto top = s.topRace("R1", "", 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].millis, 8000);
    // The two old flights add up to 10 + 20 = 30 minutes and 2 + 1 = 3 air kills.
    auto summary = s.flightSummary(old->id);
    EXPECT_EQ(summary.missions, 2);
    EXPECT_EQ(summary.minutes, 30);
    EXPECT_EQ(summary.airKills, 3);
    s.addMissionLog(old->id, {7, "Furball", "PUP", 5, "ONGROUND", "NONE", 1, 1, 1});
    EXPECT_EQ(s.flightSummary(old->id).missions, 3) << "new flights add to the folded totals";
}

TEST_F(PgStore, ADatabaseOfAnotherApplicationIsRefused) {
    // This table shares a name with one of the store's own but comes without a version table. The
    // store must refuse it instead of building around it.
    ASSERT_TRUE(servertest::runSql(db.spec(), "CREATE TABLE accounts (login TEXT)"));
    PgAccountStore s(db.spec());
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error().find("no schema version"), std::string::npos) << s.error();
    EXPECT_EQ(publicTables(db.spec()), "accounts");
}

TEST_F(PgStore, AFailedSchemaLeavesNothingHalfMade) {
    // A table in the way of a later step: everything the earlier steps made is rolled back.
    ASSERT_TRUE(servertest::runSql(db.spec(), "CREATE TABLE race_scores (x INTEGER)"));
    PgAccountStore s(db.spec());
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error().find("race_scores"), std::string::npos) << s.error();
    // Only the table that was in the way is left, so a later start after its removal would begin
    // from an empty database.
    EXPECT_EQ(publicTables(db.spec()), "race_scores");
}

TEST_F(PgStore, AUserWithoutRightsIsToldSoAndNothingIsMade) {
    // Roles belong to the whole PostgreSQL cluster, not to one database. The database name keeps
    // this one apart from other tests, and it has to be dropped separately at the end.
    std::string role = "limited_" + db.name();
    ASSERT_TRUE(servertest::runSql(db.adminUrl(), "CREATE ROLE " + role + " LOGIN PASSWORD 'limited-pw'"));
    std::string url = servertest::withUser(db.spec(), role, "limited-pw");
    {
        PgAccountStore s(url);
        EXPECT_FALSE(s.ok());
        EXPECT_NE(s.error().find("permission denied"), std::string::npos) << s.error();
        EXPECT_EQ(s.error().find("limited-pw"), std::string::npos) << s.error();
    }
    EXPECT_EQ(publicTables(db.spec()), "");
    servertest::runSql(db.adminUrl(), "DROP ROLE " + role);
}

// Six stores open an empty database at once. Each must come up, whichever of them gets to make the
// schema.
TEST_F(PgStore, ProcessesStartingTogetherMakeTheSchemaOnce) {
    constexpr int kStarters = 6;
    std::vector<std::thread> threads;
    // Holds int and not bool because std::vector<bool> packs its elements into shared words, and
    // threads writing neighbouring ones would race.
    std::vector<int> ok(kStarters, 0);
    for (int i = 0; i < kStarters; ++i)
        threads.emplace_back([&, i] { ok[static_cast<std::size_t>(i)] = PgAccountStore(db.spec()).ok(); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kStarters; ++i) EXPECT_TRUE(ok[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(scalar(db.spec(), "SELECT count(*) FROM velkor_schema"), "1");
}

TEST(PgStoreFaults, ADatabaseRestartFailsTheCallInFlightAndThenGoesOn) {
    // Uses a cluster of its own, since restarting a shared one would cut off the other tests'
    // connections.
    PostgresCluster cluster;
    ASSERT_TRUE(cluster.ok()) << cluster.error();
    TestDatabase db(cluster.url());
    ASSERT_TRUE(db.ok()) << db.error();
    PgAccountStore s(db.spec());
    ASSERT_TRUE(s.ok()) << s.error();
    AccountId id = 0;
    ASSERT_EQ(s.createAccount(newAccount("steady", "steady@example.com"), id), CreateResult::Created);
    // Committed before the restart, so 500 is the value that must survive it.
    ASSERT_TRUE(s.setInventory(id, InventoryField::Funds, 500));

    // The server goes away in the middle of a money change: nothing of it may commit.
    bool committed = s.transaction([&] {
        // This write succeeds inside the open transaction. The restart then ends the connection,
        // so the gold change fails and the callback returns false.
        if (!s.setInventory(id, InventoryField::Funds, 100)) return false;
        EXPECT_TRUE(cluster.restart()) << cluster.error();
        return s.setInventory(id, InventoryField::Gold, 999);
    });
    EXPECT_FALSE(committed);

    // The store reconnects by itself within a few calls.
    std::optional<Account> a;
    // Tries up to 50 times with a pause of 100 ms, about five seconds of waiting. A call that
    // finds the connection lost may return nothing.
    for (int i = 0; i < 50 && !a; ++i) {
        a = s.accountById(id);
        if (!a) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(a) << "the store did not reconnect";
    // Neither half of the change remains: funds are 500 and not 100, and gold is still 2 and not
    // 999.
    EXPECT_EQ(a->funds, 500);
    EXPECT_EQ(a->gold, 2);
    EXPECT_TRUE(s.setInventory(id, InventoryField::Funds, 600));
    EXPECT_EQ(s.accountById(id)->funds, 600);
}

} // namespace
} // namespace server
