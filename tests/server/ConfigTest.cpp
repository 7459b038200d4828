#include "server/account/AccountConfig.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

namespace server {
namespace {

TEST(Config, DefaultsHoldEveryKeyTheClientReads) {
    AccountConfig c = defaultAccountConfig();
    for (const char* k :
         {"Aircraft1Funds",  "Aircraft1Gold",   "Aircraft2Funds", "Aircraft2Gold",    "Aircraft3Funds",
          "Aircraft3Gold",   "Engine2Funds",    "Engine2Gold",    "Engine3Funds",     "Engine3Gold",
          "Fuel2Funds",      "Fuel2Gold",       "Fuel3Funds",     "Fuel3Gold",        "Ammo2Funds",
          "Ammo2Gold",       "Ammo3Funds",      "Ammo3Gold",      "CreateSquadFunds", "CreateSquadGold",
          "CreateSquadRank", "InviteSquadGold", "JoinSquadGold"})
        EXPECT_TRUE(c.gameSettingInt("Cost", k)) << k;
    for (const char* k : {"Engine2", "Engine3", "Fuel2", "Fuel3", "Ammo2", "Ammo3", "Firerate2", "Firerate3"})
        EXPECT_TRUE(c.gameSettingInt("Upgrade", k)) << k;
    EXPECT_EQ(c.passwordHash.opsLimit, crypto_pwhash_OPSLIMIT_INTERACTIVE);
    EXPECT_EQ(c.passwordHash.memLimit, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    EXPECT_TRUE(c.isAdmin("QLMX582"));
    EXPECT_FALSE(c.isAdmin("qlmx58"));
}

TEST(Config, JsonOverridesAndRejections) {
    AccountConfig c = defaultAccountConfig();
    std::string error;
    ASSERT_TRUE(parseAccountConfig(R"({"gameSettings": {"Cost": {"Aircraft1Funds": 7, "NewKey": "x"}},
        "initialInventory": {"funds": 9, "aircraft": ["PUP_TRN", "PUP"]}, "admins": ["boss"],
        "passwordHash": {"preset": "minimum"}, "tokenLifetimeMinutes": 3})",
                                   c, error))
        << error;
    EXPECT_EQ(c.gameSettingInt("Cost", "Aircraft1Funds"), 7);
    EXPECT_EQ(c.gameSetting("Cost", "NewKey"), "x");
    EXPECT_EQ(c.initialFunds, 9);
    EXPECT_EQ(c.initialAircraft.size(), 2u);
    EXPECT_TRUE(c.isAdmin("boss"));
    EXPECT_FALSE(c.isAdmin("qlmx581"));
    EXPECT_EQ(c.passwordHash.opsLimit, crypto_pwhash_OPSLIMIT_MIN);
    EXPECT_EQ(c.tokenLifetimeMinutes, 3);
    EXPECT_EQ(c.durability, "normal");
    ASSERT_TRUE(parseAccountConfig(R"({"durability": "full", "maxConnectionsPerAddress": 8})", c, error));
    EXPECT_EQ(c.durability, "full");
    EXPECT_EQ(c.maxConnectionsPerAddress, 8u);
    for (const char* bad :
         {"[1]", "{", R"({"gameSettings": {"Cost": {"A\tB": 1}}})", R"({"passwordHash": {"preset": "none"}})",
          R"({"passwordHash": {"opsLimit": 0}})", R"({"version": "1;;2"})",
          R"({"tokenLifetimeMinutes": "long"})", R"({"durability": "sometimes"})"}) {
        AccountConfig d = defaultAccountConfig();
        EXPECT_FALSE(parseAccountConfig(bad, d, error)) << bad;
    }
}

} // namespace
} // namespace server
