/*
 * Refreshes a label every frame with the wall clock's UTC time, formatted by calendar arithmetic
 * alone.
 */
#include "scenes/menu/VkHangarTime.hpp"

#include "engine/core/Time.hpp"
#include "engine/ui/UiText.hpp"

#include <chrono>

std::string VkHangarTime::format(std::int64_t unixMillis) {
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds(unixMillis)};
    // Rounds down to midnight, so the remainder is a time of day from zero up, even before 1970.
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<milliseconds> tod{t - day};
    // Hours 0 and 12 both show as 12, and 13 as 01; an input of 0 gives "1970/1/1 12:00:00".
    int hour12 = static_cast<int>(tod.hours().count()) % 12;
    if (hour12 == 0) hour12 = 12;
    auto two = [](long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return std::to_string(static_cast<int>(ymd.year())) + "/" +
           std::to_string(static_cast<unsigned>(ymd.month())) + "/" +
           std::to_string(static_cast<unsigned>(ymd.day())) + " " + two(hour12) + ":" +
           two(tod.minutes().count()) + ":" + two(static_cast<long>(tod.seconds().count()));
}

void VkHangarTime::update() {
    if (hangarTime) hangarTime->setText(format(engine::Time::wallMillis()));
}
