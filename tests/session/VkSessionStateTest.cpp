/*
 * Covers the state of a running session and two small helpers. The game settings arrive as
 * tab-separated rows after a status field and are looked up by group and name, as text, int or
 * float. The arena map is fed one entry at a time. The helper tests for text cleaning and the
 * version text use no fixture, as they do not touch the static stores.
 */
#include "SessionTestSupport.hpp"

#include "session/VkUtil.hpp"
#include "session/VkVersionInfo.hpp"

namespace {

using S = VkSessionState;

TEST_F(SessionTest, SessionStartValues) {
    EXPECT_EQ(S::version, "3.1");
    EXPECT_EQ(S::currentFps, 60);
    EXPECT_EQ(S::currentFarDist, 2000.0f);
    EXPECT_EQ(S::currentTimeMinutes, 360);
    EXPECT_EQ(S::closeAircraftDistance, 9999.0f);
    EXPECT_TRUE(S::showFps);
    EXPECT_EQ(S::logRows, 3);
    EXPECT_TRUE(S::fetchGameSettings);
    EXPECT_EQ(S::currentScene, nullptr);
    EXPECT_EQ(S::vkMissionLogg, nullptr);
    EXPECT_EQ(S::autoStartTeamFurballNames.front(), "Ridgeback");
    EXPECT_EQ(S::autoStartTeamFurballNames[9], "Kilo_47");
    EXPECT_EQ(S::autoStartTeamFurballNames.back(), "slickrim");
    EXPECT_EQ(S::autoStartFurballNames,
              (std::vector<std::string>{"Stralheim", "Corvane", "Kestrand", "Aldervik"}));
}

TEST_F(SessionTest, GameSettingsFirstValueWins) {
    // Only rows with exactly three fields count: "bad line" has one and the A, B, C row has four.
    // The repeated Engine2Funds row is ignored, so 100 stays.
    EXPECT_TRUE(
        S::updateGameSettings("OK;;Cost\tEngine2Funds\t100\nCost\tEngine2Funds\t200\n"
                              "Upgrade\tEngine2\t1.5\nbad line\nCost\tA\tB\tC\n\nCost\tEngine3Gold\t7"));
    EXPECT_EQ(S::getGameSetting("Cost", "Engine2Funds"), "100");
    EXPECT_EQ(S::getGameSettingInt("Cost", "Engine2Funds"), 100);
    EXPECT_EQ(S::getGameSettingInt("Cost", "Engine3Gold"), 7);
    EXPECT_EQ(S::getGameSettingFloat("Upgrade", "Engine2"), 1.5f);
    EXPECT_FALSE(S::getGameSetting("Cost", "A").has_value());
    EXPECT_FALSE(S::getGameSetting("Cost", "Missing").has_value());
    EXPECT_FALSE(S::getGameSetting("Nope", "Engine2Funds").has_value());
    // Engine2Funds and Engine3Gold are left; the failed lookups above must not have added entries.
    EXPECT_EQ(S::gameSettings["Cost"].size(), 2u);
}

TEST_F(SessionTest, GameSettingsRefusalKeepsThePreviousTable) {
    ASSERT_TRUE(S::updateGameSettings("OK;;Cost\tJoinSquadGold\t5"));
    // "OKAY" shows that the status field must match as a whole, not just begin with OK.
    for (const char* payload : {"FAILED;;Cost\tJoinSquadGold\t9", "", "OKAY;;Cost\tJoinSquadGold\t9"}) {
        EXPECT_FALSE(S::updateGameSettings(payload)) << payload;
        EXPECT_EQ(S::getGameSetting("Cost", "JoinSquadGold"), "5") << payload;
    }
    EXPECT_TRUE(S::updateGameSettings("OK;;Cost\tCreateSquadRank\t2"));
    EXPECT_FALSE(S::getGameSetting("Cost", "JoinSquadGold").has_value()); // refilled, not merged
    // A bare "OK" is a valid answer with no rows, so it empties the table instead of being
    // refused.
    EXPECT_TRUE(S::updateGameSettings("OK"));
    EXPECT_TRUE(S::gameSettings.empty());
}

TEST_F(SessionTest, OnlineArenaMapOnlyGrowsOrChanges) {
    EXPECT_TRUE(S::updateOnlineArenaMap("Furball;;3"));
    EXPECT_TRUE(S::updateOnlineArenaMap("TeamFurball;;0"));
    EXPECT_TRUE(S::updateOnlineArenaMap("Furball;;5"));
    // An entry needs exactly two fields. The refused text with 1 in it must leave Furball at 5.
    EXPECT_FALSE(S::updateOnlineArenaMap("Furball"));
    EXPECT_FALSE(S::updateOnlineArenaMap("Furball;;1;;x"));
    EXPECT_EQ(S::onlineArenaMap,
              (std::map<std::string, std::string>{{"Furball", "5"}, {"TeamFurball", "0"}}));
}

TEST(VkUtil, SqlClean) {
    struct Case {
        std::string in, out;
    };
    // Single quotes and everything outside ASCII are removed, including bytes that are not valid
    // UTF-8; other punctuation stays. The Jagdstaffel literal is split because the hex escape
    // would otherwise read the letters "be" as further hex digits.
    const Case cases[] = {
        {"  RFC  ", "RFC"},
        {"O'Brien's", "OBriens"},
        {"Jagdstaffel \xC3\x9C"
         "ber",
         "Jagdstaffel ber"},
        {"\xC3\xA9 x", " x"}, // trimmed first, then the accent removed
        {"x \xC2\xA0", "x"},  // no-break space is white space
        {"\t'a'\n", "a"},
        {"\xE2\x9C\x88\xF0\x9F\x9B\xA9", ""},
        {"bad\xFFutf8", "badutf8"},
        {"", ""},
        {"DROP TABLE;--", "DROP TABLE;--"},
    };
    for (const Case& c : cases) EXPECT_EQ(VkUtil::sql_clean(c.in), c.out) << c.in;
}

TEST(VkVersionInfo, TextDefaultsToTheBuildVersion) {
    VkVersionInfo v;
    EXPECT_EQ(v.getVersion(), std::string(net::GAME_VERSION));
    // A text that has been set takes the place of the build version.
    v._text = "3.2-test";
    EXPECT_EQ(v.getVersion(), "3.2-test");
}

} // namespace
