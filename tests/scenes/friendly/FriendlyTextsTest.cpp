// The friendly arena's texts: the stopwatch time, the race's score list and the lesson texts.

#include "net/Message.hpp"
#include "scenes/friendly/VkFlightSchoolTexts.hpp"
#include "scenes/friendly/VkRaceScoreText.hpp"
#include "scenes/friendly/VkStopwatchText.hpp"

#include <gtest/gtest.h>

namespace {

// Calls the text functions directly with fixed inputs and compares whole strings or their
// beginnings, so neither a scene nor a server is needed. Score lists pass through scoreText, which
// builds a network message from a payload and parses it back as the client side, so the formatter
// is given fields split by the real parser.
TEST(VkStopwatchText, WholeMinutesSecondsAndTenths) {
    struct Case {
        std::int64_t millis;
        const char* text;
    };
    // The last pair is the tenths digit behind a zero, cut and not rounded: 83'400 ms is 1 min 23
    // s and 4 tenths, while 59'999 ms stays at 59 s and 9 tenths. Minutes do not roll over into
    // hours, so 3'661'500 ms gives 61 minutes, and a negative time counts as zero.
    const Case cases[] = {
        {83'400, "01:23:04"},      {0, "00:00:00"},
        {99, "00:00:00"},          {100, "00:00:01"},
        {59'999, "00:59:09"},      {60'000, "01:00:00"},
        {65 * 60'000, "65:00:00"}, {3'600'000 + 61'500, "61:01:05"},
        {-5, "00:00:00"},          {100 * 60'000 + 7'300, "100:07:03"},
    };
    for (const Case& c : cases) EXPECT_EQ(vkStopwatchText(c.millis), c.text) << c.millis;
}

std::optional<std::string> scoreText(const std::string& payload) {
    const std::string text = net::message(net::Command::PLAYER_RACE_SCORE_RES, payload);
    const auto in = net::Incoming::parse(text, net::Side::ToClient);
    // An empty result means either that the message did not parse or that the formatter refused
    // it; the tests cannot tell which.
    return in ? vkRaceScoreText(*in) : std::nullopt;
}

TEST(VkRaceScoreText, TopListInColumnsOfWellFormedLinesOnly) {
    // The rows come from the fifth field, so the row in the fourth must not appear. Name and
    // aircraft are padded to 13 columns each, and the line without tabs is dropped.
    const auto text = scoreText(("OK;; RACE1 ;;01:23:04;;ignored\tPUP\t1;;ace\tCAMEL\t03:10:02\n"
                                 "broken line\nrookie\tPUP_TRN\t04:00:01"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Top :\n"
                     "ace          CAMEL        03:10:02\n"
                     "rookie       PUP_TRN      04:00:01\n");

    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += (i ? "\n" : "") + std::string("p") + std::to_string(i) + "\tPUP\t1";
    const auto limited = scoreText(("OK;;RACE1;;-;;;;" + twenty));
    ASSERT_TRUE(limited);
    int lines = 0;
    for (char ch : *limited) lines += ch == '\n';
    EXPECT_EQ(lines, 1 + 11) << "the heading and the list's first 11 lines";

    // A failed answer, a course other than RACE1 even with a well-formed row, and an answer that
    // ends before its list all give no text.
    EXPECT_FALSE(scoreText(("FAILED;;Unknown race.")));
    EXPECT_FALSE(scoreText(("OK;;CHALLANGE1;;-;;;;a\tb\tc")));
    EXPECT_FALSE(scoreText(("OK;;RACE1")));
}

TEST(VkFlightSchoolTexts, WelcomeTextsNameTheLesson) {
    const VkFlightSchoolTexts t("lesson_2");
    // rfind from position 0 can match only at the very start, so this checks the beginning and
    // leaves the rest of the text free to change.
    EXPECT_EQ(
        t.fs_01_01.rfind(
            "Welcome to flight school lesson_2.\n\nTo the left you have the throttle control flashing.", 0),
        0u);
    EXPECT_EQ(
        t.fs_02_01.rfind("Welcome to flight school lesson_2.\n\nIn this lesson we will adress navigation", 0),
        0u);
    EXPECT_EQ(t.fs_03_01.rfind(
                  "Welcome to flight school lesson_2.\n\nNow we are going through the view system.", 0),
              0u);
    for (const std::string* s : {&t.fs_01_05_2, &t.fs_02_04_2, &t.fs_03_06_2})
        EXPECT_EQ(*s, "Congratulation you are awarded 2 gold for the effort.");
    EXPECT_EQ(t.fs_01_05_1,
              "This concludes the first Velkor Flight School Lesson.\nExperiment with the control "
              "sensitivity as this is very important to get the aircraft to fly at it's best.\n");
    EXPECT_EQ(VkFlightSchoolTexts::ch_01_01.rfind("Welcome to challange 1.\n", 0), 0u);
    EXPECT_EQ(VkFlightSchoolTexts::af04_race_message.rfind("Welcome to AF04 and the air racing course.", 0),
              0u);
}

} // namespace
