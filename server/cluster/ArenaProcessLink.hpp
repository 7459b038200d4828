#pragma once
// The arena process's side (`--role arena`): a heartbeat with each served arena's player count every
// second, every credited kill written to the shared kill ledger as it happens, and the announcements
// other processes send, polled from a listening connection of its own and handed to the rooms.

#include "server/arena/ArenaServers.hpp"
#include "server/cluster/ClusterTables.hpp"

#include <string>

#include <asio.hpp>

namespace server {

class ArenaProcessLink {
public:
    ArenaProcessLink(asio::io_context& io, ArenaServers& arenas, PgConnection& db);
    ~ArenaProcessLink();

    /// Opens the listening connection and starts the timers; false with a message when it cannot.
    bool start(const std::string& url, const std::string& address, std::string& error);
    /// Stops the timers and removes this process from the presence table.
    void stop();

    const std::string& process() const { return process_; }

private:
    void beat();
    void poll();

    asio::io_context& io_;
    ArenaServers& arenas_;
    ClusterTables tables_;
    PgConnection listener_;
    asio::steady_timer beatTimer_;
    asio::steady_timer pollTimer_;
    std::string process_;
    std::string address_;
    bool stopped_ = true;
};

} // namespace server
