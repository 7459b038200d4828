/*
 * Converts colours to and from "#RRGGBB" text, and reads a preference through that parser so that
 * bad text gives the default.
 */
#include "scenes/settings/VkChatColors.hpp"

#include "engine/core/Prefs.hpp"

#include <algorithm>
#include <cmath>

namespace vkchat {

std::string toHtml(engine::Vec4 color) {
    static const char* digits = "0123456789ABCDEF";
    std::string out = "#";
    for (int i = 0; i < 3; ++i) {
        // Rounding rather than truncating keeps the digits of a text that is read and written
        // again; 0.5 gives 127.5, then 128, written "80".
        const int v = static_cast<int>(std::lround(std::clamp(color[i], 0.0f, 1.0f) * 255.0f));
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

std::optional<engine::Vec4> fromHtml(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    engine::Vec4 color(1.0f);
    for (int i = 0; i < 3; ++i) {
        const int hi = hex(text[1 + 2 * i]), lo = hex(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        color[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return color;
}

engine::Vec4 stored(const char* key, const char* fallback) {
    if (auto c = fromHtml(engine::Prefs::getString(key, fallback))) return *c;
    // The fallback must itself be valid "#RRGGBB", since its result is dereferenced without a
    // check.
    return *fromHtml(fallback);
}

} // namespace vkchat
