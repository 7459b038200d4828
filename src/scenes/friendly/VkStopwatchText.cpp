#include "scenes/friendly/VkStopwatchText.hpp"

#include <algorithm>

namespace {
std::string twoDigits(std::int64_t v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}
} // namespace

std::string vkStopwatchText(std::int64_t elapsedMillis) {
    const std::int64_t ms = std::max<std::int64_t>(0, elapsedMillis);
    // Whole minutes, not the minutes of the hour: a flight of more than an hour keeps its hours.
    return twoDigits(ms / 60000) + ":" + twoDigits((ms / 1000) % 60) + ":" + twoDigits((ms % 1000) / 100);
}
