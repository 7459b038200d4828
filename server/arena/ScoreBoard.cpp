/*
 * Counts kills and deaths twice over: in maps that live as long as the board, and in a store that
 * sums them by month. A credited kill updates the killer and then runs the same path as an
 * uncredited death for the victim, so one kill makes two store calls. Rankings are built on
 * request by copying the lines, sorting them and cutting the copy to the limit. The running scores
 * are keyed by player name, while the store is keyed by account.
 */
#include "server/arena/ScoreBoard.hpp"

#include <algorithm>
#include <ctime>

#include <fmt/format.h>

namespace server {

namespace {

// Puts 5 kills and 2 deaths ahead of 5 and 3, and both ahead of 4 and 0. The name settles full
// ties, and the SQL stores order their rows by the same three keys.
void sortLines(std::vector<ScoreLine>& lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const ScoreLine& a, const ScoreLine& b) {
        if (a.kills != b.kills) return a.kills > b.kills;
        if (a.deaths != b.deaths) return a.deaths < b.deaths;
        return a.name < b.name;
    });
}

std::string storeKey(ArenaKind arena, std::string_view month) {
    return std::string(arenaName(arena)) + "/" + std::string(month);
}

} // namespace

void MemoryArenaScoreStore::add(ArenaKind arena, std::string_view month, std::int64_t account,
                                const std::string& name, int kills, int deaths) {
    // Indexing creates the month and the line on first use with zero counts, so the additions
    // below need no special case.
    ScoreLine& l = lines_[storeKey(arena, month)][account];
    l.name = name;
    l.kills += kills;
    l.deaths += deaths;
}

std::vector<ScoreLine> MemoryArenaScoreStore::monthly(ArenaKind arena, std::string_view month, int limit) {
    std::vector<ScoreLine> out;
    auto it = lines_.find(storeKey(arena, month));
    if (it != lines_.end())
        for (const auto& [account, line] : it->second) out.push_back(line);
    sortLines(out);
    // A negative limit is treated as zero; without the max it would turn into a huge size in the
    // cast.
    if (static_cast<int>(out.size()) > limit) out.resize(static_cast<std::size_t>(std::max(limit, 0)));
    return out;
}

void ScoreBoard::kill(std::int64_t killerAccount, const std::string& killer, const std::string& killerTeam,
                      std::int64_t victimAccount, const std::string& victim, std::string_view month) {
    ScoreLine& k = current_[killer];
    k.name = killer;
    ++k.kills;
    // A killer without a team still gets the personal kill but adds to no team total.
    if (!killerTeam.empty()) ++teamKills_[killerTeam];
    store_.add(arena_, month, killerAccount, killer, 1, 0);
    // The victim's half goes through death(), which keeps both kinds of death counted alike.
    death(victimAccount, victim, month);
}

void ScoreBoard::death(std::int64_t victimAccount, const std::string& victim, std::string_view month) {
    ScoreLine& v = current_[victim];
    v.name = victim;
    ++v.deaths;
    store_.add(arena_, month, victimAccount, victim, 0, 1);
}

std::vector<ScoreLine> ScoreBoard::current(int limit) const {
    std::vector<ScoreLine> out;
    for (const auto& [name, line] : current_) out.push_back(line);
    sortLines(out);
    if (static_cast<int>(out.size()) > limit) out.resize(static_cast<std::size_t>(std::max(limit, 0)));
    return out;
}

int ScoreBoard::teamKills(const std::string& team) const {
    auto it = teamKills_.find(team);
    return it == teamKills_.end() ? 0 : it->second;
}

std::vector<std::string> ScoreBoard::scoreLines() const {
    std::vector<ScoreLine> top = current(3);
    // These two arenas show team totals and the single best player; the others list the top three.
    if (arena_ == ArenaKind::TeamFurball || arena_ == ArenaKind::Advanced) {
        std::string best = top.empty() ? std::string("-") : fmt::format("{} {}", top[0].name, top[0].kills);
        return {fmt::format("ALPHA kills {}", teamKills("ALPHA")),
                fmt::format("BRAVO kills {}", teamKills("BRAVO")), "Top: " + best};
    }
    std::vector<std::string> lines;
    // Pads with empty text so that there are three lines even with fewer players.
    for (std::size_t i = 0; i < 3; ++i)
        lines.push_back(i < top.size() ? fmt::format("{}. {} {}", i + 1, top[i].name, top[i].kills) : "");
    return lines;
}

std::string ScoreBoard::entriesText(const std::vector<ScoreLine>& lines) {
    std::string out;
    for (const ScoreLine& l : lines) {
        // The separator goes in front of each entry but the first, giving "A;;3;;1<br>B;;2;;0". No
        // lines give an empty string.
        if (!out.empty()) out += "<br>";
        out += fmt::format("{};;{};;{}", l.name, l.kills, l.deaths);
    }
    return out;
}

std::string monthOf(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0: time 0 gives 70 and 0, hence "1970-01". The zero
    // padding makes the text sort in time order.
    return fmt::format("{:04}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1);
}

} // namespace server
