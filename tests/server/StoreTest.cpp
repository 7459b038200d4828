#include "server/TestServer.hpp"
#include "server/store/SqliteAccountStore.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

NewAccount newAccount(const std::string& name, const std::string& email) {
    return {name, email, "hash", 100, 1, 2, 3, 1, {"PUP_TRN", "PUP"}, "PUP"};
}

TEST(SqliteStore, TextIsDataNeverSql) {
    SqliteAccountStore s(":memory:");
    ASSERT_TRUE(s.ok());
    // The store takes any text as a value; the rules of names are the server's, not the store's.
    const std::string nasty = "x'); DROP TABLE accounts; --;;\"\\%_*";
    AccountId id = 0;
    ASSERT_EQ(s.createAccount(newAccount(nasty, "a@example.com"), id), CreateResult::Created);
    ASSERT_EQ(s.createAccount(newAccount("plain", "b@example.com"), id), CreateResult::Created);
    auto a = s.accountByName(nasty);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, nasty);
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

TEST(SqliteStore, AircraftKeepTheirOrderAndRemovalCascades) {
    SqliteAccountStore s(":memory:");
    AccountId id = 0;
    ASSERT_EQ(s.createAccount(newAccount("owner", "o@example.com"), id), CreateResult::Created);
    ASSERT_TRUE(s.addAircraft(id, "CAMEL"));
    EXPECT_FALSE(s.addAircraft(id, "CAMEL"));
    auto list = s.aircraft(id);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].tag, "PUP_TRN");
    EXPECT_EQ(list[2].tag, "CAMEL");
    ASSERT_TRUE(s.addToken("digest", id, 1000));
    EXPECT_EQ(s.tokenAccount("digest", 999), id);
    EXPECT_FALSE(s.tokenAccount("digest", 1000));
    s.addMissionLog(id, {1, "Furball", "PUP", 5, "ONGROUND", "NONE", 10, 1, 0});
    ASSERT_TRUE(s.removeAccount(id));
    EXPECT_TRUE(s.aircraft(id).empty());
    EXPECT_FALSE(s.tokenAccount("digest", 0));
    EXPECT_EQ(s.flightSummary(id).missions, 0);
}

TEST(SqliteStore, TransactionsRollBack) {
    SqliteAccountStore s(":memory:");
    AccountId id = 0;
    ASSERT_EQ(s.createAccount(newAccount("tx", "tx@example.com"), id), CreateResult::Created);
    EXPECT_FALSE(s.transaction([&] {
        s.setInventory(id, InventoryField::Funds, 12345);
        return false;
    }));
    EXPECT_EQ(s.accountById(id)->funds, 1);
    EXPECT_TRUE(s.transaction([&] { return s.setInventory(id, InventoryField::Funds, 7); }));
    EXPECT_EQ(s.accountById(id)->funds, 7);
}

TEST(SqliteStore, ReopeningTheFileKeepsEverything) {
    servertest::TempDir dir;
    std::string path = (dir.path() / "reopen.db").string();
    AccountId id = 0;
    {
        SqliteAccountStore s(path);
        ASSERT_EQ(s.createAccount(newAccount("durable", "d@example.com"), id), CreateResult::Created);
        s.setInventory(id, InventoryField::Gold, 77);
    }
    SqliteAccountStore s(path);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.accountById(id)->gold, 77);
    EXPECT_EQ(s.aircraft(id).size(), 2u);
}

} // namespace
} // namespace server
