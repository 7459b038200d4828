#include "server/ServerApp.hpp"

#include "server/core/ServerLog.hpp"
#include "server/store/SqliteAccountStore.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace server {

namespace {

std::uint16_t portAt(int base, int offset) {
    return base == 0 ? 0 : static_cast<std::uint16_t>(base + offset);
}

ArenaRules arenaRules(const AccountConfig& c) {
    ArenaRules r;
    r.ground.repairAfter = std::chrono::seconds(c.arenaRepairSeconds);
    r.ground.landingRadius = static_cast<float>(c.arenaLandingRadius);
    r.maxUpdatesPerSecond = c.arenaUpdatesPerSecond;
    return r;
}

} // namespace

ServerApp::ServerApp(ServerOptions options, AccountConfig config, AccountService::NowFn now)
    : options_(std::move(options)), config_(std::move(config)), now_(std::move(now)),
      sockets_(config_.socketThreads), arenas_(io_, sockets_, arenaRules(config_)) {}

ServerApp::~ServerApp() {
    shutdown();
    // Let every cancelled operation and posted close finish while the services still exist: the
    // service thread's, then the socket threads' (which post their last notices back).
    io_.restart();
    io_.poll();
    sockets_.stop();
    io_.restart();
    io_.poll();
}

ServerApp::FileLock::~FileLock() {
    if (fd >= 0) ::close(fd);
}

bool ServerApp::start(std::string& error) {
    if (options_.basePort < 0 || options_.basePort + WEB_PORT_OFFSET > 65535) {
        error = "base port out of range";
        return false;
    }
    if (options_.db != ":memory:") {
        // One server per database file.
        std::string lockPath = options_.db + ".lock";
        lock_.fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock_.fd < 0) {
            error = "cannot open " + lockPath + ": " + std::strerror(errno);
            return false;
        }
        if (::flock(lock_.fd, LOCK_EX | LOCK_NB) != 0) {
            error = errno == EWOULDBLOCK ? "the database " + options_.db + " is in use by another server"
                                         : "cannot lock " + lockPath + ": " + std::strerror(errno);
            return false;
        }
    }
    auto store = std::make_unique<SqliteAccountStore>(options_.db);
    if (!store->ok()) {
        error = "cannot open the database " + options_.db;
        return false;
    }
    SqliteDatabase& db = store->database();
    if (!db.setFullSync(config_.durability == "full")) {
        error = "cannot set the database's durability";
        return false;
    }
    store_ = std::move(store);
    account_ = std::make_unique<AccountService>(io_, *store_, config_, arenas_, arenas_, now_);
    accountListener_ = std::make_unique<Listener>(io_, sockets_, *account_, account_->connectionLimits(),
                                                  config_.maxConnections, account_->addresses());
    if (!accountListener_->listen(options_.bind, portAt(options_.basePort, 0), error)) return false;
    if (!arenas_.start(*account_, options_.bind, options_.basePort, db, error)) return false;
    web_ = std::make_unique<WebServer>(io_, *store_);
    if (!web_->listen(options_.bind, portAt(options_.basePort, WEB_PORT_OFFSET), error)) return false;
    accountPort_ = accountListener_->port();
    webPort_ = web_->port();
    account_->start();
    if (options_.handleSignals) {
        signals_ = std::make_unique<asio::signal_set>(io_, SIGINT, SIGTERM);
        signals_->async_wait([this](const asio::error_code& ec, int sig) {
            if (ec) return;
            log()->info("signal {}: stopping", sig);
            shutdown();
        });
    }
    log()->info("account server on {}:{}, web pages on {}:{}", options_.bind, accountPort_, options_.bind,
                webPort_);
    return true;
}

void ServerApp::run() {
    io_.run();
}

void ServerApp::stop() {
    asio::post(io_, [this] { shutdown(); });
}

void ServerApp::shutdown() {
    if (stopping_.exchange(true)) return;
    if (signals_) {
        asio::error_code ec;
        signals_->cancel(ec);
    }
    if (accountListener_) accountListener_->stop();
    arenas_.stop();
    if (web_) web_->stop();
    if (account_) account_->stop();
    // Closes are told through posted handlers; give them a moment, then end the loop.
    auto t = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(100));
    t->async_wait([this, t](const asio::error_code&) { io_.stop(); });
}

} // namespace server
