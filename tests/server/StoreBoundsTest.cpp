// What one account can make the store keep, and what the rankings read: each player's best race time per
// race and aircraft, the newest mission logs with totals of every flight, and files from before both.
#include "server/TestServer.hpp"
#include "server/store/PgAccountStore.hpp"
#include "server/store/SqliteAccountStore.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

// The e-mail is derived from the name, so different names are enough to avoid a clash of
// addresses. EXPECT is used because an ASSERT can't stand in a function that returns a value.
AccountId addAccount(AccountStore& s, const std::string& name) {
    AccountId id = 0;
    NewAccount a{name, name + "@example.com", "hash", 100, 1, 2, 3, 1, {"PUP_TRN", "PUP", "CAMEL"}, "PUP"};
    EXPECT_EQ(s.createAccount(a, id), CreateResult::Created);
    return id;
}

// Returns -1 when the query gives no row, which can't be mistaken for the count of an empty table.
std::int64_t countRows(SqliteDatabase& db, const char* sql) {
    auto st = db.prepare(sql);
    return st.row() ? st.integer(0) : -1;
}

// Takes the abstract store, so the same cases run against SQLite and PostgreSQL.
void checkRaceRanking(AccountStore& s) {
    AccountId ann = addAccount(s, "ann"), bob = addAccount(s, "bob"), cid = addAccount(s, "cid");
    struct Run {
        AccountId who;
        const char* race;
        const char* aircraft;
        std::int64_t millis;
        const char* text;
    };
    // The order matters. For ann in the PUP a faster run must replace the first and a slower one
    // must not replace the second. Bob repeats his time with the text "1:01.0", which must not
    // displace the stored one. Cid's one-second run belongs to another race and must stay out of
    // RACE1.
    const Run runs[] = {
        {ann, "RACE1", "PUP", 65000, "1:05.00"},   {ann, "RACE1", "PUP", 61000, "1:01.00"},
        {ann, "RACE1", "PUP", 70000, "1:10.00"},   {ann, "RACE1", "CAMEL", 59000, "0:59.00"},
        {bob, "RACE1", "PUP", 61000, "1:01.00"},   {bob, "RACE1", "PUP", 61000, "1:01.0"},
        {cid, "RACE1", "CAMEL", 58000, "0:58.00"}, {cid, "CHALLANGE1", "PUP", 1000, "0:01.00"},
    };
    for (const Run& r : runs) ASSERT_TRUE(s.addRaceScore(r.who, r.race, r.aircraft, r.millis, r.text, 5));

    struct Expect {
        const char* aircraft;
        std::vector<std::string> lines; // name aircraft time, fastest first, ties by name
    };
    // An empty aircraft means the best time in any of them, one line per player: ann appears with
    // the 59000 of the CAMEL and not again with the 61000 of the PUP. In the PUP ann and bob tie
    // at 61000, so the name decides.
    const Expect expected[] = {
        {"PUP", {"ann PUP 1:01.00", "bob PUP 1:01.00"}},
        {"CAMEL", {"cid CAMEL 0:58.00", "ann CAMEL 0:59.00"}},
        {"", {"cid CAMEL 0:58.00", "ann CAMEL 0:59.00", "bob PUP 1:01.00"}},
        {"PUP_TRN", {}},
    };
    for (const Expect& e : expected) {
        std::vector<std::string> got;
        for (const RaceEntry& r : s.topRace("RACE1", e.aircraft, 10))
            got.push_back(r.name + " " + r.aircraft + " " + r.timeText);
        EXPECT_EQ(got, e.lines) << "aircraft '" << e.aircraft << "'";
    }
    // Three players have a time in this race, so the limit of two has to cut one off.
    EXPECT_EQ(s.topRace("RACE1", "", 2).size(), 2u);
    EXPECT_EQ(s.bestRace(ann, "RACE1", "PUP")->millis, 61000);
    EXPECT_EQ(s.bestRace(ann, "RACE1", "")->aircraft, "CAMEL");
    EXPECT_FALSE(s.bestRace(bob, "RACE1", "CAMEL"));
    EXPECT_EQ(s.bestRace(cid, "CHALLANGE1", "PUP")->timeText, "0:01.00");
    EXPECT_TRUE(s.topRace("CHALLANGE1", "CAMEL", 10).empty());
}

void checkMissionLogBound(AccountStore& s) {
    AccountId id = addAccount(s, "pilot"), other = addAccount(s, "other");
    // The other account gets one flight, older than all that follow. It must survive the pilot's
    // flood of logs, which shows that the bound counts per account and not over the whole table.
    ASSERT_TRUE(s.addMissionLog(other, {1, "Furball", "PUP", 7, "ONGROUND", "NONE", 10, 1, 2}));
    // 25 flights more than the store keeps, so exactly the 25 oldest have to go.
    const int flights = kMissionLogsPerAccount + 25;
    for (int i = 0; i < flights; ++i)
        ASSERT_TRUE(s.addMissionLog(id, {1000 + i, "Furball", "PUP", 2, "ONGROUND", "NONE", 3, 1, i % 2}));
    std::vector<MissionLog> kept = s.missionLogs(id);
    ASSERT_EQ(kept.size(), static_cast<size_t>(kMissionLogsPerAccount));
    // Logs come newest first. The times run from 1000 to 1000 + flights - 1, and with the 25
    // oldest dropped the last one kept is from 1025.
    EXPECT_EQ(kept.front().at, 1000 + flights - 1);
    EXPECT_EQ(kept.back().at, 1000 + flights - kMissionLogsPerAccount);
    EXPECT_EQ(s.lastMissionTime(id), 1000 + flights - 1);
    FlightSummary f = s.flightSummary(id);
    // The totals include the dropped flights: 2 minutes, 3 points and one air kill for each. A
    // ground kill comes with odd i, which makes flights / 2 rounded down.
    EXPECT_EQ(f.missions, flights);
    EXPECT_EQ(f.minutes, 2 * flights);
    EXPECT_EQ(f.score, 3 * flights);
    EXPECT_EQ(f.airKills, flights);
    EXPECT_EQ(f.groundKills, flights / 2);
    EXPECT_EQ(s.missionLogs(other).size(), 1u);
    EXPECT_EQ(s.flightSummary(other).groundKills, 2);

    // Both accounts start with the same score, so this puts the pilot in front for a list of one.
    // The ranking, too, must show the totals of every flight and not the count of logs still kept.
    ASSERT_TRUE(s.setInventory(id, InventoryField::Score, 50));
    auto top = s.topPlayers(1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, "pilot");
    EXPECT_EQ(top[0].missions, flights);
    EXPECT_EQ(top[0].airKills, flights);
}

// Changes scores and memberships in different orders and compares the whole ranking after each
// stage, so that a total which misses one kind of change shows up.
void checkSquadRanking(AccountStore& s) {
    AccountId ann = addAccount(s, "ann"), bob = addAccount(s, "bob"), cid = addAccount(s, "cid"),
              dan = addAccount(s, "dan");
    SquadId aces = *s.createSquad("ACE", "Aces", 1), hats = *s.createSquad("HAT", "Hats", 1);
    // A squadron without members must still be listed, with zeros and an empty commander.
    SquadId empty = *s.createSquad("NIL", "Nobody", 1);
    (void)empty;
    auto ranking = [&] {
        std::vector<std::string> out;
        for (const SquadScore& q : s.squadScores(10))
            out.push_back(q.tag + " " + std::to_string(q.score) + " " + std::to_string(q.members) + " " +
                          q.commander);
        return out;
    };
    // Ann has her score before she joins and bob gets his after joining, so both paths must reach
    // the total: 100 + 30 = 130. Dan still has his starting score of 0, which leaves HAT at cid's
    // 120.
    ASSERT_TRUE(s.setInventory(ann, InventoryField::Score, 100));
    ASSERT_TRUE(s.setMembership(ann, aces, "CO"));
    ASSERT_TRUE(s.setMembership(bob, aces, ""));
    ASSERT_TRUE(s.setInventory(bob, InventoryField::Score, 30));
    ASSERT_TRUE(s.setInventory(cid, InventoryField::Score, 120));
    ASSERT_TRUE(s.setMembership(cid, hats, "CO"));
    ASSERT_TRUE(s.setMembership(dan, hats, "XO"));
    EXPECT_EQ(ranking(), (std::vector<std::string>{"ACE 130 2 ann", "HAT 120 2 cid", "NIL 0 0 "}));
    // A member moves, a score grows, an account goes, a squadron is dissolved.
    ASSERT_TRUE(s.setMembership(bob, hats, ""));
    ASSERT_TRUE(s.setInventory(dan, InventoryField::Score, 5));
    // Bob took his 30 points along: ACE falls to 130 - 30 = 100, and HAT rises to 120 + 30 + 5 =
    // 155 and takes the lead.
    EXPECT_EQ(ranking(), (std::vector<std::string>{"HAT 155 3 cid", "ACE 100 1 ann", "NIL 0 0 "}));
    ASSERT_TRUE(s.removeAccount(cid));
    // Without cid HAT has 155 - 120 = 35 points and two members. The commander is empty, because
    // the store does not promote the XO by itself.
    EXPECT_EQ(ranking(), (std::vector<std::string>{"ACE 100 1 ann", "HAT 35 2 ", "NIL 0 0 "}));
    ASSERT_TRUE(s.removeSquad(aces));
    // Removing a squadron clears the membership of its players but keeps their accounts.
    EXPECT_FALSE(s.accountById(ann)->squad);
    EXPECT_EQ(ranking(), (std::vector<std::string>{"HAT 35 2 ", "NIL 0 0 "}));
    EXPECT_EQ(s.squadScores(1).size(), 1u);
}

/// The same cases against SQLite and PostgreSQL, each on a fresh database.
class StoreBounds : public servertest::BothStores {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error();
        ASSERT_TRUE(store->ok());
    }
    // Must stay declared before `store`, whose initializer reads it. In the reverse order of
    // destruction the store is then closed before its database goes.
    servertest::TestDatabase db;
    // If the database can't be had, an in-memory store takes its place, so the pointer is valid
    // until SetUp reports the failure. The casts give the branches of the conditional one common
    // type.
    std::unique_ptr<AccountStore> store =
        !db.ok() ? std::unique_ptr<AccountStore>(std::make_unique<SqliteAccountStore>(":memory:"))
        : db.kind() == servertest::StoreKind::Postgres
            ? std::unique_ptr<AccountStore>(std::make_unique<PgAccountStore>(db.spec()))
            : std::unique_ptr<AccountStore>(std::make_unique<SqliteAccountStore>(db.spec()));
};

TEST_P(StoreBounds, SquadScoresFollowEveryChangeOfTheirMembers) {
    checkSquadRanking(*store);
}

TEST_P(StoreBounds, RaceTimesKeepEachPlayersBestPerAircraft) {
    checkRaceRanking(*store);
}

TEST_P(StoreBounds, MissionLogsKeepTheNewestAndTotalsCountAll) {
    checkMissionLogBound(*store);
}

VELKOR_BOTH_STORES(StoreBounds);

TEST(SqliteStoreBounds, RepeatedRaceTimesStoreNoMoreRows) {
    SqliteAccountStore s(":memory:");
    AccountId id = addAccount(s, "spammer");
    // The times fall with i, so every run is a new best, the case in which rows would pile up
    // fastest if each were stored. The remainders by 2 and 3 go through all four pairs of race and
    // aircraft.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(
            s.addRaceScore(id, i % 2 ? "RACE1" : "CHALLANGE1", i % 3 ? "PUP" : "CAMEL", 100000 - i, "1", 1));
    // Two races, two aircraft, plus the best in any aircraft per race.
    EXPECT_EQ(countRows(s.database(), "SELECT COUNT(*) FROM race_best"), 6);
    // RACE1 gets the odd values of i, so the last run, i = 1999, holds its record of 98001.
    EXPECT_EQ(s.bestRace(id, "RACE1", "")->millis, 100000 - 1999);
}

TEST(SqliteStoreBounds, OnlyTheNewestMissionLogsAreKept) {
    SqliteAccountStore s(":memory:");
    checkMissionLogBound(s);
    // Counts the rows themselves, since missionLogs() could hide surplus ones. The one on top is
    // the other account's single flight.
    EXPECT_EQ(countRows(s.database(), "SELECT COUNT(*) FROM mission_logs"), kMissionLogsPerAccount + 1);
}

TEST(SqliteStoreBounds, AFileFromBeforeTheBoundsIsFoldedOnOpen) {
    // A file on disk is needed, as an in-memory database would be gone between the two openings.
    servertest::TempDir dir;
    std::string path = (dir.path() / "old.db").string();
    AccountId ann = 0, bob = 0;
    {
        // The store first creates its tables and the accounts. The inner block closes it before
        // the file is changed behind its back.
        SqliteAccountStore s(path);
        ann = addAccount(s, "ann");
        bob = addAccount(s, "bob");
    }
    {
        // The layout older servers wrote: every run a row, no totals.
        SqliteDatabase db(path);
        // user_version is a number SQLite keeps in the file for the application. It goes back to 0
        // together with the old table, so the file no longer claims a newer layout.
        ASSERT_TRUE(db.script(
            "CREATE TABLE race_scores (id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL, "
            "race TEXT NOT NULL, aircraft TEXT NOT NULL, millis INTEGER NOT NULL, time_text TEXT NOT NULL, "
            "at INTEGER NOT NULL); PRAGMA user_version = 0;"));
        // Squadron totals as they were before they were kept: nothing.
        ASSERT_TRUE(
            db.script("DROP TRIGGER squad_totals_insert; DROP TRIGGER squad_totals_update; "
                      "DROP TRIGGER squad_totals_delete; DROP INDEX squads_rank; "
                      "ALTER TABLE squads DROP COLUMN score; ALTER TABLE squads DROP COLUMN members;"));
        // The triggers are gone by now, so neither this row nor the update after it leaves a total
        // behind. The next opening has to work them out from the accounts.
        auto squad = db.prepare("INSERT INTO squads (tag, name, created) VALUES ('ACE', 'Aces', 1)");
        ASSERT_TRUE(squad.exec());
        // The squadron is the first row of its table and so has id 1. With no WHERE clause both
        // accounts join it with 40 points each.
        ASSERT_TRUE(db.prepare("UPDATE accounts SET squad_id = 1, score = 40").exec());
        const char* insert = "INSERT INTO race_scores (account_id, race, aircraft, millis, time_text, at) "
                             "VALUES (?, ?, ?, ?, ?, 1)";
        // Ann's slower PUP run comes first, so the conversion has to pick the smallest time and
        // not the first row. Bob ties with her 62000 to test the order by name.
        db.prepare(insert).bind(ann).bind("RACE1").bind("PUP").bind(64000).bind("1:04.00").exec();
        db.prepare(insert).bind(ann).bind("RACE1").bind("PUP").bind(62000).bind("1:02.00").exec();
        db.prepare(insert).bind(ann).bind("RACE1").bind("CAMEL").bind(63000).bind("1:03.00").exec();
        db.prepare(insert).bind(bob).bind("RACE1").bind("PUP").bind(62000).bind("1:02.0").exec();
        const char* log = "INSERT INTO mission_logs (account_id, at, scene, aircraft, duration, air_state, "
                          "dmg_state, score, air_kills, ground_kills) VALUES (?, ?, 'Furball', 'PUP', ?, "
                          "'ONGROUND', 'NONE', 4, 1, 0)";
        db.prepare(log).bind(ann).bind(10).bind(5).exec();
        db.prepare(log).bind(ann).bind(20).bind(6).exec();
    }
    // Opening the file again must do the whole conversion. The checks below read its results
    // without writing anything more.
    SqliteAccountStore s(path);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(countRows(s.database(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'race_scores'"), 0);
    EXPECT_EQ(s.bestRace(ann, "RACE1", "PUP")->timeText, "1:02.00");
    // Ann's best in any aircraft is the PUP with 62000, ahead of the CAMEL with 63000.
    EXPECT_EQ(s.bestRace(ann, "RACE1", "")->timeText, "1:02.00");
    EXPECT_EQ(s.bestRace(ann, "RACE1", "CAMEL")->millis, 63000);
    auto top = s.topRace("RACE1", "", 10);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].name, "ann");
    EXPECT_EQ(top[1].timeText, "1:02.0");
    FlightSummary f = s.flightSummary(ann);
    // The totals are made from the two old logs: 5 + 6 = 11 minutes and 4 + 4 = 8 points.
    EXPECT_EQ(f.missions, 2);
    EXPECT_EQ(f.minutes, 11);
    EXPECT_EQ(f.score, 8);
    EXPECT_EQ(s.lastMissionTime(ann), 20);
    auto squads = s.squadScores(10);
    ASSERT_EQ(squads.size(), 1u);
    // 40 + 40 = 80, summed from the accounts, as the file held no totals.
    EXPECT_EQ(squads[0].score, 80);
    EXPECT_EQ(squads[0].members, 2);
}

} // namespace
} // namespace server
