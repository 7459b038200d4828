/*
 * Checks parseNumber in its two forms: one returns an optional number, the other writes into a
 * target and returns whether it did. The tables go through expectReadings, which compares each
 * reading with the expected optional. The whole text must be the number: spaces, a plus sign or
 * trailing characters give nothing, and so do values the type can't hold.
 */
#include "net/Numbers.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

template <class T> struct Case {
    // No text is a case of its own, apart from empty text: a missing value can be handed straight
    // to parseNumber and gives nothing.
    std::optional<std::string_view> text;
    std::optional<T> want;
};

// The type is named at each call, because it can't be deduced from the nested braces.
template <class T> void expectReadings(std::initializer_list<Case<T>> cases) {
    for (const Case<T>& k : cases) {
        SCOPED_TRACE(k.text ? "\"" + std::string(*k.text) + "\"" : std::string("no text"));
        EXPECT_EQ(net::parseNumber<T>(k.text), k.want);
    }
}

TEST(ParseNumber, AnIntegerIsTheWholeTextInDecimalAndWithinItsType) {
    // A leading zero doesn't mean octal, so 007 is 7, and 0x10 fails because the number would end
    // at the x.
    expectReadings<int>({
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"007", 7},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},  // one past the top
        {"-2147483649", std::nullopt}, // one past the bottom
        {"99999999999999999999", std::nullopt},
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"+1", std::nullopt},
        {"-", std::nullopt},
        {"--1", std::nullopt},
        {"12a", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"1|2", std::nullopt},
    });
    expectReadings<long>({
        {"9223372036854775807", std::numeric_limits<long>::max()},
        {"9223372036854775808", std::nullopt},
        {"-12", -12},
        {"12;;", std::nullopt},
    });
}

TEST(ParseNumber, AFloatingNumberIsTheWholeTextAndFinite) {
    // Overflow gives nothing instead of infinity, and inf or nan spelled out are refused too, so a
    // caller that gets a value gets a finite one.
    expectReadings<float>({
        {"1.5", 1.5f},
        {"-0.25", -0.25f},
        {"150", 150.0f},
        {"1e3", 1000.0f},
        {"2.5E-1", 0.25f},
        {"3.4e38", 3.4e38f},
        {"1e39", std::nullopt}, // past the float's range
        {"-1e39", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"infinity", std::nullopt},
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" 1.0", std::nullopt},
        {"1.0 ", std::nullopt},
        {"+1.0", std::nullopt},
        {"1.0f", std::nullopt},
        {"1,5", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1.0.0", std::nullopt},
        {"0x1p3", std::nullopt},
    });
    expectReadings<double>({
        {"1e308", 1e308},
        {"1e309", std::nullopt},
        {"-123.4567", -123.4567},
        {"nan", std::nullopt},
    });
}

TEST(ParseNumber, TheFormWithATargetLeavesItAloneWhenNothingIsRead) {
    int i = 5;
    EXPECT_TRUE(net::parseNumber(std::string("17"), i));
    EXPECT_EQ(i, 17);
    EXPECT_FALSE(net::parseNumber(std::string_view("17x"), i));
    EXPECT_FALSE(net::parseNumber(std::nullopt, i));
    EXPECT_EQ(i, 17);
    float f = 2.0f;
    // A refused value leaves 2.0 in place, so a caller can set a default first and then try to
    // read over it.
    EXPECT_FALSE(net::parseNumber(std::string_view("inf"), f));
    EXPECT_EQ(f, 2.0f);
    EXPECT_TRUE(net::parseNumber(std::string_view("-3.5"), f));
    EXPECT_EQ(f, -3.5f);
}

} // namespace
