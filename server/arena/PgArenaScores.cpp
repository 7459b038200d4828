// Monthly arena scores and finished flights in the PostgreSQL database, beside the accounts (the tables
// are created with the rest of the schema).
#include "server/arena/ScoreBoard.hpp"
#include "server/store/PgConnection.hpp"

#include "server/core/ServerLog.hpp"

namespace server {

namespace {

// Borrows the connection and answers each call with a single statement on it. A failed write is
// logged and dropped, so the caller gets no sign that a score or flight was not stored.
class PgArenaScoreStore final : public ArenaScoreStore {
public:
    explicit PgArenaScoreStore(PgConnection& db) : db_(db) {}

    void add(ArenaKind arena, std::string_view month, std::int64_t account, const std::string& name,
             int kills, int deaths) override {
        // The first score of an account in a month inserts a row; later ones land on the conflict
        // branch and add to it. With 4 kills and 2 deaths stored, a call with (1, 0) leaves 5 and
        // 2. "excluded" is the row just offered, and the table prefix is required because
        // PostgreSQL finds a bare "kills" ambiguous here. The name is overwritten, so the line
        // shows the latest one used.
        auto r =
            db_.query("INSERT INTO arena_scores (arena, month, account_id, name, kills, deaths) "
                      "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (arena, month, account_id) DO UPDATE SET "
                      "name = excluded.name, kills = arena_scores.kills + excluded.kills, "
                      "deaths = arena_scores.deaths + excluded.deaths",
                      arenaName(arena), month, account, name, kills, deaths);
        if (!r.ok()) log()->warn("arena scores: update failed");
    }

    std::vector<ScoreLine> monthly(ArenaKind arena, std::string_view month, int limit) override {
        std::vector<ScoreLine> out;
        // COLLATE "C" compares names byte by byte whatever the database's locale, which gives ties
        // the same order as sortLines in ScoreBoard.cpp.
        auto r = db_.query("SELECT name, kills, deaths FROM arena_scores WHERE arena = $1 AND month = $2 "
                           "ORDER BY kills DESC, deaths ASC, name COLLATE \"C\" ASC LIMIT $3",
                           arenaName(arena), month, limit);
        for (int i = 0; i < r.rows(); ++i)
            out.push_back(
                {r.text(i, 0), static_cast<int>(r.integer(i, 1)), static_cast<int>(r.integer(i, 2))});
        return out;
    }

    void addFlight(ArenaKind arena, const ArenaFlight& f, std::int64_t at) override {
        // A plain insert with no conflict clause: recording the same flight twice asks for two
        // rows.
        auto r =
            db_.query("INSERT INTO arena_flights (arena, account_id, at, aircraft, minutes, air_state, "
                      "damage_state, reported_air_kills, reported_ground_kills, air_kills, ground_kills) "
                      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
                      arenaName(arena), f.account, at, f.aircraft, f.minutes, f.airState, f.damageState,
                      f.reportedAirKills, f.reportedGroundKills, f.verifiedAirKills, f.verifiedGroundKills);
        if (!r.ok()) log()->warn("arena flights: insert failed");
    }

private:
    // Not owned; the connection must outlive this store.
    PgConnection& db_;
};

} // namespace

std::unique_ptr<ArenaScoreStore> openPgArenaScores(PgConnection& db) {
    return std::make_unique<PgArenaScoreStore>(db);
}

} // namespace server
