/*
 * Connects the arenas of this process to the shared database. After start(), two timers on the
 * io_context each re-arm themselves: one reports presence, the other fetches announcements and
 * passes them to the served rooms. Kills take a third path, straight from a room's callback into
 * the tables. Tables and announcements use separate connections, and stop() ends both timer chains
 * before withdrawing the process's presence.
 */
#include "server/cluster/ArenaProcessLink.hpp"

#include "server/core/ServerLog.hpp"

#include <random>

#include <unistd.h>

namespace server {

namespace {

constexpr auto kBeat = std::chrono::seconds(1);
constexpr auto kPoll = std::chrono::milliseconds(100);

/// host:pid:random, unique over the processes of one database.
std::string processName() {
    // The buffer is zeroed and its last byte withheld, so the name stays terminated even if it is
    // cut short.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // The random part separates processes that share a host name and pid, as containers can.
    std::random_device rd;
    return std::string(host) + ":" + std::to_string(::getpid()) + ":" + std::to_string(rd() % 1000000);
}

} // namespace

ArenaProcessLink::ArenaProcessLink(asio::io_context& io, ArenaServers& arenas, PgConnection& db)
    : io_(io), arenas_(arenas), tables_(db), beatTimer_(io), pollTimer_(io), process_(processName()) {}

ArenaProcessLink::~ArenaProcessLink() {
    stop();
}

bool ArenaProcessLink::start(const std::string& url, const std::string& address, std::string& error) {
    // Both early returns leave stopped_ true, so a later stop() has nothing to undo.
    if (!listener_.open(url, error)) return false;
    if (!listener_.listen(kAnnouncementChannel)) {
        error = "cannot listen for announcements: " + listener_.lastError();
        return false;
    }
    address_ = address;
    for (ArenaKind k : ALL_ARENAS) {
        if (!arenas_.serves(k)) continue;
        std::string arena(arenaName(k));
        // The callback outlives this loop, so it copies the arena name. It also holds `this`, so
        // the link must live as long as the rooms can report kills.
        arenas_.room(k).setKillSink([this, arena](std::int64_t account, int air, int ground) {
            // Lost only when the database is gone at that moment; the log says so.
            if (!tables_.creditKills(account, arena, air, ground))
                log()->error("arena {}: kill for account {} not recorded", arena, account);
        });
    }
    // Must precede the two calls below, which return at once while stopped_ is set.
    stopped_ = false;
    beat();
    poll();
    log()->info("arena process {} reports to the shared database", process_);
    return true;
}

void ArenaProcessLink::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop(), and covers
    // a link that was never started.
    if (stopped_) return;
    stopped_ = true;
    beatTimer_.cancel();
    pollTimer_.cancel();
    tables_.leave(process_);
}

void ArenaProcessLink::beat() {
    if (stopped_) return;
    for (ArenaKind k : ALL_ARENAS)
        if (arenas_.serves(k))
            tables_.heartbeat(process_, std::string(arenaName(k)),
                              address_ + ":" + std::to_string(arenas_.port(k)),
                              arenas_.room(k).flyingCount());
    beatTimer_.expires_after(kBeat);
    beatTimer_.async_wait([this](const asio::error_code& ec) {
        // A cancelled wait arrives with an error, which ends the chain.
        if (!ec) beat();
    });
}

void ArenaProcessLink::poll() {
    if (stopped_) return;
    for (const auto& n : listener_.notifications()) {
        std::string name, text;
        // A bad notification is skipped alone; the rest of the batch is still delivered.
        if (n.channel != kAnnouncementChannel || !ClusterTables::parseAnnouncement(n.payload, name, text)) {
            log()->debug("announcement dropped: malformed payload");
            continue;
        }
        for (ArenaKind k : ALL_ARENAS)
            if (arenas_.serves(k)) arenas_.room(k).announce(name, text);
    }
    // Armed after the batch is handled, so passes never overlap and an announcement usually waits
    // about 100 ms at most.
    pollTimer_.expires_after(kPoll);
    pollTimer_.async_wait([this](const asio::error_code& ec) {
        if (!ec) poll();
    });
}

} // namespace server
