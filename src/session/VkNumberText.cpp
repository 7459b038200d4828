/*
 * Converts between numbers and text with std::to_chars and std::from_chars, which ignore the
 * locale; the parsers trim blanks, drop one plus sign and then demand that the whole rest is a
 * number.
 */
#include "session/VkNumberText.hpp"

#include <charconv>
#include <cmath>

namespace vknum {

namespace {
std::string_view trimBlanks(std::string_view s) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}
} // namespace

std::string formatFixed(double value, int decimals) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // A value too long for the buffer, such as 1e70 with its 71 digits, comes out as "0".
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

std::optional<float> parseDecimal(std::string_view text) {
    std::string s(trimBlanks(text));
    for (char& c : s) {
        if (c == ',') c = '.';
    }
    std::string_view v = s;
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    // from_chars takes no plus sign, so one is removed above; the size test then rejects a second
    // sign, as in "+-3".
    if (v.empty() || (v.size() < s.size() && (v.front() == '+' || v.front() == '-'))) return std::nullopt;
    float out = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out, std::chars_format::general);
    // The end pointer check rejects "1.5x"; isfinite rejects "inf" and "nan", which from_chars
    // accepts.
    if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(out)) return std::nullopt;
    return out;
}

std::optional<std::int32_t> parseInt(std::string_view text) {
    const std::string_view t = trimBlanks(text);
    std::string_view v = t;
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty() || (v.size() < t.size() && (v.front() == '+' || v.front() == '-'))) return std::nullopt;
    std::int32_t out = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    // 2147483648 is one too large and yields nothing.
    if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return std::nullopt;
    return out;
}

} // namespace vknum
