/*
 * Creates the arenas of one process and answers the account side's questions about them. For each
 * requested kind, start() puts a service and a listener at the same index of two arrays; all
 * services share one score store and one Bridge, through which the rooms reach the account service
 * by direct calls. An empty slot means the arena is not run here, and the queries then answer with
 * zero or an empty result, except room(), which needs a filled slot.
 */
#include "server/arena/ArenaServers.hpp"

#include "server/account/AccountService.hpp"
#include "server/account/HandlerSupport.hpp"
#include "server/core/ServerLog.hpp"

namespace server {

/// What an arena asks of the account server: tokens, identities, the briefing's fuel charge.
class ArenaServers::Bridge final : public ArenaAccounts {
public:
    explicit Bridge(AccountService& accounts) : accounts_(accounts) {}

    // Takes two lookups: the token yields an account id, then the store is read for the current
    // name and squad. If either fails the player is refused, whereas a squad id that finds no
    // squad only leaves the tag and squad name empty.
    std::optional<Identity> verify(std::string_view playerId, std::string_view token) override {
        auto id = accounts_.verifyToken(playerId, token);
        if (!id) return std::nullopt;
        auto a = accounts_.store().accountById(*id);
        if (!a) return std::nullopt;
        Identity who{a->id, a->name, "", ""};
        if (a->squad)
            if (auto sq = accounts_.store().squadById(*a->squad)) {
                who.squadTag = sq->tag;
                who.squadName = sq->name;
            }
        return who;
    }

    // The reply is STATUS_OK or a failure text; the decision itself is left to
    // applySettingsUpdate. The token is looked at only when the message has exactly the expected
    // form, so a malformed request ends like an expired session.
    std::string settingsUpdate(std::int64_t account, const net::Incoming& in) override {
        using net::Command;
        constexpr net::Field kSection = net::toServer(Command::PLAYER_SETTINGS_UPDATE_REQ, "section");
        constexpr net::Field kKey = net::toServer(Command::PLAYER_SETTINGS_UPDATE_REQ, "key");
        constexpr net::Field kValue = net::toServer(Command::PLAYER_SETTINGS_UPDATE_REQ, "value");
        // The request carries the session again; it must be this connection's own account.
        auto id = in.exact() ? accounts_.verifyToken(in.textOr(net::kPlayerId), in.textOr(net::kPlayerToken))
                             : std::nullopt;
        // A token that is valid for a different account is refused here too, so one connection
        // cannot change another player's settings.
        if (!id || *id != account) return failed("Session expired, please log in again.");
        auto a = accounts_.store().accountById(*id);
        if (!a) return failed("Session expired, please log in again.");
        auto d = accounts_.applySettingsUpdate(*a, std::string(in.textOr(kSection)),
                                               std::string(in.textOr(kKey)), std::string(in.textOr(kValue)));
        return d.accepted ? std::string(net::STATUS_OK) : failed(d.reason);
    }

    int gameTimeMinutes() const override { return accounts_.gameTimeMinutes(); }

private:
    AccountService& accounts_;
};

namespace {

// Base 0 is passed on unchanged, without the offset, so that each listener gets a free port.
// Otherwise base 9000 with offset 2 gives 9002; the sum has to stay within 65535 to survive the
// cast.
std::uint16_t portAt(int base, int offset) {
    return base == 0 ? 0 : static_cast<std::uint16_t>(base + offset);
}

// The enum value is the array index, so the kinds must keep the values 0 to 3 to fit the
// four-element arrays.
std::size_t slot(ArenaKind k) {
    return static_cast<std::size_t>(k);
}

} // namespace

ArenaServers::ArenaServers(asio::io_context& io, SocketThreads& sockets, ArenaRules rules)
    : io_(io), sockets_(sockets), rules_(std::move(rules)) {}

// Stops everything while all members still exist. They are then destroyed in reverse order of
// declaration: listeners, services, bridge, scores, so nothing outlives an object it was given by
// reference. Keep that order in the class.
ArenaServers::~ArenaServers() {
    stop();
}

// Arenas are brought up one after another, and the first port that cannot be bound ends the loop
// with false. Arenas started before it keep running until stop() or the destructor.
bool ArenaServers::start(AccountService& accounts, const std::string& bind, int basePort,
                         std::unique_ptr<ArenaScoreStore> scores, std::string& error,
                         const std::vector<ArenaKind>& which) {
    // The store and the bridge must be in place before the loop, because the services are handed
    // references to them.
    scores_ = std::move(scores);
    bridge_ = std::make_unique<Bridge>(accounts);
    // Holds the account service by reference, as the bridge does, so that service must outlive the
    // arenas.
    auto unixNow = [&accounts] { return static_cast<std::int64_t>(accounts.now()); };
    for (ArenaKind k : which) {
        auto& service = services_[slot(k)];
        service = std::make_unique<ArenaService>(io_, k, *bridge_, *scores_, rules_, unixNow);
        auto& listener = listeners_[slot(k)];
        listener = std::make_unique<Listener>(io_, sockets_, *service, accounts.connectionLimits(),
                                              accounts.config().maxConnections, accounts.addresses());
        if (!listener->listen(bind, portAt(basePort, portOffset(k)), error)) {
            error = std::string(arenaName(k)) + " arena: " + error;
            return false;
        }
        // Timed work begins only once the port is bound, so an arena that failed to listen never
        // ticks.
        service->start();
        // Logs the listener's own port, since the requested one may have been 0.
        log()->info("arena {} on {}:{}", arenaName(k), bind, listener->port());
    }
    return true;
}

// Listeners go first, so that new connections stop before the services' timers do.
void ArenaServers::stop() {
    for (auto& l : listeners_)
        if (l) l->stop();
    for (auto& s : services_)
        if (s) s->stop();
}

std::uint16_t ArenaServers::port(ArenaKind k) const {
    const auto& l = listeners_[slot(k)];
    return l ? l->port() : 0;
}

bool ArenaServers::serves(ArenaKind k) const {
    return services_[slot(k)] != nullptr;
}

// Call only when serves(k) is true: the slot is dereferenced without a check.
ArenaRoom& ArenaServers::room(ArenaKind k) {
    return services_[slot(k)]->room();
}

// Lists every arena, with 0 for those this process does not run, so the result has the same length
// and order everywhere.
std::vector<ArenaCount> ArenaServers::arenaCounts() const {
    std::vector<ArenaCount> out;
    for (ArenaKind k : ALL_ARENAS) {
        const auto& s = services_[slot(k)];
        out.push_back({std::string(arenaName(k)), s ? s->room().flyingCount() : 0});
    }
    return out;
}

void ArenaServers::announce(const std::string& playerName, const std::string& text) {
    for (auto& s : services_)
        if (s) s->room().announce(playerName, text);
}

void ArenaServers::endSessions(std::int64_t account) {
    for (auto& s : services_)
        if (s) s->room().endSessions(account);
}

// Reading consumes the kills: the room forgets them, so a second call for the same flight gives
// zeros. An unknown scene name or an arena not run here also gives an empty result.
VerifiedKills ArenaServers::takeKills(AccountId account, const std::string& scene) {
    auto k = arenaByName(scene);
    if (!k || !services_[slot(*k)]) return {};
    auto [air, ground] = services_[slot(*k)]->room().takeKills(account);
    return {air, ground};
}

std::int64_t ArenaServers::flownMillis(AccountId account, const std::string& scene,
                                       const std::string& aircraft, std::int64_t graceMillis) {
    auto k = arenaByName(scene);
    if (!k || !services_[slot(*k)]) return 0;
    return services_[slot(*k)]->room().flownMillis(account, aircraft, graceMillis);
}

} // namespace server
