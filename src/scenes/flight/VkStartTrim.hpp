#pragma once

#include <string_view>

/// The elevator trim a flight starts with, per type tag: at the start throttle (0.75) and the start
/// speed it holds the aircraft within a few hundred feet of its start height for a minute, hands
/// off. Measured with headless practice flights of 60 s per type and trim value; the hands-off
/// aircraft are sensitive to trim (about 500 ft per minute for 0.01), so the values carry three
/// decimals. Any other tag flies the trainer and takes its trim.
constexpr float vkStartTrim(std::string_view type) {
    if (type == "PUP") return 0.107f;
    if (type == "FOKE") return 0.21f;
    if (type == "DH2") return 0.078f;
    if (type == "ALBD3") return 0.205f;
    if (type == "SE5A") return 0.16f;
    if (type == "FOKD7") return 0.125f;
    if (type == "CAMEL") return 0.027f;
    if (type == "FOKDR1") return 0.052f;
    return 0.388f;
}
