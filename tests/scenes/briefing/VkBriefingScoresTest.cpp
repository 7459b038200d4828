/*
 * Checks how the briefing turns server answers into fixed-width text lists and a pair of team
 * counts. Score answers hold entries parted by br tags with fields parted by double semicolons,
 * race answers use line breaks and tabs, and entries with too few fields are skipped. Most list
 * tests compare the number of line breaks with the expected rows after taking off the heading
 * lines, so the headings of a list and these offsets have to change together. No server or scene
 * is involved.
 */
#include "scenes/briefing/VkBriefingScores.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
int lines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}
// entries(2) gives pilot1 with 99 and pilot2 with 98, both with 3 as the last field. The middle
// number falls below zero after the hundredth entry, so pilot120 has -20.
std::string entries(int n, const std::string& prefix = "pilot") {
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += (i > 1 ? "<br>" : "") + prefix + std::to_string(i) + ";;" + std::to_string(100 - i) + ";;3";
    return out;
}
const std::vector<std::string> kBots = {"Dozer", "Stralheim", "Bot001"};
} // namespace

TEST(VkBriefingScores, RowsArePaddedAndNotCut) {
    // Columns are padded to 3, 10, 5 and 4 characters with a space between them; a longer value
    // pushes the rest to the right.
    EXPECT_EQ(vkbriefing::scoreRow("Nr", "Name", "Kills", "Deaths"), "Nr  Name       Kills Deaths\n");
    EXPECT_EQ(vkbriefing::scoreRow("1", "a_very_long_name", "12", "3"), "1   a_very_long_name 12    3   \n");
    EXPECT_EQ(vkbriefing::raceRow("Anna", "CAMEL", "61.2"), "Anna         CAMEL        61.2\n");
}

TEST(VkBriefingScores, MonthlyListRanksEveryPlayerButTheBots) {
    struct Case {
        const char* what;
        std::string payload;
        int rows;
        std::optional<std::string> yours;
    };
    // In the bots case Dozer and Stralheim drop out, so Bulldozer ranks 1 and me ranks 2.
    // Bulldozer contains a bot's name if case is ignored, so the filter has to compare whole
    // names.
    const Case cases[] = {
        {"empty answer", "", 0, std::nullopt},
        {"120 entries, all shown", entries(120), 120, std::nullopt},
        {"bots take no rank, a name containing one stays",
         "Dozer;;50;;1<br>Bulldozer;;40;;2<br>Stralheim;;30;;3<br>me;;20;;4", 2,
         "Your Monthly Score:\n2   me         20    4   \n"},
        {"entries not of three fields are skipped", "a;;1<br>b;;2;;3;;4<br>c;;5;;6<br><br>", 1, std::nullopt},
        {"ten thousand entries stop at the limit", entries(10000),
         static_cast<int>(vkbriefing::MAX_SCORE_ENTRIES), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = vkbriefing::monthlyScores(c.payload, kBots, "me");
        EXPECT_EQ(s.list.rfind("Top 100 Montly:\nNr  Name       Kills Deaths\n", 0), 0u);
        EXPECT_EQ(lines(s.list) - 2, c.rows);
        EXPECT_EQ(s.yourScore, c.yours);
    }
    const auto s = vkbriefing::monthlyScores("Dozer;;50;;1<br>Bulldozer;;40;;2<br>x;;1;;1", kBots, "nobody");
    EXPECT_NE(s.list.find("1   Bulldozer  40    2   \n2   x"), std::string::npos);
    // The last rank is the row count: ranks stay consecutive.
    const auto many = vkbriefing::monthlyScores(entries(120), kBots, "pilot120");
    EXPECT_NE(many.list.find("\n120 pilot120"), std::string::npos);
    ASSERT_TRUE(many.yourScore);
    EXPECT_EQ(many.yourScore->rfind("Your Monthly Score:\n120 pilot120", 0), 0u);
}

TEST(VkBriefingScores, CurrentListStopsAfterFifteen) {
    const std::pair<std::string, int> cases[] = {
        {"", 0}, {entries(3), 3}, {entries(40), 15}, {"Dozer;;9;;x<br>bad<br>b;;1;;x", 2}};
    for (const auto& [payload, rows] : cases) {
        const std::string s = vkbriefing::currentScores(payload);
        // The blank after Kills is the empty deaths column, still padded to four.
        EXPECT_EQ(s.rfind("Current Top Scores:\nNr  Name       Kills     \n", 0), 0u);
        EXPECT_EQ(lines(s) - 2, rows) << payload.substr(0, 40);
    }
    EXPECT_NE(vkbriefing::currentScores("Dozer;;9;;x").find("1   Dozer      9"), std::string::npos)
        << "the current list has no bot filter";
}

TEST(VkBriefingScores, TeamInfoNeedsOkAndTwoCounts) {
    // One unusable count voids the pair; no partial result is returned.
    const std::pair<const char*, std::optional<std::pair<int, int>>> cases[] = {
        {"OK;;2;;2", std::pair{2, 2}},
        {"OK;;1;;2", std::pair{1, 2}},
        {"NOK;;1;;2", std::nullopt},
        {"OK;;one;;2", std::nullopt},
        {"OK;;1", std::nullopt},
        {"OK;;-1;;2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [payload, expected] : cases)
        EXPECT_EQ(vkbriefing::teamInfo(payload), expected) << payload;
}

TEST(VkBriefingScores, RaceListsTakeTheirFirstLinesOnly) {
    std::string top;
    for (int i = 1; i <= 20; ++i)
        top += (i > 1 ? "\n" : "") + std::string("p") + std::to_string(i) + "\tCAMEL\t6" + std::to_string(i);
    const std::string race = vkbriefing::raceTop(top);
    EXPECT_EQ(race.rfind("Top :\n", 0), 0u);
    // Taking off the Top line leaves 11 of the 20 entries. This list has no column heading, as the
    // next check shows: its 2 lines are the Top line and the one entry with three fields.
    EXPECT_EQ(lines(race) - 1, 11);
    EXPECT_EQ(lines(vkbriefing::raceTop("a\tb\nbroken line\nc\td\te")), 2);

    const std::string c = vkbriefing::challengeScores("CAMEL", " 61.5 ", "a\tCAMEL\t60\n\nbad", "b\tPUP\t70");
    EXPECT_EQ(c, "Your best time:\nCAMEL 61.5\n\nTop 10 aircraft:\n" +
                     vkbriefing::raceRow("Name", "Ac", "Time") + vkbriefing::raceRow("a", "CAMEL", "60") +
                     "\nTop 10:\n" + vkbriefing::raceRow("Name", "Ac", "Time") +
                     vkbriefing::raceRow("b", "PUP", "70"));
}
