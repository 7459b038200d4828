/*
 * Checks how mark-up text becomes styled runs, how the tags are removed for plain display, and how
 * colour strings are read. The parsing cases compare whole run lists, so text, colour, boldness
 * and the places where runs split must all match. Tags that are unknown, malformed or unopened are
 * expected to survive as literal text.
 */
#include "engine/ui/RichText.hpp"

#include <gtest/gtest.h>

#include <vector>

using engine::TextRun;
namespace richtext = engine::richtext;

namespace {

const glm::vec4 kWhite{1.0f};
const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kYellow{1, 1, 0, 1};
const glm::vec4 kBlue{0, 0, 1, 1};

struct Case {
    const char* markup;
    // Neighbouring text of one style is expected as a single run, and empty mark-up as no runs at
    // all.
    std::vector<TextRun> runs;
};

} // namespace

TEST(RichText, ParsesIntoStyledRuns) {
    const Case cases[] = {
        {"plain", {{"plain", kWhite, false}}},
        {"", {}},
        {"<color=#FF0000>red</color> plain", {{"red", kRed, false}, {" plain", kWhite, false}}},
        {"a<b>bold</b>c", {{"a", kWhite, false}, {"bold", kWhite, true}, {"c", kWhite, false}}},
        // Nesting: the inner colour ends and the outer one resumes; bold spans both.
        {"<color=#FFFF00>y<color=#0000FF>b</color>y</color>",
         {{"y", kYellow, false}, {"b", kBlue, false}, {"y", kYellow, false}}},
        {"<b><color=#FF0000>x</color></b>", {{"x", kRed, true}}},
        // Alpha, quoted values and colour names.
        {"<color=#FF000080>h</color>", {{"h", {1, 0, 0, 128.0f / 255.0f}, false}}},
        {"<color=\"#FF0000\">q</color>", {{"q", kRed, false}}},
        {"<color=blue>n</color>", {{"n", kBlue, false}}},
        // An unclosed colour runs to the end.
        {"<color=#FF0000>open", {{"open", kRed, false}}},
        // Not mark-up: shown as written.
        {"<i>x</i>", {{"<i>x</i>", kWhite, false}}},
        {"<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>", kWhite, false}}},
        {"a</color>b</b>", {{"a</color>b</b>", kWhite, false}}},
        {"1 < 2 <b", {{"1 < 2 <b", kWhite, false}}},
        {"<color=#FFF>short</color>", {{"<color=#FFF>short</color>", kWhite, false}}},
        // The flight log's rows: one colour per row, each ending in a line break.
        {"<color=#FFFF00>all</color>\n<color=#0000FF>team</color>\n",
         {{"all", kYellow, false}, {"\n", kWhite, false}, {"team", kBlue, false}, {"\n", kWhite, false}}},
    };
    for (const Case& c : cases) {
        // Adds the mark-up to any failure message, since all cases share one assertion.
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(richtext::parse(c.markup, kWhite), c.runs);
    }
}

// The colour tag replaces only the colour: "y" turns blue but keeps the bold passed in as the base
// style.
TEST(RichText, BaseStyleAppliesOutsideTags) {
    const auto runs = richtext::parse("x<color=#0000FF>y</color>", kRed, true);
    // Asserted, not just expected, so that a wrong count ends the test before the indexing below.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (TextRun{"x", kRed, true}));
    EXPECT_EQ(runs[1], (TextRun{"y", kBlue, true}));
}

TEST(RichText, StripShowsWhatTheReaderSees) {
    EXPECT_EQ(richtext::strip("<color=#FFFF00>Exit...</color>\n"), "Exit...\n");
    // Only recognised tags go; the italic tag is not one, so it stays visible just as it does in
    // parsed runs.
    EXPECT_EQ(richtext::strip("<b>A</b> <i>B</i>"), "A <i>B</i>");
    EXPECT_EQ(richtext::strip("no tags"), "no tags");
}

TEST(RichText, ParsesColours) {
    // Six digits give alpha 1, while eight bring their own, so the all-zero string is also fully
    // transparent. Hex letters may be in either case.
    EXPECT_EQ(richtext::parseColor("#00FF00"), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(richtext::parseColor("#ffffff"), glm::vec4(1));
    EXPECT_EQ(richtext::parseColor("#00000000"), glm::vec4(0));
    EXPECT_EQ(richtext::parseColor("white"), glm::vec4(1));
    // Five and seven digits miss the accepted lengths of six and eight. "#+1FF00" has the right
    // length, but its sign must not pass as a digit, as it would with strtol.
    for (const char* bad : {"", "#", "#12345", "#1234567", "00FF00", "#00FF0G", "#+1FF00", "purple"})
        EXPECT_FALSE(richtext::parseColor(bad).has_value()) << bad;
}
