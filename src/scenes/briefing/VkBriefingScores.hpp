#pragma once
// The score and team texts the briefings show, made from the arena's answers. Pure functions, so
// every table, its bot filter and its limits are checked without a scene.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace vkbriefing {

/// Entries of one answer looked at; the rest are dropped (with a debug line).
inline constexpr std::size_t MAX_SCORE_ENTRIES = 1000;
/// Lines of the current list.
inline constexpr int CURRENT_SCORE_LINES = 15;
/// Lines of the race's top list looked at.
inline constexpr int RACE_TOP_LINES = 11;

/// Values left-aligned in fields of 3, 10, 5 and 4 characters with one blank between; longer values
/// are not cut.
std::string scoreRow(std::string_view a, std::string_view b, std::string_view c, std::string_view d);
/// Values left-aligned in fields of 12, 12 and 4 characters (the race lists).
std::string raceRow(std::string_view name, std::string_view aircraft, std::string_view time);

struct MonthlyScores {
    std::string list;
    /// "Your Monthly Score:\n" and the player's line, when the player is listed.
    std::optional<std::string> yourScore;
};
/// SCORES_RES: "Top 100 Montly:\n", the header, then one ranked line per entry name;;kills;;deaths.
/// Entries of the bots (`bots`, compared with the whole name) and entries not of three fields take
/// no rank.
MonthlyScores monthlyScores(std::string_view payload, std::span<const std::string> bots,
                            std::string_view playerName);
/// CURR_SCORES_RES: "Current Top Scores:\n", the header, then up to 15 ranked lines.
std::string currentScores(std::string_view payload);
/// TEAM_INFO_RES: the players of ALPHA and BRAVO when the answer is "OK" with two counts.
std::optional<std::pair<int, int>> teamInfo(std::string_view payload);

/// The race's top list for VkSessionState::race_score: "Top :\n" and a line per usable line of the
/// first 11.
std::string raceTop(std::string_view top10);
/// The challenge's text: the player's best time in `aircraft`, then the two lists.
std::string challengeScores(std::string_view aircraft, std::string_view bestTime,
                            std::string_view topAircraft, std::string_view top10);

} // namespace vkbriefing
