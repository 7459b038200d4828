/*
 * Keeps one session per open connection, turns incoming texts into dispatched requests and checks
 * the tokens behind them. onOpen creates the session, onMessage finds it and passes it to the
 * handler families, and onClose erases it. Handlers call authenticate, which remembers a proven
 * token on the session and otherwise asks the store. Sessions carry no lock, so they belong to the
 * thread that runs io_; slow work goes through runOffThread and returns by a post to io_. Timers
 * and jobs capture this, so stop must run before the members are destroyed.
 */
#include "server/account/AccountService.hpp"

#include "net/Grammar.hpp"
#include "server/account/Passwords.hpp"
#include "server/account/Validation.hpp"
#include "server/core/ServerLog.hpp"

#include <chrono>
#include <thread>

namespace server {

namespace {

UnixSeconds systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// How long a confirmed token is trusted on its connection before the store is asked again.
constexpr UnixSeconds kTokenRecheckSeconds = 30;

} // namespace

// Members are built in the order the header declares them. config has been moved from by the time
// the later ones are built, so they must read config_. Economy keeps a reference to config_, which
// therefore has to stay declared ahead of it.
AccountService::AccountService(asio::io_context& io, AccountStore& store, AccountConfig config,
                               ArenaPresence& arenas, KillLedger& kills, NowFn now)
    : io_(io), store_(store), config_(std::move(config)), arenas_(arenas), kills_(kills),
      now_(now ? std::move(now) : NowFn(systemNow)), economy_(store_, config_),
      throttle_(config_.loginFailuresPerAddress, config_.loginFailuresPerAccount,
                config_.loginThrottleSeconds),
      mail_(store_, config_),
      addresses_({config_.maxConnectionsPerAddress, config_.maxUnauthenticatedPerAddress,
                  config_.maxBufferedBytesPerAddress, config_.maxBufferedBytes}),
      gameTimeTimer_(io), arenaTimer_(io) {
    int threads = config_.hashThreads;
    // Zero or less means one worker fewer than the hardware threads: 8 give 7.
    // hardware_concurrency may return 0 when the count is unknown, and max then lifts -1 to 1.
    if (threads <= 0) threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    workers_ = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(threads));
    mail_.setRunner([this](std::function<void()> job, std::function<void()> done) {
        runOffThread(std::move(job), std::move(done));
    });
    registerHandlers();
}

AccountService::~AccountService() {
    stop();
}

void AccountService::registerHandlers() {
    registerAccountHandlers(*this, dispatcher_);
    registerSettingsHandlers(*this, dispatcher_);
    registerEconomyHandlers(*this, dispatcher_);
    registerSquadHandlers(*this, dispatcher_);
    registerLogHandlers(*this, dispatcher_);
    registerRelayHandlers(*this, dispatcher_);
}

ConnectionLimits AccountService::connectionLimits() const {
    ConnectionLimits l;
    l.maxSendQueueBytes = config_.maxSendQueueBytes;
    l.messagesPerSecond = config_.messagesPerSecond;
    l.messageBurst = config_.messageBurst;
    l.idleTimeout = std::chrono::seconds(config_.idleTimeoutSeconds);
    l.unauthenticatedTimeout = std::chrono::seconds(config_.unauthenticatedTimeoutSeconds);
    l.firstFrameTimeout = std::chrono::seconds(config_.firstFrameTimeoutSeconds);
    return l;
}

void AccountService::start() {
    stopped_ = false;
    schedulePushes();
}

void AccountService::stop() {
    if (stopped_) return;
    // Set before the cancels: a wait that has already expired can no longer be cancelled and its
    // handler arrives without an error, so this flag is what keeps it from pushing and re-arming.
    stopped_ = true;
    gameTimeTimer_.cancel();
    arenaTimer_.cancel();
    // Blocks until queued and running jobs are finished, since they still use this and io_. A job
    // must therefore never wait for the thread that calls stop.
    if (workers_) workers_->join();
}

void AccountService::schedulePushes() {
    // The floor of one second keeps a zero or negative interval from turning the timer into a busy
    // loop.
    gameTimeTimer_.expires_after(std::chrono::seconds(std::max(1, config_.gameTimeIntervalSeconds)));
    gameTimeTimer_.async_wait([this](const asio::error_code& ec) {
        if (ec || stopped_) return;
        pushGameTime();
        schedulePushes();
    });
    arenaTimer_.expires_after(std::chrono::seconds(std::max(1, config_.arenaInfoIntervalSeconds)));
    arenaTimer_.async_wait([this](const asio::error_code& ec) {
        if (ec || stopped_) return;
        pushArenaCounts();
    });
}

int AccountService::gameTimeMinutes() const {
    UnixSeconds t = now_();
    // Seconds into the UTC day become minutes, are scaled by the speed and then shifted. At 01:00
    // UTC with speed 2 and offset 30 this gives 60 * 2 + 30 = 150, or 02:30. Adding the modulus
    // and reducing again keeps negative values in range: -30 becomes 1410.
    double minutes = static_cast<double>(((t % 86400) + 86400) % 86400) / 60.0 * config_.gameTimeSpeed;
    long long m = static_cast<long long>(minutes) + config_.gameTimeOffsetMinutes;
    return static_cast<int>(((m % 1440) + 1440) % 1440);
}

void AccountService::pushGameTime() {
    std::string minutes = std::to_string(gameTimeMinutes());
    broadcast(net::Command::GAME_TIME, minutes, [](const AccountSession&) { return true; });
}

void AccountService::pushArenaCounts() {
    for (const ArenaCount& c : arenas_.arenaCounts())
        broadcast(net::Command::ONLINE_MAP_INFO,
                  c.arena + std::string(net::SEP_FIELD) + std::to_string(c.players),
                  [](const AccountSession&) { return true; });
    arenaTimer_.expires_after(std::chrono::seconds(std::max(1, config_.arenaInfoIntervalSeconds)));
    arenaTimer_.async_wait([this](const asio::error_code& ec) {
        if (ec || stopped_) return;
        pushArenaCounts();
    });
}

void AccountService::onOpen(const std::shared_ptr<FramedConnection>& conn) {
    // The session holds the connection weakly, so it does not keep a closed one alive. Chat starts
    // with the full burst allowance, and the time and arena counts are sent at once so that a new
    // client need not wait for the next push.
    AccountSession& s = sessions_[conn->id()];
    s.conn = conn;
    s.chatTokens = config_.chatBurst;
    s.chatRefill = now_();
    reply(conn, net::Command::GAME_TIME, std::to_string(gameTimeMinutes()));
    for (const ArenaCount& c : arenas_.arenaCounts())
        reply(conn, net::Command::ONLINE_MAP_INFO,
              c.arena + std::string(net::SEP_FIELD) + std::to_string(c.players));
}

void AccountService::onClose(FramedConnection& conn) {
    // Ends the life of any AccountSession reference to this entry. Inserting other sessions leaves
    // such references valid, but this erase does not.
    sessions_.erase(conn.id());
}

void AccountService::onMessage(const std::shared_ptr<FramedConnection>& conn, std::string_view text) {
    net::Drop why = net::Drop::None;
    const auto in = net::Incoming::parse(text, net::Side::ToServer, &why);
    if (!in) {
        log()->debug("account: dropped a {} of {} bytes", net::describe(why), text.size());
        return;
    }
    // Arena commands are turned away here even if a handler is registered for them.
    if (net::info(in->command()).link == net::Link::Arena || !dispatcher_.handles(in->command())) {
        log()->debug("account: dropped {} (not an account request)", in->name());
        return;
    }
    auto it = sessions_.find(conn->id());
    if (it == sessions_.end()) return;
    // The request refers to the map entry and to the local parsed message. Work that outlives the
    // dispatch must copy what it needs and look the session up again.
    AccountRequest r{conn, it->second, in->command(), *in};
    dispatcher_.dispatch(in->command(), r);
}

void AccountService::reply(const std::shared_ptr<FramedConnection>& conn, net::Command c,
                           std::string_view payload) {
    if (conn) conn->send(net::makeMessage(net::name(c), payload));
}

void AccountService::broadcast(net::Command c, std::string_view payload,
                               const std::function<bool(const AccountSession&)>& pick) {
    std::string msg = net::makeMessage(net::name(c), payload);
    // Targets are collected as owning pointers before anything is sent. If a send led to onClose,
    // the erase would otherwise hit sessions_ in the middle of the loop. Expired connections fail
    // the lock and are skipped.
    std::vector<std::shared_ptr<FramedConnection>> targets;
    for (auto& [id, s] : sessions_)
        if (pick(s))
            if (auto conn = s.conn.lock()) targets.push_back(std::move(conn));
    for (auto& t : targets) t->send(msg);
}

void AccountService::runOffThread(std::function<void()> job, std::function<void()> done) {
    // done is posted only after job returns, so it can read what job wrote without a lock. job
    // itself runs on a pool thread and must stay away from sessions_. The lambda is mutable
    // because a const capture of done would be copied instead of moved.
    asio::post(*workers_, [this, job = std::move(job), done = std::move(done)]() mutable {
        job();
        asio::post(io_, std::move(done));
    });
}

std::optional<AccountId> AccountService::verifyToken(std::string_view playerId, std::string_view token) {
    auto id = parseInteger(trim(playerId));
    std::string_view t = trim(token);
    // Malformed ids and tokens of any length but 32 are refused before the store is asked. The
    // lookup uses the digest, never the token text.
    if (!id || t.size() != 32) return std::nullopt;
    auto owner = store_.tokenAccount(secretDigest(t), now_());
    // A token proves only the account it was issued to.
    if (!owner || *owner != *id) return std::nullopt;
    return owner;
}

std::optional<Account> AccountService::authenticate(AccountRequest& r) {
    const auto playerId = r.in.text(net::kPlayerId);
    const auto token = r.in.text(net::kPlayerToken);
    if (!playerId || !token) return std::nullopt;
    auto id = parseInteger(trim(*playerId));
    if (!id) return std::nullopt;
    std::string digest = secretDigest(trim(*token));
    UnixSeconds now = now_();
    AccountSession& s = r.session;
    // The shortcut needs the same account, the same digest and a recent check. A token confirmed
    // at 1000 is accepted from memory up to 1029 and looked up again at 1030; cached hits do not
    // extend that window.
    bool cached = s.account && *s.account == *id && digestEquals(s.tokenDigest, digest) &&
                  now - s.tokenChecked < kTokenRecheckSeconds;
    if (!cached) {
        auto owner = verifyToken(*playerId, *token);
        if (!owner) {
            log()->debug("account: request {} with an invalid session for id {} from {}",
                         net::name(r.command), *id, r.conn->peerAddress());
            // A connection whose handshake held until now (the token expired or was revoked) is asked for
            // a new one, once.
            if (s.handshaken) {
                s.handshaken = false;
                reply(r.conn, net::Command::AUT_RES, err::SESSION_INVALID);
            }
            return std::nullopt;
        }
        s.account = *owner;
        s.tokenDigest = digest;
        s.tokenChecked = now;
    }
    // Read from the store even on a cached token, so the caller works on current balances and a
    // removed account is noticed at once.
    auto a = store_.accountById(*id);
    if (!a) {
        s.account.reset();
        return std::nullopt;
    }
    r.conn->markAuthenticated();
    return a;
}

void AccountService::endSessions(AccountId id) {
    for (auto& [conn, session] : sessions_)
        if (session.account == id) {
            // Without an account the cached path in authenticate cannot match, so the next request
            // goes to the store. handshaken stays set, which lets that request, if refused, still
            // trigger the AUT_RES reply.
            session.account.reset();
            session.tokenDigest.clear();
        }
    arenas_.endSessions(id);
}

std::string AccountService::issueToken(AccountId id) {
    std::string token = newToken();
    UnixSeconds now = now_();
    store_.pruneTokens(id, now, std::max(1, config_.tokensPerAccount - 1));
    // The cast comes before the multiplication so that it is done in UnixSeconds and not in int;
    // 1440 minutes add 86400 seconds. An empty result means the token was not stored, and callers
    // must check for it.
    if (!store_.addToken(secretDigest(token), id,
                         now + static_cast<UnixSeconds>(config_.tokenLifetimeMinutes) * 60))
        return {};
    return token;
}

} // namespace server
