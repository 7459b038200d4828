/*
 * Checks the server's rules for text that comes from players: names, addresses, passwords, squad
 * names, chat, numbers and stored preferences. Most tests walk a table or list of inputs and print
 * the input on a failure, so a broken row can be told from its neighbours. Several inputs hold
 * `;;`, `::` or `|`, the separators of the message format, which must not get through inside a
 * value. The tests call plain functions and share no state, so they can run in any order.
 */
#include "server/account/Validation.hpp"
#include "server/account/SettingsText.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

// The length limits are 3 and 16: "ab" is too short, "sixteen_chars_ok" is exactly 16 and the next
// row is 17. The reserved check ignores case and looks at the start of the name, so "systemic" is
// reserved while "SYSTE" is not.
TEST(Validation, PlayerNames) {
    struct {
        const char* name;
        NameCheck want;
    } cases[] = {{"", NameCheck::Missing},
                 {"ab", NameCheck::Invalid},
                 {"abc", NameCheck::Ok},
                 {"Pilot_1.x-y", NameCheck::Ok},
                 {"sixteen_chars_ok", NameCheck::Ok},
                 {"seventeen_chars_x", NameCheck::Invalid},
                 {"a;;b", NameCheck::Invalid},
                 {"o'brien", NameCheck::Invalid},
                 {"x\"y", NameCheck::Invalid},
                 {"name space", NameCheck::Invalid},
                 {"n\xc3\xa4me", NameCheck::Invalid},
                 {"SYSTEM.DRONE", NameCheck::Reserved},
                 {"systemic", NameCheck::Reserved},
                 {"SYSTE", NameCheck::Ok}};
    for (const auto& c : cases) EXPECT_EQ(checkPlayerName(c.name), c.want) << c.name;
}

TEST(Validation, EmailAddresses) {
    for (const char* ok : {"a@example.com", "first.last+tag@sub.example.org", "x_y%z@ex-ample.co"})
        EXPECT_TRUE(validEmail(ok)) << ok;
    // A domain needs a dot, no empty part and no part that starts with a hyphen. The row with the
    // line break matters because the address would otherwise carry a second mail header line.
    for (const char* bad :
         {"", "a@b", "@example.com", "a@@example.com", "a@example..com", "a b@example.com", "a@-example.com",
          ".a@example.com", "a@example.com\nBcc: x@y.z", "a;;b@example.com", "a'b@example.com"})
        EXPECT_FALSE(validEmail(bad)) << bad;
}

TEST(Validation, PasswordsSquadsAndChat) {
    EXPECT_FALSE(validPassword("1234567"));
    EXPECT_TRUE(validPassword("12345678"));
    // Passwords run from 8 to 128 characters, so 129 is the first refused length at the upper end.
    EXPECT_FALSE(validPassword(std::string(129, 'x')));
    EXPECT_FALSE(validPassword("tab\there1"));
    EXPECT_TRUE(validSquadTag("AB"));
    EXPECT_FALSE(validSquadTag("A"));
    EXPECT_FALSE(validSquadTag("TOOLONG"));
    EXPECT_TRUE(validSquadName("Flying \"Aces\" & co --"));
    for (const char* bad : {"ab", " lead", "trail ", "semi;colon", "co:lon", "p|pe", "<b>", "it's"})
        EXPECT_FALSE(validSquadName(bad)) << bad;
    EXPECT_EQ(cleanChat("  hi;;there::you\t "), "hithereyou");
    EXPECT_EQ(cleanChat("a\nb"), "a b");
    // Removal has to repeat: taking `;;` out of "x:;;:y;:;:" brings two colons together as
    // "x::y;:;:", and that new `::` must go as well. The tail stays because it holds no doubled
    // separator.
    EXPECT_EQ(cleanChat("x:;;:y;:;:"), "xy;:;:");
    // The limit of 200 counts bytes. In the case below it, 199 + 2 bytes would make 201, so the
    // whole last character is dropped.
    EXPECT_EQ(cleanChat(std::string(300, 'x')).size(), 200u);
    // Cut at a character boundary: 199 ASCII then a two-byte character.
    EXPECT_EQ(cleanChat(std::string(199, 'x') + "\xc3\xa4").size(), 199u);
}

TEST(Validation, InvariantNumbers) {
    EXPECT_EQ(parseInteger("42"), 42);
    EXPECT_EQ(parseInteger("-7"), -7);
    EXPECT_FALSE(parseInteger("4 2"));
    EXPECT_FALSE(parseInteger("1e3"));
    EXPECT_FALSE(parseInteger(""));
    // A comma is accepted as the decimal mark on input, while formatF2 writes a point with two
    // decimals.
    EXPECT_EQ(parseDecimal("0,80"), 0.8);
    EXPECT_EQ(parseDecimal("1.5"), 1.5);
    EXPECT_FALSE(parseDecimal("nan"));
    EXPECT_FALSE(parseDecimal("1.2.3"));
    EXPECT_EQ(formatF2(0.8), "0.80");
    EXPECT_EQ(formatF2(60), "60.00");
}

// Accepted numbers are rewritten with two decimals. A stick value has four or five parts and a
// tilt value has two; other counts, unknown aircraft tags and numbers out of range are refused as
// a whole.
TEST(SettingsPreferences, NormalisedOrRefused) {
    struct {
        const char* section;
        const char* key;
        const char* value;
        const char* want; // nullptr: refused
    } cases[] = {
        {"StickSetting", "PUP", "0,80|1,00|0,50|0,70", "0.80|1.00|0.50|0.70"},
        {"StickSetting", "PUP", "1|1|1|1|0.5", "1.00|1.00|1.00|1.00|0.50"},
        {"StickSetting", "PUP", "1|1|1", nullptr},
        {"StickSetting", "PUP", "1|1|1|1|1|1", nullptr},
        {"StickSetting", "PUP", "1|1|x|1", nullptr},
        {"StickSetting", "NOT_A_TAG", "1|1|1|1", nullptr},
        {"TiltSetting", "CAMEL", "0.6|0.6", "0.60|0.60"},
        {"TiltSetting", "CAMEL", "0.6", nullptr},
        {"Camera", "Fov", "60", "60.00"},
        {"Camera", "Fov", "5", nullptr},
        {"Camera", "Scale", "-1", nullptr},
        {"AutoPilot", "Mix", "0.5", "0.50"},
        {"AutoPilot", "Mix", "1.5", nullptr},
        {"Control", "Mode", "PAD", "PAD"},
        {"Control", "Mode", "pad", nullptr},
        {"Gui", "Mode", "ADV", "ADV"},
        {"Gui", "Other", "ADV", nullptr},
    };
    for (const auto& c : cases) {
        auto got = normalisePreference(c.section, c.key, c.value);
        // A null `want` cannot be compared as text, so refusals take their own branch. In the
        // other branch value_or turns an unexpected refusal into a readable mismatch.
        if (c.want)
            EXPECT_EQ(got.value_or("<refused>"), c.want) << c.section << " " << c.value;
        else
            EXPECT_FALSE(got) << c.section << " " << c.value;
    }
}

} // namespace
} // namespace server
