/*
 * Each operation is one SQL statement, so processes working at the same time rely on PostgreSQL's
 * atomicity per statement and not on a lock held here. Arena processes upsert their presence rows
 * and add to the kill ledger; the reading side sums the fresh rows and removes ledger rows as it
 * reads them. Announcements travel as a single text payload, joined by announce() and split again
 * by parseAnnouncement().
 */
#include "server/cluster/ClusterTables.hpp"

#include "server/arena/ArenaKind.hpp"

namespace server {

bool ClusterTables::heartbeat(const std::string& process, const std::string& arena,
                              const std::string& address, int players) {
    return db_
        .query("INSERT INTO arena_presence (process, arena, address, players, beat) "
               "VALUES ($1, $2, $3, $4, now()) ON CONFLICT (process, arena) DO UPDATE SET "
               "address = excluded.address, players = excluded.players, beat = excluded.beat",
               process, arena, address, players)
        .ok();
}

void ClusterTables::leave(const std::string& process) {
    db_.query("DELETE FROM arena_presence WHERE process = $1", process);
}

std::vector<ArenaCount> ClusterTables::counts() {
    std::vector<ArenaCount> out;
    // Each known arena starts at zero, so one without fresh rows still appears in the result.
    for (ArenaKind k : ALL_ARENAS) out.push_back({std::string(arenaName(k)), 0});
    auto r = db_.query("SELECT arena, SUM(players) FROM arena_presence "
                       "WHERE beat > now() - make_interval(secs => $1) GROUP BY arena",
                       kPresenceStaleSeconds);
    for (int i = 0; i < r.rows(); ++i)
        for (auto& c : out)
            if (c.arena == r.text(i, 0)) c.players = static_cast<int>(r.integer(i, 1));
    return out;
}

// A conflict adds to the stored row instead of replacing it: 2 untaken air kills plus 3 new ones
// leave 5.
bool ClusterTables::creditKills(std::int64_t account, const std::string& arena, int air, int ground) {
    return db_
        .query("INSERT INTO kill_ledger (account_id, arena, air, ground) VALUES ($1, $2, $3, $4) "
               "ON CONFLICT (account_id, arena) DO UPDATE SET air = kill_ledger.air + excluded.air, "
               "ground = kill_ledger.ground + excluded.ground",
               account, arena, air, ground)
        .ok();
}

std::pair<int, int> ClusterTables::takeKills(std::int64_t account, const std::string& arena) {
    // Deleting and reading in one statement keeps two takers from getting the same kills; a credit
    // that comes later starts a new row.
    auto r = db_.query("DELETE FROM kill_ledger WHERE account_id = $1 AND arena = $2 RETURNING air, ground",
                       account, arena);
    if (r.rows() < 1) return {0, 0};
    return {static_cast<int>(r.integer(0, 0)), static_cast<int>(r.integer(0, 1))};
}

bool ClusterTables::announce(const std::string& playerName, const std::string& text) {
    return db_.query("SELECT pg_notify($1, $2)", kAnnouncementChannel, playerName + "\n" + text).ok();
}

bool ClusterTables::parseAnnouncement(const std::string& payload, std::string& name, std::string& text) {
    // Splits at the first newline, so further ones stay in the text: "Ann\nhi\nall" gives "Ann"
    // and "hi\nall". A payload with an empty name is rejected before the outputs are written, one
    // with an empty text after.
    auto nl = payload.find('\n');
    if (nl == std::string::npos || nl == 0) return false;
    name = payload.substr(0, nl);
    text = payload.substr(nl + 1);
    return !text.empty();
}

} // namespace server
