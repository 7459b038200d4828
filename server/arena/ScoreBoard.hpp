#pragma once
// Kills and deaths per arena: the current scores since the server started, and the monthly scores kept
// in an ArenaScoreStore so they survive a restart.

#include "server/arena/ArenaKind.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct ScoreLine {
    std::string name;
    int kills = 0;
    int deaths = 0;
};

/// One flight as AC_RES reports it, with the kills the server itself credited.
struct ArenaFlight {
    std::int64_t account = 0;
    std::string aircraft;
    int minutes = 0;
    std::string airState;
    std::string damageState;
    int reportedAirKills = 0;
    int reportedGroundKills = 0;
    int verifiedAirKills = 0;
    int verifiedGroundKills = 0;
};

/// Where monthly scores and finished flights live between runs.
class ArenaScoreStore {
public:
    virtual ~ArenaScoreStore() = default;
    /// Adds kills and deaths to a player's line of one arena and month ("2026-12").
    virtual void add(ArenaKind arena, std::string_view month, std::int64_t account, const std::string& name,
                     int kills, int deaths) = 0;
    /// The month's lines, most kills first (fewer deaths first among equals), at most `limit`.
    virtual std::vector<ScoreLine> monthly(ArenaKind arena, std::string_view month, int limit) = 0;
    /// A finished flight, at a Unix time.
    virtual void addFlight(ArenaKind arena, const ArenaFlight& flight, std::int64_t at) = 0;
};

/// Keeps monthly scores in memory only (tests, or a server started without a database).
class MemoryArenaScoreStore final : public ArenaScoreStore {
public:
    void add(ArenaKind arena, std::string_view month, std::int64_t account, const std::string& name,
             int kills, int deaths) override;
    std::vector<ScoreLine> monthly(ArenaKind arena, std::string_view month, int limit) override;
    void addFlight(ArenaKind, const ArenaFlight& flight, std::int64_t) override { flights.push_back(flight); }

    std::vector<ArenaFlight> flights;

private:
    std::map<std::string, std::map<std::int64_t, ScoreLine>> lines_;
};

class SqliteDatabase;
/// Monthly scores and flights in tables of their own in the server's open SQLite database.
std::unique_ptr<ArenaScoreStore> openSqliteArenaScores(SqliteDatabase& db);
class PgConnection;
/// The same in the PostgreSQL database (its tables come with the account schema).
std::unique_ptr<ArenaScoreStore> openPgArenaScores(PgConnection& db);

class ScoreBoard {
public:
    ScoreBoard(ArenaKind arena, ArenaScoreStore& store) : arena_(arena), store_(store) {}

    /// A credited kill: the killer's kill and the victim's death, now and in the month.
    void kill(std::int64_t killerAccount, const std::string& killer, const std::string& killerTeam,
              std::int64_t victimAccount, const std::string& victim, std::string_view month);
    /// A death without a credited killer (a crash, or too little damage from anyone).
    void death(std::int64_t victimAccount, const std::string& victim, std::string_view month);

    std::vector<ScoreLine> current(int limit) const;
    std::vector<ScoreLine> monthly(std::string_view month, int limit) {
        return store_.monthly(arena_, month, limit);
    }
    int teamKills(const std::string& team) const;
    void recordFlight(const ArenaFlight& flight, std::int64_t at) { store_.addFlight(arena_, flight, at); }

    /// The three SCORE lines every player sees after a kill.
    std::vector<std::string> scoreLines() const;

    /// Entries "name;;kills;;deaths" joined by "<br>", as SCORES_RES and CURR_SCORES_RES carry them.
    static std::string entriesText(const std::vector<ScoreLine>& lines);

private:
    ArenaKind arena_;
    ArenaScoreStore& store_;
    std::map<std::string, ScoreLine> current_;
    std::map<std::string, int> teamKills_;
};

/// "YYYY-MM" of a Unix time, in UTC.
std::string monthOf(std::int64_t unixSeconds);

} // namespace server
