// Monthly arena scores in the server's SQLite file, in a table of their own.
#include "server/arena/ScoreBoard.hpp"
#include "server/store/SqliteDatabase.hpp"

#include <spdlog/spdlog.h>

namespace server {

namespace {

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
)sql";

class SqliteArenaScoreStore final : public ArenaScoreStore {
public:
    explicit SqliteArenaScoreStore(const std::string& path) : db_(path) {
        if (!db_.ok() || !db_.script(kSchema)) spdlog::error("arena scores: cannot open {}", path);
    }

    void add(ArenaKind arena, std::string_view month, std::int64_t account, const std::string& name,
             int kills, int deaths) override {
        auto st =
            db_.prepare("INSERT INTO arena_scores (arena, month, account_id, name, kills, deaths) "
                        "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (arena, month, account_id) DO UPDATE SET "
                        "name = excluded.name, kills = kills + excluded.kills, "
                        "deaths = deaths + excluded.deaths");
        if (!st.valid()) return;
        st.bind(arenaName(arena)).bind(month).bind(account).bind(name).bind(kills).bind(deaths);
        if (!st.exec()) spdlog::warn("arena scores: update failed: {}", db_.lastError());
    }

    std::vector<ScoreLine> monthly(ArenaKind arena, std::string_view month, int limit) override {
        std::vector<ScoreLine> out;
        auto st = db_.prepare("SELECT name, kills, deaths FROM arena_scores WHERE arena = ? AND month = ? "
                              "ORDER BY kills DESC, deaths ASC, name ASC LIMIT ?");
        if (!st.valid()) return out;
        st.bind(arenaName(arena)).bind(month).bind(limit);
        while (st.row())
            out.push_back({st.text(0), static_cast<int>(st.integer(1)), static_cast<int>(st.integer(2))});
        return out;
    }

private:
    SqliteDatabase db_;
};

} // namespace

std::unique_ptr<ArenaScoreStore> openSqliteArenaScores(const std::string& path) {
    return std::make_unique<SqliteArenaScoreStore>(path);
}

} // namespace server
