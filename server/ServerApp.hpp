#pragma once
// The whole server in one object: the store, the account service on the base port, the arena services
// on base + 1 … + 4 and the web pages on base + 10. Their rules all run on one service thread (the one
// that calls run()); the connections' socket work runs on a few socket threads. A base port of 0
// gives every listener a free port (tests read them back).

#include "server/account/AccountConfig.hpp"
#include "server/account/AccountService.hpp"
#include "server/arena/ArenaServers.hpp"
#include "server/cluster/ArenaProcessLink.hpp"
#include "server/cluster/ClusterArenas.hpp"
#include "server/core/Listener.hpp"
#include "server/store/AccountStore.hpp"
#include "server/web/WebServer.hpp"

#include <atomic>
#include <memory>
#include <string>

#include <asio.hpp>

namespace server {

/// Which parts of the server one process runs: everything (one machine), or on several machines sharing
/// a PostgreSQL database, the account server or some of the arenas.
enum class ServerRole { All, Account, Arena };

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int basePort = 54020;
    std::string db = "velkor.db"; ///< a SQLite file, or a postgresql:// URL

    bool handleSignals = false; ///< stop on SIGINT and SIGTERM (the executable)
    ServerRole role = ServerRole::All;
    std::vector<ArenaKind> arenas{ALL_ARENAS.begin(), ALL_ARENAS.end()}; ///< the arena role's arenas
};

/// Whether `db` names a PostgreSQL server (postgresql://… or postgres://…) rather than a SQLite file.
inline bool isPostgresUrl(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

/// Port offsets from the base port.
inline constexpr int WEB_PORT_OFFSET = 10;

class ServerApp {
public:
    ServerApp(ServerOptions options, AccountConfig config, AccountService::NowFn now = {});
    ~ServerApp();
    ServerApp(const ServerApp&) = delete;
    ServerApp& operator=(const ServerApp&) = delete;

    /// Opens the store and binds every port; false with a message when any of it fails.
    bool start(std::string& error);
    /// The operator's way to an account with a reserved name (or any other): opens the store only,
    /// checks the name's shape, the e-mail and the password as registration does, but not the
    /// reserved names, and creates the account with the starting inventory.
    bool createAccount(const std::string& name, const std::string& email, const std::string& password,
                       std::string& error);
    /// Runs the service thread until stop() (or a signal when enabled).
    void run();
    /// Asks the server to stop; callable from any thread.
    void stop();

    std::uint16_t accountPort() const { return accountPort_; }
    std::uint16_t webPort() const { return webPort_; }
    std::uint16_t arenaPort(ArenaKind k) const { return arenas_.port(k); }
    ArenaServers& arenas() { return arenas_; }
    asio::io_context& io() { return io_; }
    AccountService& account() { return *account_; }
    AccountStore& store() { return *store_; }

private:
    void shutdown();
    bool openSqlite(std::unique_ptr<ArenaScoreStore>& scores, std::string& error);
    bool openStore(std::unique_ptr<ArenaScoreStore>& scores, std::string& error);
    std::string metricsPage();

    /// The lock on the database's companion file; declared first so that it is released last.
    struct FileLock {
        int fd = -1;
        ~FileLock();
    };

    FileLock lock_;
    ServerOptions options_;
    AccountConfig config_;
    AccountService::NowFn now_;
    SocketThreads sockets_; ///< declared before io_: the sockets must outlive every handler holding one
    asio::io_context io_;
    std::unique_ptr<AccountStore> store_;
    PgConnection* pg_ = nullptr; ///< the store's connection when it is PostgreSQL
    ArenaServers arenas_;
    std::unique_ptr<ClusterArenas> remoteArenas_; ///< the account role's view of the arena processes
    std::unique_ptr<ArenaProcessLink> arenaLink_; ///< the arena role's heartbeat, kills and announcements
    NoArenas noArenas_;
    NoKillLedger noKills_;
    std::unique_ptr<AccountService> account_;
    std::unique_ptr<Listener> accountListener_;
    std::unique_ptr<WebServer> web_;
    std::unique_ptr<asio::signal_set> signals_;
    std::atomic<bool> stopping_{false};
    std::uint16_t accountPort_ = 0;
    std::uint16_t webPort_ = 0;
};

} // namespace server
