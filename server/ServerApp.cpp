/*
 * Builds one server process from its options and takes it down again. start() opens the store
 * first, since the services work on it, then creates the account service, binds the listeners the
 * role calls for, and brings up the web pages. run() then drives everything on the calling thread
 * until shutdown(), reached from a signal, stop() or the destructor, stops the parts and ends the
 * loop. createAccount() is a separate path that needs only the store.
 */
#include "server/ServerApp.hpp"

#include "server/account/Passwords.hpp"
#include "server/account/Validation.hpp"
#include "server/core/ServerLog.hpp"
#include "server/store/PgAccountStore.hpp"
#include "server/store/SqliteAccountStore.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace server {

namespace {

// Zero stays zero whatever the offset, which asks the system for a free port; otherwise 54020 with
// offset 10 gives 54030. The cast cannot cut anything off for the ports used here because start()
// has checked the range.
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

// Members are initialised in the order the header declares them, so config_ is already filled when
// sockets_ and arenas_ read it. They must read config_ and not the parameter, which has been moved
// from by then.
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
    // A poll() that runs out of work leaves the context stopped, and without this restart the next
    // one would return without running the last notices.
    io_.restart();
    io_.poll();
}

// Closing the descriptor also gives up the flock; the lock file itself stays on disk. The value -1
// means that no lock was taken, as with PostgreSQL or an in-memory database.
ServerApp::FileLock::~FileLock() {
    if (fd >= 0) ::close(fd);
}

// Every failure returns at once and leaves the parts built so far in their members. The
// destructor's shutdown() stops those and skips the ones that are still null.
bool ServerApp::start(std::string& error) {
    // The web offset is the largest one, so checking it covers the other ports too: 65525 is the
    // highest base accepted.
    if (options_.basePort < 0 || options_.basePort + WEB_PORT_OFFSET > 65535) {
        error = "base port out of range";
        return false;
    }
    std::unique_ptr<ArenaScoreStore> scores;
    if (!openStore(scores, error)) return false;
    const ServerRole role = options_.role;
    if (role == ServerRole::Account) {
        // pg_ is set here because openStore() refuses any role but All without PostgreSQL. The
        // same object serves as both the arenas and the kill ledger of the account service.
        remoteArenas_ = std::make_unique<ClusterArenas>(*pg_);
        account_ =
            std::make_unique<AccountService>(io_, *store_, config_, *remoteArenas_, *remoteArenas_, now_);
    } else if (role == ServerRole::Arena) {
        // Only for the arenas' token checks and briefing charges: no account port in this process.
        account_ = std::make_unique<AccountService>(io_, *store_, config_, noArenas_, noKills_, now_);
    } else {
        account_ = std::make_unique<AccountService>(io_, *store_, config_, arenas_, arenas_, now_);
    }
    if (role != ServerRole::Arena) {
        accountListener_ = std::make_unique<Listener>(io_, sockets_, *account_, account_->connectionLimits(),
                                                      config_.maxConnections, account_->addresses());
        if (!accountListener_->listen(options_.bind, portAt(options_.basePort, 0), error)) return false;
        accountPort_ = accountListener_->port();
    }
    if (role != ServerRole::Account) {
        // The list in the options counts only for the arena role; a process running everything
        // starts all arenas whatever the list says.
        auto which = role == ServerRole::Arena ? options_.arenas
                                               : std::vector<ArenaKind>(ALL_ARENAS.begin(), ALL_ARENAS.end());
        if (!arenas_.start(*account_, options_.bind, options_.basePort, std::move(scores), error, which))
            return false;
    }
    if (role == ServerRole::Arena) {
        arenaLink_ = std::make_unique<ArenaProcessLink>(io_, arenas_, *pg_);
        if (!arenaLink_->start(options_.db, options_.bind, error)) return false;
    }
    OperatorPages pages;
    pages.metrics = [this] { return metricsPage(); };
    web_ = std::make_unique<WebServer>(io_, *store_, 256, std::move(pages));
    if (!web_->listen(options_.bind, portAt(options_.basePort, WEB_PORT_OFFSET), error)) return false;
    webPort_ = web_->port();
    // Started only after every port is bound, so a start() that fails never leaves the service
    // running.
    if (role != ServerRole::Arena) account_->start();
    if (options_.handleSignals) {
        signals_ = std::make_unique<asio::signal_set>(io_, SIGINT, SIGTERM);
        signals_->async_wait([this](const asio::error_code& ec, int sig) {
            // shutdown() cancels this wait, which calls the handler with an error; that is not a
            // signal and must not be logged as one.
            if (ec) return;
            log()->info("signal {}: stopping", sig);
            shutdown();
        });
    }
    if (accountListener_) log()->info("account server on {}:{}", options_.bind, accountPort_);
    log()->info("web pages on {}:{}", options_.bind, webPort_);
    return true;
}

bool ServerApp::openStore(std::unique_ptr<ArenaScoreStore>& scores, std::string& error) {
    if (isPostgresUrl(options_.db)) {
        auto store = std::make_unique<PgAccountStore>(options_.db);
        if (!store->ok()) {
            error = store->error();
            return false;
        }
        scores = openPgArenaScores(store->database());
        // The pointer stays valid after the move below, because moving a unique_ptr leaves the
        // object it owns in place.
        pg_ = &store->database();
        store_ = std::move(store);
        // The URL can carry a password, so only its redacted form is logged.
        log()->info("account store: {}", PgConnection::redacted(options_.db));
        return true;
    }
    if (options_.role != ServerRole::All) {
        error = "--role account and --role arena need a shared PostgreSQL database (--db postgresql://…)";
        return false;
    }
    return openSqlite(scores, error);
}

bool ServerApp::createAccount(const std::string& name, const std::string& email, const std::string& password,
                              std::string& error) {
    if (checkPlayerName(name) == NameCheck::Missing || checkPlayerName(name) == NameCheck::Invalid) {
        error = std::string(err::USERNAME_INVALID);
        return false;
    }
    if (!validEmail(email)) {
        error = std::string(err::EMAIL_INVALID);
        return false;
    }
    if (!validPassword(password)) {
        error = std::string(err::PASSWORD_INVALID);
        return false;
    }
    std::unique_ptr<ArenaScoreStore> scores;
    // Opens the store only if start() has not done so; the score store that comes with it is
    // dropped on return. With a SQLite file this takes the file's lock too, so it fails while a
    // server is using that database.
    if (!store_ && !openStore(scores, error)) return false;
    const std::string hash = hashPassword(password, config_.passwordHash);
    if (hash.empty()) {
        error = std::string(err::SERVER_ERROR);
        return false;
    }
    const UnixSeconds now = now_ ? now_() : static_cast<UnixSeconds>(std::time(nullptr));
    NewAccount n{name,
                 email,
                 hash,
                 now,
                 config_.initialFunds,
                 config_.initialGold,
                 config_.initialFuel,
                 1,
                 config_.initialAircraft,
                 config_.initialCurrentAircraft};
    AccountId id = 0;
    switch (store_->createAccount(n, id)) {
    case CreateResult::Created:
        log()->info("account: created '{}' (id {}) by the operator", name, id);
        return true;
    case CreateResult::NameTaken:
        error = std::string(err::USERNAME_TAKEN);
        return false;
    case CreateResult::EmailTaken:
        error = std::string(err::EMAIL_TAKEN);
        return false;
    default:
        error = std::string(err::SERVER_ERROR);
        return false;
    }
}

bool ServerApp::openSqlite(std::unique_ptr<ArenaScoreStore>& scores, std::string& error) {
    if (options_.db != ":memory:") {
        // One server per database file.
        std::string lockPath = options_.db + ".lock";
        // Close-on-exec keeps the descriptor out of programs this process launches; an inherited
        // copy would hold the lock after the server itself had gone.
        lock_.fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock_.fd < 0) {
            error = "cannot open " + lockPath + ": " + std::strerror(errno);
            return false;
        }
        // Non-blocking, so a second server on the same file reports the conflict at once instead
        // of waiting for the first to exit.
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
    if (!store->database().setFullSync(config_.durability == "full")) {
        error = "cannot set the database's durability";
        return false;
    }
    scores = openSqliteArenaScores(store->database());
    store_ = std::move(store);
    return true;
}

std::string ServerApp::metricsPage() {
    MetricsSnapshot s;
    // The account role counts every arena process's players; the others count their own.
    auto counts = remoteArenas_ ? remoteArenas_->arenaCounts() : arenas_.arenaCounts();
    // An arena process reports only the arenas it serves, so the others do not appear as empty
    // ones. With the cluster's counts the first test already holds and every entry is listed.
    for (const ArenaCount& c : counts)
        if (remoteArenas_ || arenas_.serves(*arenaByName(c.arena)))
            s.players.emplace_back(c.arena, c.players);
    s.databaseUp = store_->reachable();
    s.databaseErrors = store_->errorCount();
    return Metrics::process().render(s);
}

void ServerApp::run() {
    io_.run();
}

// Posting moves the work to the thread in run(), where the services' own handlers run, so
// shutdown() does not touch them from the caller's thread.
void ServerApp::stop() {
    asio::post(io_, [this] { shutdown(); });
}

void ServerApp::shutdown() {
    // A signal, stop() and the destructor can all lead here; the exchange lets just the first one
    // through. New connections are refused first, and the account service stops last because the
    // arenas and the listener depend on it.
    if (stopping_.exchange(true)) return;
    if (signals_) {
        asio::error_code ec;
        signals_->cancel(ec);
    }
    if (accountListener_) accountListener_->stop();
    arenas_.stop();
    if (arenaLink_) arenaLink_->stop();
    if (web_) web_->stop();
    if (account_) account_->stop();
    // Closes are told through posted handlers; give them a moment, then end the loop.
    auto t = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(100));
    // The handler holds its own copy of the timer's pointer. Without it the timer would be
    // destroyed on return, which cancels the wait and would end the loop before the posted closes
    // had their 100 ms.
    t->async_wait([this, t](const asio::error_code&) { io_.stop(); });
}

} // namespace server
