// Monthly arena scores in the server's SQLite file, in a table of their own.
#include "server/arena/ScoreBoard.hpp"
#include "server/store/SqliteDatabase.hpp"

#include "server/core/ServerLog.hpp"

namespace server {

namespace {

// Run whenever a store is opened, so each statement must tolerate what already exists. For the
// same reason, editing a column here does not change a table already in the file. The primary key
// of arena_scores is what the ON CONFLICT clause in add() relies on, and the index follows the
// filter and sort order of monthly().
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS arena_scores (
    arena TEXT NOT NULL,
    month TEXT NOT NULL,
    account_id INTEGER NOT NULL,
    name TEXT NOT NULL,
    kills INTEGER NOT NULL DEFAULT 0,
    deaths INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (arena, month, account_id)
);
CREATE INDEX IF NOT EXISTS arena_scores_rank ON arena_scores(arena, month, kills DESC, deaths, name);
CREATE TABLE IF NOT EXISTS arena_flights (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    arena TEXT NOT NULL,
    account_id INTEGER NOT NULL,
    at INTEGER NOT NULL,
    aircraft TEXT NOT NULL,
    minutes INTEGER NOT NULL,
    air_state TEXT NOT NULL,
    damage_state TEXT NOT NULL,
    reported_air_kills INTEGER NOT NULL,
    reported_ground_kills INTEGER NOT NULL,
    air_kills INTEGER NOT NULL,
    ground_kills INTEGER NOT NULL
);
)sql";

// Prepares a fresh statement for each call on a database it does not own. Writes return nothing,
// so a failure never reaches the caller.
class SqliteArenaScoreStore final : public ArenaScoreStore {
public:
    explicit SqliteArenaScoreStore(SqliteDatabase& db) : db_(db) {
        // A failure here is only logged and the store is still handed out; its methods then return
        // early whenever their statement does not prepare.
        if (!db_.ok() || !db_.script(kSchema)) log()->error("arena scores: cannot create the tables");
    }

    void add(ArenaKind arena, std::string_view month, std::int64_t account, const std::string& name,
             int kills, int deaths) override {
        // Adds to the existing row or creates it: 3 kills stored and 1 offered give 4. In SQLite a
        // bare column name in the update means the stored row, while "excluded" means the offered
        // one. The newest name replaces the old.
        auto st =
            db_.prepare("INSERT INTO arena_scores (arena, month, account_id, name, kills, deaths) "
                        "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (arena, month, account_id) DO UPDATE SET "
                        "name = excluded.name, kills = kills + excluded.kills, "
                        "deaths = deaths + excluded.deaths");
        if (!st.valid()) return;
        // The placeholders carry no names, so the order of the binds must match the column list
        // exactly.
        st.bind(arenaName(arena)).bind(month).bind(account).bind(name).bind(kills).bind(deaths);
        if (!st.exec()) log()->warn("arena scores: update failed: {}", db_.lastError());
    }

    std::vector<ScoreLine> monthly(ArenaKind arena, std::string_view month, int limit) override {
        std::vector<ScoreLine> out;
        // SQLite compares text by bytes by default, so ties on the name fall as they do in
        // sortLines without a collation being named.
        auto st = db_.prepare("SELECT name, kills, deaths FROM arena_scores WHERE arena = ? AND month = ? "
                              "ORDER BY kills DESC, deaths ASC, name ASC LIMIT ?");
        if (!st.valid()) return out;
        st.bind(arenaName(arena)).bind(month).bind(limit);
        // Each row() call moves to the next result, and the column numbers follow the SELECT list:
        // name, kills, deaths. With no scores for the month the result stays empty.
        while (st.row())
            out.push_back({st.text(0), static_cast<int>(st.integer(1)), static_cast<int>(st.integer(2))});
        return out;
    }

    void addFlight(ArenaKind arena, const ArenaFlight& f, std::int64_t at) override {
        // The id column is left out so that SQLite assigns it, and each call adds its own row. The
        // counts claimed by the player and those credited by the server go into separate columns,
        // which keeps them comparable.
        auto st =
            db_.prepare("INSERT INTO arena_flights (arena, account_id, at, aircraft, minutes, air_state, "
                        "damage_state, reported_air_kills, reported_ground_kills, air_kills, ground_kills) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (!st.valid()) return;
        // One chain split over three statements: eleven values for eleven placeholders. A new
        // column must be added at the same place in the column list and here. The verified counts
        // come last because they fill air_kills and ground_kills.
        st.bind(arenaName(arena)).bind(f.account).bind(at).bind(f.aircraft).bind(f.minutes).bind(f.airState);
        st.bind(f.damageState).bind(f.reportedAirKills).bind(f.reportedGroundKills).bind(f.verifiedAirKills);
        st.bind(f.verifiedGroundKills);
        if (!st.exec()) log()->warn("arena flights: insert failed: {}", db_.lastError());
    }

private:
    // Not owned; the database must stay open and outlive this store.
    SqliteDatabase& db_;
};

} // namespace

std::unique_ptr<ArenaScoreStore> openSqliteArenaScores(SqliteDatabase& db) {
    return std::make_unique<SqliteArenaScoreStore>(db);
}

} // namespace server
