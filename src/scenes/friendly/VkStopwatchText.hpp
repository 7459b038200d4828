#pragma once

#include <cstdint>
#include <string>

/// A stopwatch time as the friendly arena shows and submits it: whole minutes, seconds and tenths,
/// each at least two digits, separated by ":" (83.4 s is "01:23:04", 65 minutes "65:00:00").
/// Negative times read as 0.
std::string vkStopwatchText(std::int64_t elapsedMillis);
