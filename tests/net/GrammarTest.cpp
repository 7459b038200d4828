/*
 * Pins the text grammar of messages: split and join by a separator, the command::payload form, and
 * the OK test on a reply's first field. In the table tests a row's text is attached to its
 * failures, so the case can be found. Splitting and joining are checked as exact inverses of each
 * other.
 */
#include "net/Grammar.hpp"

#include <gtest/gtest.h>

namespace {

using Parts = std::vector<std::string>;

TEST(Grammar, SplitKeepsEmptyParts) {
    struct Case {
        std::string text, sep;
        Parts parts;
    };
    // n separators give n + 1 parts, so empty text is one empty part, not zero. Matching runs from
    // the left: in a;;;b the first two semicolons are the separator and the third begins the next
    // part, ;b.
    const Case cases[] = {
        {"", ";;", {""}},
        {"OK", ";;", {"OK"}},
        {"OK;;", ";;", {"OK", ""}},
        {"a;;b;;c", ";;", {"a", "b", "c"}},
        {";;a;;", ";;", {"", "a", ""}},
        {"a;;;b", ";;", {"a", ";b"}},
        {"2|1|3", "|", {"2", "1", "3"}},
        {"AF01||ALPHA", "||", {"AF01", "ALPHA"}},
        {"AF01||ALPHA", "|", {"AF01", "", "ALPHA"}},
        {"Cost\tEngine2Funds\t100", "\t", {"Cost", "Engine2Funds", "100"}},
        {"l1\nl2\n", "\n", {"l1", "l2", ""}},
        {"a;;1;;2<br>b;;3;;4", "<br>", {"a;;1;;2", "b;;3;;4"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::split(c.text, c.sep), c.parts) << c.text;
        EXPECT_EQ(net::join(c.parts, c.sep), c.text) << c.text;
    }
}

TEST(Grammar, ParseMessageNeedsExactlyTwoParts) {
    struct Case {
        std::string text;
        bool ok;
        std::string command, payload;
    };
    const Case cases[] = {
        {"PING_REQ::KEEP_ALIVE", true, "PING_REQ", "KEEP_ALIVE"},
        {"PL_RES::OK;;a;;b", true, "PL_RES", "OK;;a;;b"},
        {"AUT_RES::", true, "AUT_RES", ""},
        {"::x", true, "", "x"},
        {"", false, "", ""},
        {"NO_SEPARATOR", false, "", ""},
        {"A::b::c", false, "", ""},
        {"A:b", false, "", ""},
    };
    for (const Case& c : cases) {
        auto m = net::parseMessage(c.text);
        ASSERT_EQ(m.has_value(), c.ok) << c.text;
        // A rejected text has no command or payload to read, and dereferencing the empty optional
        // would be undefined.
        if (!m) continue;
        EXPECT_EQ(m->command, c.command) << c.text;
        EXPECT_EQ(m->payload, c.payload) << c.text;
    }
}

TEST(Grammar, MakeMessage) {
    EXPECT_EQ(net::makeMessage("PL_REQ", Parts{"id7", "tok"}), "PL_REQ::id7;;tok");
    EXPECT_EQ(net::makeMessage("PING_REQ", "KEEP_ALIVE"), "PING_REQ::KEEP_ALIVE");
    EXPECT_EQ(net::makeMessage("AUT_RES", Parts{}), "AUT_RES::");
}

TEST(Grammar, FirstFieldIsOk) {
    EXPECT_TRUE(net::firstFieldIsOk("OK"));
    EXPECT_TRUE(net::firstFieldIsOk("OK;;x"));
    EXPECT_FALSE(net::firstFieldIsOk("OKAY;;x"));
    EXPECT_FALSE(net::firstFieldIsOk("FAILED;;OK"));
    EXPECT_FALSE(net::firstFieldIsOk(""));
}

} // namespace
