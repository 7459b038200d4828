#pragma once
// The account server (base port): log-in and registration, settings, economy, squadrons, mission
// logs and race scores, offline chat. One instance runs on the server's service thread; password hashing
// and the mail command run on a small worker pool and post their results back to that thread.

#include "server/account/AccountConfig.hpp"
#include "server/account/Economy.hpp"
#include "server/account/KillLedger.hpp"
#include "server/account/LoginThrottle.hpp"
#include "server/account/MailOutbox.hpp"
#include "server/core/AddressBook.hpp"
#include "server/core/ArenaPresence.hpp"
#include "server/core/FramedConnection.hpp"
#include "server/core/Service.hpp"
#include "server/store/AccountStore.hpp"

#include "net/Dispatcher.hpp"
#include "net/Message.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <asio.hpp>

namespace server {

/// What the account server remembers about one connection.
struct AccountSession {
    std::weak_ptr<FramedConnection> conn;
    std::optional<AccountId> account;  ///< set once a request proved a valid token
    std::string tokenDigest;           ///< digest of that token
    UnixSeconds tokenChecked = 0;      ///< when the token was last confirmed in the store
    bool handshaken = false;           ///< PL_REQ accepted on this connection
    UnixSeconds offlineSceneUntil = 0; ///< in an offline scene until then (presence messages)
    bool passwordJobRunning = false;   ///< one password check per connection at a time
    double chatTokens = 0;
    UnixSeconds chatRefill = 0;
};

/// One authenticated request being handled.
struct AccountRequest {
    std::shared_ptr<FramedConnection> conn;
    AccountSession& session;
    net::Command command;
    /// The request, read by field name (net::toServer(command, "name")).
    const net::Incoming& in;
};

using AccountDispatcher = net::Dispatcher<AccountRequest>;

class AccountService final : public Service {
public:
    using NowFn = std::function<UnixSeconds()>;

    AccountService(asio::io_context& io, AccountStore& store, AccountConfig config, ArenaPresence& arenas,
                   KillLedger& kills, NowFn now = {});
    ~AccountService() override;

    std::string_view name() const override { return "account"; }
    void onOpen(const std::shared_ptr<FramedConnection>& conn) override;
    void onMessage(const std::shared_ptr<FramedConnection>& conn, std::string_view text) override;
    void onClose(FramedConnection& conn) override;

    /// Starts the pushed messages (game time, arena counts).
    void start();
    /// Stops the timers and waits for running worker jobs.
    void stop();

    /// Connection limits from the config.
    ConnectionLimits connectionLimits() const;
    /// The connections and unfinished bytes of each address, across the account and arena ports.
    AddressBook& addresses() { return addresses_; }

    // Shared by the handler families (and, for tokens and settings updates, the arena servers).
    AccountStore& store() { return store_; }
    const AccountConfig& config() const { return config_; }
    Economy& economy() { return economy_; }
    LoginThrottle& throttle() { return throttle_; }
    MailOutbox& mail() { return mail_; }
    ArenaPresence& arenas() { return arenas_; }
    KillLedger& kills() { return kills_; }
    UnixSeconds now() const { return now_(); }

    /// The account of a PlayerId text and token when the token is valid for exactly that account.
    std::optional<AccountId> verifyToken(std::string_view playerId, std::string_view token);
    /// Checks the request's PlayerId and PlayerToken fields and remembers the account on the session.
    /// Nothing when they do not prove the account (the caller answers with its refusal).
    std::optional<Account> authenticate(AccountRequest& r);
    /// A new token for the account (returned once to the client; only its digest is stored).
    std::string issueToken(AccountId id);
    /// Ends every session of the account on every port, after its tokens left the store: account
    /// connections forget the proof (their next request is checked again), arena connections close.
    void endSessions(AccountId id);

    /// One PLAYER_SETTINGS_UPDATE_REQ value (also what an arena server calls for the briefing's fuel
    /// charge). Accepted values are stored; refusals are logged and leave the stored value.
    Economy::Decision applySettingsUpdate(Account& a, const std::string& section, const std::string& key,
                                          const std::string& value);

    /// command "::" payload to one connection.
    static void reply(const std::shared_ptr<FramedConnection>& conn, net::Command c,
                      std::string_view payload);
    /// To every connection of the service for which `pick` is true.
    void broadcast(net::Command c, std::string_view payload,
                   const std::function<bool(const AccountSession&)>& pick);

    /// Runs `job` on the worker pool and then `done` on the service thread.
    void runOffThread(std::function<void()> job, std::function<void()> done);

    /// The game's time of day in minutes since midnight.
    int gameTimeMinutes() const;

    /// Password jobs waiting or running on the worker pool (bounded, see AccountHandlers.cpp).
    int passwordJobs = 0;
    /// When each account was last mailed its squadron's mailing list (at most one per interval).
    std::unordered_map<AccountId, UnixSeconds> squadListMailed;

    /// Active sessions (tests and the arena servers' presence checks).
    std::size_t sessionCount() const { return sessions_.size(); }

private:
    void registerHandlers();
    void pushGameTime();
    void pushArenaCounts();
    void schedulePushes();

    asio::io_context& io_;
    AccountStore& store_;
    AccountConfig config_;
    ArenaPresence& arenas_;
    KillLedger& kills_;
    NowFn now_;
    Economy economy_;
    LoginThrottle throttle_;
    MailOutbox mail_;
    AddressBook addresses_;
    std::unique_ptr<asio::thread_pool> workers_;
    AccountDispatcher dispatcher_;
    std::unordered_map<FramedConnection::Id, AccountSession> sessions_;
    asio::steady_timer gameTimeTimer_;
    asio::steady_timer arenaTimer_;
    bool stopped_ = false;
};

// The handler families, each in its own file.
void registerAccountHandlers(AccountService& s, AccountDispatcher& d);
void registerSettingsHandlers(AccountService& s, AccountDispatcher& d);
void registerEconomyHandlers(AccountService& s, AccountDispatcher& d);
void registerSquadHandlers(AccountService& s, AccountDispatcher& d);
void registerLogHandlers(AccountService& s, AccountDispatcher& d);
void registerRelayHandlers(AccountService& s, AccountDispatcher& d);

} // namespace server
