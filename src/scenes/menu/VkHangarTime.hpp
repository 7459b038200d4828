#pragma once

#include "engine/core/Component.hpp"

#include <cstdint>
#include <string>

namespace engine {
class UiText;
}

/// A clock label: the current UTC time as "yyyy/M/d hh:mm:ss" (day and month without leading
/// zeros, 12-hour clock without an AM/PM marker), from the game's wall clock.
class VkHangarTime : public engine::Component {
public:
    static inline const std::string dateTimePattern = "yyyy/M/d hh:mm:ss";
    engine::UiText* hangarTime = nullptr;

    void update() override;
    /// The text for a time in milliseconds since 1970 (UTC).
    static std::string format(std::int64_t unixMillis);
};
