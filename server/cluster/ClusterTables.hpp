#pragma once
// What the processes of one server spread over several machines tell each other, kept in the shared
// PostgreSQL database: each arena process's live player counts with a heartbeat (rows whose heartbeat
// is older than kPresenceStaleSeconds no longer count, so a process that died drops out by itself), the
// kills the arenas credited until the account process takes them for a mission log, and announcements
// sent to every arena process by NOTIFY on kAnnouncementChannel.

#include "server/core/ArenaPresence.hpp"
#include "server/store/PgConnection.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace server {

inline constexpr int kPresenceStaleSeconds = 3;
inline constexpr const char* kAnnouncementChannel = "velkor_announce";

class ClusterTables {
public:
    explicit ClusterTables(PgConnection& db) : db_(db) {}

    /// The process's player count in one arena, with the database's time as its heartbeat.
    bool heartbeat(const std::string& process, const std::string& arena, const std::string& address,
                   int players);
    /// Removes the process's rows (a clean stop).
    void leave(const std::string& process);
    /// Live players per arena over every process whose heartbeat is fresh.
    std::vector<ArenaCount> counts();

    /// Adds kills an arena credited to an account.
    bool creditKills(std::int64_t account, const std::string& arena, int air, int ground);
    /// Takes (and removes) the kills credited to an account in an arena.
    std::pair<int, int> takeKills(std::int64_t account, const std::string& arena);

    /// An announcement for every arena process.
    bool announce(const std::string& playerName, const std::string& text);
    /// Splits an announcement's payload back into name and text; false when it is not one.
    static bool parseAnnouncement(const std::string& payload, std::string& name, std::string& text);

private:
    PgConnection& db_;
};

} // namespace server
