#include "server/account/Economy.hpp"
#include "server/store/SqliteAccountStore.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(HangarReward, TheFormulaOfTheMissionReport) {
    struct {
        const char* scene;
        const char* air;
        const char* dmg;
        bool landed;
        int airKills, groundKills;
        bool easy;
        std::int64_t fuel, funds;
    } cases[] = {
        // Landed in an arena, 2 air and 1 ground kill: +1 landing, +1 kill fuel, 110 + 45 funds.
        {"Furball", "ONGROUND", "NONE", true, 2, 1, false, 2, 155},
        // The same killed on the ground: no fuel, 2 × 30 + 1 × 15.
        {"Furball", "ONGROUND", "KILLED", true, 2, 1, false, 0, 75},
        // Ditched (on the ground, not landed): fuel, but the lower funds rate.
        {"Advanced", "ONGROUND", "DAMAGED", false, 1, 0, false, 2, 30},
        {"Friendly", "AIRBOURNE", "NONE", false, 0, 0, false, 0, 0},
        // Practice: 5 or 15 per kill, never fuel.
        {"TARGET_DRONES", "ONGROUND", "NONE", true, 3, 0, false, 0, 45},
        {"TARGET_DRONES", "ONGROUND", "NONE", true, 3, 0, true, 0, 15},
        {"TARGET_DRONES", "ONGROUND", "NONE", true, 0, 2, false, 0, 90},
    };
    for (const auto& c : cases) {
        Reward r = hangarReward(c.scene, c.air, c.dmg, c.landed, c.airKills, c.groundKills, c.easy);
        EXPECT_EQ(r.fuel(), c.fuel) << c.scene << " " << c.dmg;
        EXPECT_EQ(r.funds(), c.funds) << c.scene << " " << c.dmg;
    }
    EXPECT_EQ(flightScore(3, "NONE"), 30);
    EXPECT_EQ(flightScore(3, "DAMAGED"), 21);
    EXPECT_EQ(flightScore(3, "KILLED"), 6);
}

TEST(HangarReward, RankAndServicePrice) {
    std::vector<std::int64_t> t{0, 100, 250};
    EXPECT_EQ(rankForScore(0, t), 1);
    EXPECT_EQ(rankForScore(99, t), 1);
    EXPECT_EQ(rankForScore(100, t), 2);
    EXPECT_EQ(rankForScore(100000, t), 3);
    EXPECT_EQ(rankForScore(-5, {10}), 1);
    const std::pair<int, int> prices[] = {{0, 0},    {300, 0},  {301, 1},  {900, 1},   {901, 3},
                                          {1200, 3}, {1201, 6}, {1599, 6}, {1600, 12}, {5000, 12}};
    for (auto [m, g] : prices) EXPECT_EQ(serviceCostGold(m), g) << m;
}

class AbsoluteUpdates : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.ok());
        NewAccount n{"pilot", "p@example.com", "x", 0, 1000, 10, 5, 1, {"PUP_TRN"}, "PUP_TRN"};
        ASSERT_EQ(store.createAccount(n, id), CreateResult::Created);
    }
    Account fresh() { return *store.accountById(id); }
    bool put(InventoryField f, std::int64_t v, UnixSeconds now = 1000) {
        Account a = fresh();
        return economy.absoluteUpdate(a, f, v, now).accepted;
    }

    SqliteAccountStore store{":memory:"};
    AccountConfig config = defaultAccountConfig();
    Economy economy{store, config};
    AccountId id = 0;
};

TEST_F(AbsoluteUpdates, RewardCreditIsSpentOnceAndExpires) {
    economy.grantFlightCredit(id, 100, 2, 1000);
    EXPECT_FALSE(put(InventoryField::Funds, 1101));
    EXPECT_TRUE(put(InventoryField::Funds, 1060));
    EXPECT_TRUE(put(InventoryField::Funds, 1100));
    EXPECT_FALSE(put(InventoryField::Funds, 1101));
    economy.grantFlightCredit(id, 0, 2, 1000);
    EXPECT_FALSE(put(InventoryField::Fuel, 7, 1000 + config.rewardCreditSeconds + 1));
    EXPECT_EQ(fresh().fuel, 5);
}

TEST_F(AbsoluteUpdates, EveryRefusalLeavesTheStore) {
    const std::pair<InventoryField, std::int64_t> refused[] = {
        {InventoryField::Gold, 12},   {InventoryField::Gold, 100}, {InventoryField::Funds, 5000},
        {InventoryField::Funds, 999}, {InventoryField::Fuel, 75},  {InventoryField::Fuel, 7},
        {InventoryField::Rank, 2},    {InventoryField::Fuel, -1},  {InventoryField::Score, 10}};
    for (auto [f, v] : refused) EXPECT_FALSE(put(f, v)) << static_cast<int>(f) << " " << v;
    Account a = fresh();
    EXPECT_EQ(a.funds, 1000);
    EXPECT_EQ(a.gold, 10);
    EXPECT_EQ(a.fuel, 5);
    EXPECT_EQ(a.rank, 1);
    EXPECT_EQ(a.score, 0);
}

TEST_F(AbsoluteUpdates, ExchangesNeedTheOtherSide) {
    store.setInventory(id, InventoryField::Gold, 1);
    EXPECT_FALSE(put(InventoryField::Fuel, 10)); // 5 fuel needs 2 gold
    store.setInventory(id, InventoryField::Funds, 199);
    EXPECT_FALSE(put(InventoryField::Gold, 2)); // 1 gold needs 200 funds
    EXPECT_FALSE(put(InventoryField::Funds, -1));
    store.setInventory(id, InventoryField::Funds, 200);
    EXPECT_TRUE(put(InventoryField::Funds, 0));
    EXPECT_EQ(fresh().gold, 2);
}

} // namespace
} // namespace server
