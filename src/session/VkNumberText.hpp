#pragma once
// Numbers as text in the invariant form (decimal point, no grouping), whatever the process locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vknum {

/// Fixed-point with the given number of decimals, e.g. formatFixed(0.8f, 2) == "0.80".
std::string formatFixed(double value, int decimals);
inline std::string F2(double value) {
    return formatFixed(value, 2);
}

/// A decimal number after every "," has become "."; blanks around it and a leading "+" are allowed.
/// Nothing for an empty, malformed or non-finite text.
std::optional<float> parseDecimal(std::string_view text);

/// A 32-bit integer; blanks around it and a leading sign are allowed. Nothing when it does not parse
/// or does not fit.
std::optional<std::int32_t> parseInt(std::string_view text);

} // namespace vknum
