// The shop's figures from the game settings table: prices by class, the upgrade ladder and its end,
// the service price and condition by engine minutes, and missing keys that must stay unknown.
#include "scenes/shop/VkShopRules.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

namespace {

// The settings table is static state shared by the whole program, so each test resets it and loads
// the same figures again; a key erased by one test is back for the next.
class ShopRules : public ::testing::Test {
protected:
    void SetUp() override {
        VkSessionState::resetToStartValues();
        // After "OK;;" come lines of category, key and value parted by tabs. Fuel has no keys here
        // and engine 3 has no gold price, which the tests below rely on.
        ASSERT_TRUE(
            VkSessionState::updateGameSettings("OK;;Cost\tAircraft1Funds\t2000\nCost\tAircraft1Gold\t10\n"
                                               "Cost\tAircraft2Funds\t1000\nCost\tAircraft2Gold\t5\n"
                                               "Cost\tAircraft3Funds\t4000\nCost\tAircraft3Gold\t20\n"
                                               "Cost\tEngine2Funds\t500\nCost\tEngine2Gold\t2\n"
                                               "Cost\tEngine3Funds\t1000\n"
                                               "Cost\tAmmo3Funds\t800\nCost\tAmmo3Gold\t4\n"
                                               "Upgrade\tEngine2\t10\nUpgrade\tAmmo3\t25\n"
                                               "Upgrade\tFirerate3\t12"));
    }
};

// A description that names no known period falls into class 3, as the last row shows.
TEST_F(ShopRules, AircraftArePricedByTheWarPeriodOfTheirDescription) {
    struct Case {
        const char* description;
        int cls;
        vkshop::Price price;
    } cases[] = {{"British Early War Fighter", 1, {2000, 10}},
                 {"German Mid War Fighter", 2, {1000, 5}},
                 {"British Mid War Fighter/Trainer", 2, {1000, 5}},
                 {"German Late War Fighter", 3, {4000, 20}},
                 {"Something else entirely", 3, {4000, 20}}};
    for (const Case& c : cases) {
        EXPECT_EQ(vkshop::priceClass(c.description), c.cls) << c.description;
        // The assertion guards the dereference in the next line, since the price is an optional.
        ASSERT_TRUE(vkshop::aircraftPrice(c.description)) << c.description;
        EXPECT_EQ(*vkshop::aircraftPrice(c.description), c.price) << c.description;
    }
    // Losing one of the two keys makes the whole price unknown, even though Aircraft2Funds is
    // still there. Class 3 has its own keys and keeps its price.
    VkSessionState::gameSettings["Cost"].erase("Aircraft2Gold");
    EXPECT_FALSE(vkshop::aircraftPrice("German Mid War Fighter"));
    EXPECT_TRUE(vkshop::aircraftPrice("German Late War Fighter"));
}

TEST_F(ShopRules, TheUpgradeLadderEndsAtLevelThreeAndMissingKeysAreNotOffered) {
    EXPECT_EQ(vkshop::nextLevel(1), 2);
    EXPECT_EQ(vkshop::nextLevel(2), 3);
    // -1 stands for "no next level".
    EXPECT_EQ(vkshop::nextLevel(3), -1);

    // The guns row draws on two effects: the ammo figure of 25 and the fire rate of 12 are shown
    // together, while the price comes from the Ammo3 keys alone.
    struct Case {
        vkshop::Upgrade u;
        int level;
        std::optional<vkshop::Price> price;
        const char* offer;
    } cases[] = {
        {vkshop::Upgrade::Engine, 2, vkshop::Price{500, 2}, "Engine2: +10% hp\nFunds 500 Gold 2\n\n"},
        // Engine3Gold is missing: no price, so nothing to offer (never a -1 price).
        {vkshop::Upgrade::Engine, 3, std::nullopt, ""},
        {vkshop::Upgrade::Fuel, 2, std::nullopt, ""},
        {vkshop::Upgrade::Guns, 3, vkshop::Price{800, 4},
         "Guns3: +25% ammo load\n+12% fire rate\nFunds 800 Gold 4\n\n"},
        {vkshop::Upgrade::Guns, 4, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto price = vkshop::upgradePrice(c.u, c.level);
        EXPECT_EQ(price, c.price) << vkshop::kindName(c.u) << c.level;
        // The offer text is compared only where a price exists, so the empty strings in the other
        // rows just fill the column.
        if (price) EXPECT_EQ(vkshop::upgradeOffer(c.u, c.level, *price), c.offer);
    }
    // A price without its effect key is not offered either.
    EXPECT_EQ(vkshop::upgradeOffer(vkshop::Upgrade::Fuel, 2, {300, 1}), "");
}

// Exactly three fields, each a number from 1 to 3, are accepted; one bad field voids the whole
// value instead of being replaced by a default.
TEST(ShopLevels, UpgradeValuesAreThreeLevelsOneToThree) {
    struct Case {
        const char* value;
        std::optional<std::array<int, 3>> levels;
    } cases[] = {{"1|3|2", std::array<int, 3>{1, 3, 2}},
                 {"3|3|3", std::array<int, 3>{3, 3, 3}},
                 {"1|1", std::nullopt},
                 {"1|1|1|1", std::nullopt},
                 {"0|1|1", std::nullopt},
                 {"4|1|1", std::nullopt},
                 {"a|1|1", std::nullopt},
                 {"", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(vkshop::upgradeLevels(c.value), c.levels) << c.value;
}

// The rows sit on both sides of each price step: 300 is still free and 301 costs 1, 900 costs 1
// and 901 costs 3. The top step differs, as it starts on 1600 itself. The percentages fit a
// straight fall between the steps, rounded down: from 100 at 300 to 80 at 900, 700 minutes gives
// 86.67, hence 86.
TEST(ShopService, PriceAndConditionFollowTheEngineMinutes) {
    struct Case {
        int minutes, gold, percent;
    } cases[] = {{0, 0, 100},    {300, 0, 100},  {301, 1, 99},  {700, 1, 86},  {900, 1, 80},
                 {901, 3, 79},   {1050, 3, 72},  {1200, 3, 65}, {1201, 6, 64}, {1599, 6, 55},
                 {1600, 12, 55}, {3000, 12, 45}, {9000, 12, 45}};
    for (const Case& c : cases) {
        EXPECT_EQ(vkshop::serviceCost(c.minutes), c.gold) << c.minutes;
        EXPECT_EQ(vkshop::servicePercent(c.minutes), c.percent) << c.minutes;
    }
}

} // namespace
