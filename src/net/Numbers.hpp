#pragma once
// Strict reading of one number from a received text: the whole text or nothing, so a field with junk
// after its digits, or a value that does not fit, is refused rather than read in part.

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>

namespace net {

/// The whole of `text` as a decimal number of type T, or nothing (also for a missing text). An
/// optional leading '-', then digits (for floating types a fraction and an exponent as well); no
/// spaces, no '+', nothing after it. A value outside T's range is nothing, and for floating types so
/// are "nan" and "inf".
template <class T> std::optional<T> parseNumber(std::optional<std::string_view> text) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "a number type");
    if (!text || text->empty()) return std::nullopt;
    T value{};
    const char* const end = text->data() + text->size();
    const auto [stop, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || stop != end) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

/// The same into `out`, which is left alone when nothing is read; whether a number was read.
template <class T> bool parseNumber(std::optional<std::string_view> text, T& out) {
    const std::optional<T> value = parseNumber<T>(text);
    if (value) out = *value;
    return value.has_value();
}

} // namespace net
