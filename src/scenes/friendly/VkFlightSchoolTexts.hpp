#pragma once

#include <string>

/// The friendly arena's fixed texts: the three flight-school lessons, the challenge and the race
/// introductions. The three welcome texts name the lesson ("lesson_1") they were built for.
struct VkFlightSchoolTexts {
    explicit VkFlightSchoolTexts(const std::string& lesson);

    std::string fs_01_01, fs_01_02, fs_01_03, fs_01_04, fs_01_05_1, fs_01_05_2;
    std::string fs_02_01, fs_02_02, fs_02_03, fs_02_04_1, fs_02_04_2;
    std::string fs_03_01, fs_03_02, fs_03_03, fs_03_04, fs_03_05, fs_03_06_1, fs_03_06_2;

    static const std::string ch_01_01;
    static const std::string af04_race_message;
};
