/*
 * Reduces typed text to ASCII without apostrophes. sql_clean() has decode() cut the bytes into
 * code points, trims Unicode white space at both ends, then copies the remaining characters that
 * pass its filter.
 */
#include "session/VkUtil.hpp"

#include <cstdint>
#include <vector>

namespace {

struct CodePoint {
    std::uint32_t value; // 0xFFFFFFFF for a byte that is not valid UTF-8
    std::string_view bytes;
};

std::vector<CodePoint> decode(std::string_view s) {
    std::vector<CodePoint> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot
        // start one. Bytes C2 A0 give n = 2 and v = (0x02 << 6) | 0x20 = 0xA0, a no-break space
        // that trimming recognises.
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        std::uint32_t v = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = n != 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c >> 6) == 0x2;
            v = (v << 6) | (c & 0x3F);
        }
        if (!ok) {
            // Only one byte is consumed after a failure, so a valid character right behind a
            // broken sequence is still decoded.
            out.push_back({0xFFFFFFFFu, s.substr(i, 1)});
            ++i;
            continue;
        }
        out.push_back({v, s.substr(i, n)});
        i += n;
    }
    return out;
}

// Unicode white space (the separator categories and the ASCII and Latin-1 control blanks).
bool isWhiteSpace(std::uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

} // namespace

std::string VkUtil::sql_clean(std::string_view s) {
    const std::vector<CodePoint> cps = decode(s);
    std::size_t first = 0, last = cps.size();
    while (first < last && isWhiteSpace(cps[first].value)) ++first;
    while (last > first && isWhiteSpace(cps[last - 1].value)) --last;
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        const std::uint32_t c = cps[i].value;
        // Invalid bytes carry 0xFFFFFFFF and so drop out here together with the non-ASCII
        // characters.
        if (c > 0x7F || c == '\'') continue;
        out.push_back(static_cast<char>(c));
    }
    return out;
}
