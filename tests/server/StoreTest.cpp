/*
 * Checks the account store through its interface, with no server or network in between, and holds
 * the SQLite and PostgreSQL versions to the same results. For each case the fixture opens a
 * database and a store on it; the test fills it with the store's own calls and compares what other
 * calls read back. The cases share no data, but within one case the steps build on each other, so
 * their order counts. Returned values matter as much as stored ones: a refused duplicate or an
 * unknown item is expected as false or as an empty optional.
 */
#include "server/TestServer.hpp"
#include "server/store/PgAccountStore.hpp"
#include "server/store/SqliteAccountStore.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

using servertest::StoreKind;
using servertest::TestDatabase;

// Also called a second time on the same TestDatabase by the reopening test, so it must not depend
// on the database being empty.
std::unique_ptr<AccountStore> openStore(const TestDatabase& db) {
    if (db.kind() == StoreKind::Postgres) return std::make_unique<PgAccountStore>(db.spec());
    return std::make_unique<SqliteAccountStore>(db.spec());
}

/// Every case runs against SQLite and against PostgreSQL, each on a fresh database.
class Store : public servertest::BothStores {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error();
        ASSERT_TRUE(store->ok());
    }

    // Declared first because the initializer of `store` uses it, and destroyed last, after the
    // store has let go of it.
    TestDatabase db;
    // Without its database the case fails in SetUp; the placeholder only keeps `s` bound.
    std::unique_ptr<AccountStore> store =
        db.ok() ? openStore(db) : std::make_unique<SqliteAccountStore>(":memory:");
    // Bound once, when the fixture is built. After store.reset() it refers to a destroyed object
    // and must not be used, and it does not follow a new store either.
    AccountStore& s = *store;
};

// The starting values count in the tests: 1 is the funds the rollback case expects to find again,
// and the two aircraft come first in the list, in this order.
NewAccount newAccount(const std::string& name, const std::string& email) {
    return {name, email, "hash", 100, 1, 2, 3, 1, {"PUP_TRN", "PUP"}, "PUP"};
}

TEST_P(Store, TextIsDataNeverSql) {
    // The store takes any text as a value; the rules of names are the server's, not the store's.
    const std::string nasty = "x'); DROP TABLE accounts; --;;\"\\%_*";
    AccountId id = 0;
    // The name holds a quote that would end an SQL literal, a comment mark, the protocol's field
    // separator, a backslash and the wildcards of LIKE and GLOB. Pasted into a statement or used
    // as a pattern, it would not come back unchanged.
    ASSERT_EQ(s.createAccount(newAccount(nasty, "a@example.com"), id), CreateResult::Created);
    ASSERT_EQ(s.createAccount(newAccount("plain", "b@example.com"), id), CreateResult::Created);
    auto a = s.accountByName(nasty);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, nasty);
    // "x" is what would be left of the name if its quote ended the literal, and "%" would match
    // any name if the lookup used LIKE.
    EXPECT_FALSE(s.accountByName("x"));
    EXPECT_FALSE(s.accountByName("%"));
    EXPECT_TRUE(s.accountByName("PLAIN"));
    EXPECT_EQ(s.createAccount(newAccount("Plain", "c@example.com"), id), CreateResult::NameTaken);
    EXPECT_EQ(s.createAccount(newAccount("other", "B@EXAMPLE.COM"), id), CreateResult::EmailTaken);
    ASSERT_TRUE(s.putSetting(a->id, {"Camera", nasty, nasty}));
    EXPECT_EQ(s.settings(a->id).at(0).value, nasty);
    auto sq = s.createSquad("T1", nasty, 5);
    ASSERT_TRUE(sq);
    EXPECT_EQ(s.squadByName(nasty)->id, *sq);
}

TEST_P(Store, AircraftKeepTheirOrderAndRemovalCascades) {
    AccountId id = 0;
    ASSERT_EQ(s.createAccount(newAccount("owner", "o@example.com"), id), CreateResult::Created);
    ASSERT_TRUE(s.addAircraft(id, "CAMEL"));
    EXPECT_FALSE(s.addAircraft(id, "CAMEL"));
    auto list = s.aircraft(id);
    // The two from the start and the one added. CAMEL comes last as the newest, where an
    // alphabetical list would put it first.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].tag, "PUP_TRN");
    EXPECT_EQ(list[2].tag, "CAMEL");
    ASSERT_TRUE(s.addToken("digest", id, 1000));
    // The expiry time itself is already too late: a token that expires at 1000 is good at 999 and
    // not at 1000.
    EXPECT_EQ(s.tokenAccount("digest", 999), id);
    EXPECT_FALSE(s.tokenAccount("digest", 1000));
    s.addMissionLog(id, {1, "Furball", "PUP", 5, "ONGROUND", "NONE", 10, 1, 0});
    ASSERT_TRUE(s.removeAccount(id));
    EXPECT_TRUE(s.aircraft(id).empty());
    // Asked for at time 0, long before its expiry, so the token can be missing only because it was
    // removed with the account.
    EXPECT_FALSE(s.tokenAccount("digest", 0));
    EXPECT_EQ(s.flightSummary(id).missions, 0);
}

TEST_P(Store, TransactionsRollBack) {
    AccountId id = 0;
    ASSERT_EQ(s.createAccount(newAccount("tx", "tx@example.com"), id), CreateResult::Created);
    // The callback's result decides: false undoes the write inside it and is passed on, so the
    // funds remain at their starting 1. The second transaction returns true and its 7 stays.
    EXPECT_FALSE(s.transaction([&] {
        s.setInventory(id, InventoryField::Funds, 12345);
        return false;
    }));
    EXPECT_EQ(s.accountById(id)->funds, 1);
    EXPECT_TRUE(s.transaction([&] { return s.setInventory(id, InventoryField::Funds, 7); }));
    EXPECT_EQ(s.accountById(id)->funds, 7);
}

TEST_P(Store, ReopeningKeepsEverything) {
    AccountId id = 0;
    ASSERT_EQ(s.createAccount(newAccount("durable", "d@example.com"), id), CreateResult::Created);
    s.setInventory(id, InventoryField::Gold, 77);
    // The first store is closed before the second opens, so the values read below must come from
    // the database and not from memory. `s` is no longer valid from here on.
    store.reset();
    auto again = openStore(db);
    ASSERT_TRUE(again->ok());
    EXPECT_EQ(again->accountById(id)->gold, 77);
    EXPECT_EQ(again->aircraft(id).size(), 2u);
}

TEST_P(Store, ListsSortAndCountTheSameWayOnEveryStore) {
    AccountId bob = 0, alice = 0, carol = 0, dave = 0;
    ASSERT_EQ(s.createAccount(newAccount("bob", "bob@example.com"), bob), CreateResult::Created);
    ASSERT_EQ(s.createAccount(newAccount("Alice", "alice@example.com"), alice), CreateResult::Created);
    ASSERT_EQ(s.createAccount(newAccount("carol", "carol@example.com"), carol), CreateResult::Created);
    ASSERT_EQ(s.createAccount(newAccount("Dave", "dave@example.com"), dave), CreateResult::Created);
    // Bob and Alice get equal scores to test the order by name. Dave keeps his starting score and
    // drops out of the list of three.
    s.setInventory(bob, InventoryField::Score, 50);
    s.setInventory(alice, InventoryField::Score, 50);
    s.setInventory(carol, InventoryField::Score, 70);
    s.addMissionLog(bob, {10, "Furball", "PUP", 5, "ONGROUND", "NONE", 10, 2, 1});
    s.addMissionLog(bob, {20, "Furball", "PUP", 7, "ONGROUND", "NONE", 10, 1, 0});
    auto top = s.topPlayers(3);
    ASSERT_EQ(top.size(), 3u);
    // Highest score first; equal scores by name without regard to case.
    EXPECT_EQ(top[0].name, "carol");
    EXPECT_EQ(top[1].name, "Alice");
    EXPECT_EQ(top[2].name, "bob");
    // Bob's two flights add up to 2 + 1 = 3 air kills, 1 + 0 = 1 ground kill and, below, 5 + 7 =
    // 12 minutes.
    EXPECT_EQ(top[2].missions, 2);
    EXPECT_EQ(top[2].airKills, 3);
    EXPECT_EQ(top[2].groundKills, 1);
    EXPECT_EQ(s.flightSummary(bob).minutes, 12);
    EXPECT_EQ(s.lastMissionTime(bob), 20);
    // Without a flight there is no time at all, as opposed to a time of 0.
    EXPECT_FALSE(s.lastMissionTime(alice));

    auto ace = s.createSquad("ACE", "Aces", 1);
    auto cub = s.createSquad("CUB", "cubs", 2);
    ASSERT_TRUE(ace && cub);
    EXPECT_FALSE(s.createSquad("ace", "Other", 3)) << "tags are unique without regard to case";
    EXPECT_FALSE(s.createSquad("NEW", "ACES", 3)) << "names are unique without regard to case";
    EXPECT_EQ(s.squadByTag("aCe")->id, *ace);
    // The order of joining differs from the order expected below: the CO first, then the XO, then
    // the others by name.
    s.setMembership(bob, ace, "");
    s.setMembership(carol, ace, "CO");
    s.setMembership(alice, ace, "");
    s.setMembership(dave, ace, "XO");
    auto members = s.squadMembers(*ace);
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].name, "carol");
    EXPECT_EQ(members[1].name, "Dave");
    EXPECT_EQ(members[2].name, "Alice");
    EXPECT_EQ(members[3].name, "bob");
    auto squads = s.squadScores(10);
    ASSERT_EQ(squads.size(), 2u);
    EXPECT_EQ(squads[0].tag, "ACE");
    // 50 + 70 + 50 for bob, carol and Alice, and nothing from Dave. The squadron without members
    // is listed too, with an empty commander.
    EXPECT_EQ(squads[0].score, 170);
    EXPECT_EQ(squads[0].members, 4);
    EXPECT_EQ(squads[0].commander, "carol");
    EXPECT_EQ(squads[1].members, 0);
    EXPECT_EQ(squads[1].commander, "");

    // CUB is invited to first and with the same time, yet ACE heads the list, so the order does
    // not follow that of adding.
    ASSERT_TRUE(s.addInvite(*cub, bob, 5));
    ASSERT_TRUE(s.addInvite(*ace, bob, 5));
    EXPECT_FALSE(s.addInvite(*ace, bob, 6)) << "one invitation per squadron";
    auto invites = s.invitesOf(bob);
    ASSERT_EQ(invites.size(), 2u);
    EXPECT_EQ(invites[0].tag, "ACE");
    EXPECT_TRUE(s.hasInvite(*cub, bob));
    s.removeInvite(*cub, bob);
    EXPECT_FALSE(s.hasInvite(*cub, bob));

    // Removing the squadron leaves its members without one.
    ASSERT_TRUE(s.removeSquad(*ace));
    EXPECT_FALSE(s.accountById(carol)->squad);
    // The invitation to CUB was withdrawn above, so the one to ACE was still open and must go
    // together with the squadron.
    EXPECT_TRUE(s.invitesOf(bob).empty());
    s.setMembership(carol, cub, "CO");
    EXPECT_EQ(s.accountById(carol)->squad, cub);
    EXPECT_EQ(s.accountById(carol)->squadRole, "CO");
    s.setMembership(carol, std::nullopt, "");
    EXPECT_FALSE(s.accountById(carol)->squad);
}

TEST_P(Store, RaceListsShowEachPlayersBest) {
    AccountId a = 0, b = 0;
    ASSERT_EQ(s.createAccount(newAccount("racer_a", "ra@example.com"), a), CreateResult::Created);
    ASSERT_EQ(s.createAccount(newAccount("racer_b", "rb@example.com"), b), CreateResult::Created);
    // One player is faster overall, the other in the PUP, so the order turns round with the
    // aircraft asked for. The run in R2 is the fastest of all and must not show up in R1.
    s.addRaceScore(a, "R1", "PUP", 9000, "0:09.000", 1);
    s.addRaceScore(a, "R1", "CAMEL", 7000, "0:07.000", 2);
    s.addRaceScore(b, "R1", "PUP", 8000, "0:08.000", 3);
    s.addRaceScore(b, "R1", "PUP", 8500, "0:08.500", 4);
    s.addRaceScore(b, "R2", "PUP", 1000, "0:01.000", 5);
    struct Case {
        std::string aircraft;
        std::vector<std::pair<std::string, std::int64_t>> expected;
    };
    // Empty means any aircraft: racer_a leads with the 7000 of the CAMEL. For the PUP alone
    // racer_b's 8000 beats 9000. An aircraft without runs gives an empty list, not an error.
    for (const Case& c : std::vector<Case>{{"", {{"racer_a", 7000}, {"racer_b", 8000}}},
                                           {"PUP", {{"racer_b", 8000}, {"racer_a", 9000}}},
                                           {"CAMEL", {{"racer_a", 7000}}},
                                           {"SPAD", {}}}) {
        auto list = s.topRace("R1", c.aircraft, 10);
        ASSERT_EQ(list.size(), c.expected.size()) << c.aircraft;
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].name, c.expected[i].first) << c.aircraft;
            EXPECT_EQ(list[i].millis, c.expected[i].second) << c.aircraft;
        }
    }
    EXPECT_EQ(s.topRace("R1", "", 1).size(), 1u);
    // An equal or slower time keeps the best one.
    ASSERT_TRUE(s.addRaceScore(b, "R1", "PUP", 8000, "0:08.000 again", 6));
    ASSERT_TRUE(s.addRaceScore(b, "R1", "PUP", 9999, "0:09.999", 7));
    // The text shows which entry was kept. The repeated 8000 came with another text, which a "less
    // than or equal" comparison would have stored.
    EXPECT_EQ(s.bestRace(b, "R1", "PUP")->timeText, "0:08.000");
    EXPECT_FALSE(s.bestRace(b, "R1", "CAMEL"));
}

TEST_P(Store, TokensResetCodesSettingsAndMail) {
    AccountId id = 0;
    ASSERT_EQ(s.createAccount(newAccount("keeper", "k@example.com"), id), CreateResult::Created);
    // The tokens t1 to t5 expire at 101 to 105, so a higher number also means a newer token.
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(s.addToken("t" + std::to_string(i), id, 100 + i));
    EXPECT_FALSE(s.addToken("t1", id, 500)) << "a token digest is stored once";
    // At time 101 t1 has just expired. Of the four left the two newest, t4 and t5, are kept, and
    // t2 and t3 go although they are still valid.
    s.pruneTokens(id, 101, 2);
    // Looked up at time 0, when no expiry has been reached, so a missing token was really deleted
    // and not just judged too old.
    EXPECT_FALSE(s.tokenAccount("t1", 0)) << "expired";
    EXPECT_FALSE(s.tokenAccount("t3", 0)) << "older than the two newest";
    EXPECT_EQ(s.tokenAccount("t4", 0), id);
    EXPECT_EQ(s.tokenAccount("t5", 0), id);
    // Moves the expiry from 104 to 1000, which is why the token is found at 999.
    ASSERT_TRUE(s.extendToken("t4", 1000));
    EXPECT_EQ(s.tokenAccount("t4", 999), id);
    s.removeTokens(id);
    EXPECT_FALSE(s.tokenAccount("t4", 0));

    ASSERT_TRUE(s.putResetCode({id, "h1", 50, 0}));
    ASSERT_TRUE(s.countResetAttempt(id));
    ASSERT_TRUE(s.countResetAttempt(id));
    EXPECT_EQ(s.resetCode(id)->attempts, 2);
    // An account has one reset code. A second replaces the hash, the expiry and the count of
    // attempts together.
    ASSERT_TRUE(s.putResetCode({id, "h2", 60, 0}));
    auto code = s.resetCode(id);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->codeHash, "h2");
    EXPECT_EQ(code->expires, 60);
    EXPECT_EQ(code->attempts, 0) << "a new code starts its attempts again";
    s.removeResetCode(id);
    EXPECT_FALSE(s.resetCode(id));

    // The first two parts, category and key, identify a setting. The second "b" therefore
    // overwrites "1" with "4", while "z" and "Z" are two keys, which makes three rows out of four
    // writes.
    ASSERT_TRUE(s.putSetting(id, {"Gui", "b", "1"}));
    ASSERT_TRUE(s.putSetting(id, {"Camera", "z", "2"}));
    ASSERT_TRUE(s.putSetting(id, {"Camera", "Z", "3"}));
    ASSERT_TRUE(s.putSetting(id, {"Gui", "b", "4"}));
    auto settings = s.settings(id);
    ASSERT_EQ(settings.size(), 3u);
    // Sorted by category, then by key with capitals first, as in byte order. Both databases must
    // agree on this, whatever collation they are set up with.
    EXPECT_EQ(settings[0].key, "Z");
    EXPECT_EQ(settings[1].key, "z");
    EXPECT_EQ(settings[2].value, "4");

    // queueMail returns the id, which grows with each mail. It is needed to mark that mail as
    // sent.
    auto first = s.queueMail({0, 10, "k@example.com", "One", "Body one", false});
    auto second = s.queueMail({0, 11, "k@example.com", "Two", "Body\nwith two lines", false});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    ASSERT_TRUE(s.markMailSent(first));
    auto mails = s.outbox(10);
    ASSERT_EQ(mails.size(), 2u);
    // The newest mail comes first, and one that was sent stays in the list with its flag set.
    EXPECT_EQ(mails[0].subject, "Two");
    EXPECT_FALSE(mails[0].sent);
    EXPECT_TRUE(mails[1].sent);

    // Index 1 is the PUP, second in the list given at creation. The whole record is written back,
    // found by its tag, and keeps its place.
    auto plane = s.aircraft(id).at(1);
    plane.engine = 3;
    plane.engineMinutes = 42;
    ASSERT_TRUE(s.updateAircraft(id, plane));
    EXPECT_EQ(s.aircraft(id).at(1).engineMinutes, 42);
    // An aircraft the account doesn't own is refused, not added.
    EXPECT_FALSE(s.updateAircraft(id, {"NOT_OWNED", 1, 1, 1, 0}));
    ASSERT_TRUE(s.setPlayerText(id, "FlightSchool", "1|2|"));
    // This call takes just certain text fields. The name of an amount is refused, so funds can't
    // be changed past setInventory().
    EXPECT_FALSE(s.setPlayerText(id, "Funds", "1"));
    ASSERT_TRUE(s.setCurrentAircraft(id, "PUP_TRN"));
    ASSERT_TRUE(s.setPasswordHash(id, "other"));
    // Addresses are looked up without regard to case, as names are. The one account read here
    // shows the results of the three calls before it.
    auto a = s.accountByEmail("K@EXAMPLE.com");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->flightSchool, "1|2|");
    EXPECT_EQ(a->currentAircraft, "PUP_TRN");
    EXPECT_EQ(a->passwordHash, "other");
}

VELKOR_BOTH_STORES(Store);

} // namespace
} // namespace server
