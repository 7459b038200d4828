/*
 * Turns raw arena answers into padded plain-text tables. The table builders split a payload into
 * entries or lines and those into fields, skip whatever does not have exactly three, and pass the
 * rest to scoreRow() or raceRow(), which fix the column widths. teamInfo() differs in returning
 * two checked numbers. No state is kept between calls.
 */
#include "scenes/briefing/VkBriefingScores.hpp"

#include "engine/core/Log.hpp"
#include "net/Grammar.hpp"
#include "session/VkNumberText.hpp"

#include <algorithm>

namespace vkbriefing {

namespace {
// The width is a minimum: a 3-character value in width 10 gets 7 blanks, while a 12-character one
// stays whole and pushes the later columns right. Sizes are in bytes, so a multi-byte character
// uses up more than one place.
void pad(std::string& out, std::string_view value, std::size_t width) {
    out += value;
    if (value.size() < width) out.append(width - value.size(), ' ');
}

std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    // Without a first non-blank character there is no range to cut, so blank or empty input gives
    // an empty string.
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

/// The entries of a score answer, at most MAX_SCORE_ENTRIES.
std::vector<std::string_view> entries(std::string_view payload) {
    // These are views, not copies, so the text behind `payload` must outlive the returned vector.
    auto all = net::splitView(payload, net::SEP_ENTRY);
    if (all.size() > MAX_SCORE_ENTRIES) {
        engine::debugLog(engine::LogLevel::Debug, "briefing: " + std::to_string(all.size()) +
                                                      " score entries; the first " +
                                                      std::to_string(MAX_SCORE_ENTRIES) + " are shown");
        all.resize(MAX_SCORE_ENTRIES);
    }
    return all;
}
} // namespace

std::string scoreRow(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
    std::string out;
    pad(out, a, 3);
    out += ' ';
    pad(out, b, 10);
    out += ' ';
    pad(out, c, 5);
    out += ' ';
    pad(out, d, 4);
    out += '\n';
    return out;
}

std::string raceRow(std::string_view name, std::string_view aircraft, std::string_view time) {
    std::string out;
    pad(out, name, 12);
    out += ' ';
    pad(out, aircraft, 12);
    out += ' ';
    pad(out, time, 4);
    out += '\n';
    return out;
}

MonthlyScores monthlyScores(std::string_view payload, std::span<const std::string> bots,
                            std::string_view playerName) {
    MonthlyScores s;
    s.list = "Top 100 Montly:\n" + scoreRow("Nr", "Name", "Kills", "Deaths");
    int rank = 0;
    for (std::string_view entry : entries(payload)) {
        const auto parts = net::splitView(entry, net::SEP_FIELD);
        if (parts.size() != 3) continue;
        // A bot is hidden by its exact name: a player whose name merely contains one stays listed.
        if (std::find(bots.begin(), bots.end(), parts[0]) != bots.end()) continue;
        // The rank grows after the filters, so the numbering has no gaps: for a bot followed by
        // two players, the players get 1 and 2.
        const std::string line = scoreRow(std::to_string(++rank), parts[0], parts[1], parts[2]);
        s.list += line;
        // Should the name occur more than once, the last line found is kept.
        if (parts[0] == playerName) s.yourScore = "Your Monthly Score:\n" + line;
    }
    return s;
}

std::string currentScores(std::string_view payload) {
    std::string out = "Current Top Scores:\n" + scoreRow("Nr", "Name", "Kills", " ");
    int rank = 0;
    for (std::string_view entry : entries(payload)) {
        // Tests the rows written, not the entries read, so skipped entries do not use up the 15
        // lines.
        if (rank >= CURRENT_SCORE_LINES) break;
        const auto parts = net::splitView(entry, net::SEP_FIELD);
        if (parts.size() != 3) continue;
        out += scoreRow(std::to_string(++rank), parts[0], parts[1], "");
    }
    return out;
}

std::optional<std::pair<int, int>> teamInfo(std::string_view payload) {
    const auto parts = net::splitView(payload, net::SEP_FIELD);
    // Further fields after the third are ignored: OK, 4, 3 and an extra field still give {4, 3}.
    if (parts.size() < 3 || parts[0] != "OK") return std::nullopt;
    const auto alpha = vknum::parseInt(parts[1]);
    const auto bravo = vknum::parseInt(parts[2]);
    // One unreadable or negative count rejects the whole answer, so the caller gets both numbers
    // or neither.
    if (!alpha || !bravo || *alpha < 0 || *bravo < 0) return std::nullopt;
    return std::pair{*alpha, *bravo};
}

std::string raceTop(std::string_view top10) {
    std::string out = "Top :\n";
    int looked = 0;
    for (std::string_view line : net::splitView(top10, net::SEP_LINE)) {
        // Counts usable and unusable lines alike: with two malformed ones among the first 11, nine
        // rows are written.
        if (++looked > RACE_TOP_LINES) break;
        const auto parts = net::splitView(line, net::SEP_COLUMN);
        if (parts.size() == 3) out += raceRow(parts[0], parts[1], parts[2]);
    }
    return out;
}

std::string challengeScores(std::string_view aircraft, std::string_view bestTime,
                            std::string_view topAircraft, std::string_view top10) {
    std::string out = "Your best time:\n" + std::string(aircraft) + " " + trim(bestTime) + "\n\n";
    auto list = [&out](std::string_view lines) {
        out += raceRow("Name", "Ac", "Time");
        std::size_t looked = 0;
        for (std::string_view line : net::splitView(lines, net::SEP_LINE)) {
            // Skipped before the count, so blank lines do not use up the limit.
            if (line.empty()) continue;
            if (++looked > MAX_SCORE_ENTRIES) break;
            const auto parts = net::splitView(line, net::SEP_COLUMN);
            if (parts.size() == 3) out += raceRow(parts[0], parts[1], parts[2]);
        }
    };
    out += "Top 10 aircraft:\n";
    list(topAircraft);
    out += "\nTop 10:\n";
    list(top10);
    return out;
}

} // namespace vkbriefing
