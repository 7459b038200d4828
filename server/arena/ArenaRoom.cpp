// The room's life cycle: connections, the handshake, dispatch by command, leaving, timed work.
#include "server/arena/ArenaRoom.hpp"

#include "net/Grammar.hpp"

#include "server/core/Metrics.hpp"
#include "server/core/ServerLog.hpp"

namespace server {

using net::Command;

// ground_ reads the member rules_ because the parameter has been moved from. Members are
// initialised in the order of their declaration, so rules_ must stay declared before ground_.
ArenaRoom::ArenaRoom(ArenaKind kind, ArenaLink& link, ArenaAccounts& accounts, ArenaScoreStore& scores,
                     ArenaRules rules, NowFn now, UnixNowFn unixNow)
    : kind_(kind), link_(link), accounts_(accounts), rules_(std::move(rules)), now_(std::move(now)),
      unixNow_(std::move(unixNow)), scores_(kind, scores), ground_(rules_.ground) {
    registerHandlers();
}

// Binds commands to methods. PING_REQ and PL_REQ are absent because onMessage handles them before
// the login test; whatever is bound here runs for authenticated players only.
void ArenaRoom::registerHandlers() {
    using Handler = void (ArenaRoom::*)(Player&, const In&);
    auto on = [this](std::initializer_list<Command> commands, Handler h) {
        // The stored lambdas hold this room's address, so a room that was copied or moved would
        // have handlers pointing at the old one.
        for (Command c : commands) handlers_.on(c, [this, h](Player& p, const In& in) { (this->*h)(p, in); });
    };
    on({Command::AC_UPD}, &ArenaRoom::onUpdate);
    on({Command::AC_GUN}, &ArenaRoom::onGun);
    on({Command::AAA_FIRE, Command::ARTY_FIRE}, &ArenaRoom::onFire);
    on({Command::AC_DMG}, &ArenaRoom::onAircraftDamage);
    on({Command::AAA_DMG, Command::ARTY_DMG, Command::OBB_DMG}, &ArenaRoom::onGroundDamage);
    on({Command::PL_LANDED_REQ}, &ArenaRoom::onLanded);
    on({Command::PL_MSGA_REQ, Command::PL_MSGT_REQ, Command::PL_MSGS_REQ}, &ArenaRoom::onChat);
    on({Command::PL_LAG_WARN_REQ}, &ArenaRoom::onLagWarning);
    on({Command::AC_RES}, &ArenaRoom::onResult);
    on({Command::SCORES_REQ, Command::CURR_SCORES_REQ}, &ArenaRoom::onScoresRequest);
    on({Command::TEAM_INFO_REQ}, &ArenaRoom::onTeamInfo);
    on({Command::AC_UPD_REQ, Command::AF_UPD_REQ, Command::OBB_UPD_REQ, Command::ARTY_UPD_REQ},
       &ArenaRoom::onBriefingRequest);
    on({Command::PLAYER_SETTINGS_UPDATE_REQ}, &ArenaRoom::onSettingsUpdate);
}

// The pointer leads into players_ and ends with the entry: after a call that may close a
// connection, look it up again.
ArenaRoom::Player* ArenaRoom::playerOf(ConnId conn) {
    auto it = players_.find(conn);
    return it == players_.end() ? nullptr : &it->second;
}

ArenaRoom::Player* ArenaRoom::playerById(int id) {
    // Before the handshake a connection has no valid id, so it must not be found here.
    for (auto& [conn, p] : players_)
        if (p.authenticated && p.id == id) return &p;
    return nullptr;
}

void ArenaRoom::send(ConnId to, Command c, std::string_view payload) {
    link_.send(to, SharedFrame::of(net::makeMessage(net::name(c), payload)));
}

void ArenaRoom::broadcast(Command c, std::string_view payload,
                          const std::function<bool(const Player&)>& pick) {
    // The frame is built once and shared by all recipients. Without a pick, every authenticated
    // player gets it.
    const SharedFrame frame = SharedFrame::of(net::makeMessage(net::name(c), payload));
    // Sending may drop a slow reader, which closes it and changes players_; collect first.
    std::vector<ConnId> targets;
    for (const auto& [conn, p] : players_)
        if (p.authenticated && (!pick || pick(p))) targets.push_back(conn);
    for (ConnId to : targets) link_.send(to, frame);
}

bool ArenaRoom::senderMatches(const Player& p, const In& in) const {
    // Compares text, not numbers: for id 7, "07" does not match, and a missing field does not
    // either.
    if (in.text(net::kPlayerId) == std::to_string(p.id)) return true;
    log()->debug("arena {}: {} from {} names another player; dropped", arenaName(kind_), in.name(), p.name);
    Metrics::process().refused("spoofed");
    return false;
}

void ArenaRoom::onOpen(ConnId conn) {
    // Creates the entry, still unauthenticated; the game time goes out before any login.
    players_[conn].conn = conn;
    send(conn, Command::GAME_TIME, std::to_string(accounts_.gameTimeMinutes()));
}

// Parses a message and routes it: pings end here, PL_REQ goes to the handshake, and everything
// else needs an authenticated player before the handler table sees it.
void ArenaRoom::onMessage(ConnId conn, std::string_view text) {
    Player* p = playerOf(conn);
    if (!p) return;
    net::Drop why = net::Drop::None;
    const auto in = net::Incoming::parse(text, net::Side::ToServer, &why);
    if (!in) {
        log()->debug("arena {}: dropped a {} of {} bytes", arenaName(kind_), net::describe(why), text.size());
        Metrics::process().refused("malformed");
        return;
    }
    const Command c = in->command();
    // Stands before the login test, so a ping from a connection not yet logged in does not draw a
    // NOK.
    if (c == Command::PING_REQ) return;
    if (c == Command::PL_REQ) return onPlayerRequest(conn, *in);
    if (!p->authenticated) {
        send(conn, Command::AUT_RES, "NOK");
        return;
    }
    if (handlers_.dispatch(c, *p, *in) == net::Drop::NoHandler)
        log()->debug("arena {}: {} is not an arena request; dropped", arenaName(kind_), in->name());
}

void ArenaRoom::onLagWarning(Player& p, const In& in) {
    log()->info("arena {}: lag warning from {}: {}", arenaName(kind_), p.name,
                loggable(in.textOr(net::toServer(Command::PL_LAG_WARN_REQ, "warning")), 120));
}

void ArenaRoom::onSettingsUpdate(Player& p, const In& in) {
    send(p.conn, Command::PLAYER_SETTINGS_UPDATE_RES, accounts_.settingsUpdate(p.account, in));
}

void ArenaRoom::onPlayerRequest(ConnId conn, const In& in) {
    Player* p = playerOf(conn);
    const auto playerId = in.text(net::kPlayerId);
    const auto token = in.text(net::kPlayerToken);
    // The accounts are asked only when both id and token are present; a missing field and a failed
    // check get the same refusal.
    auto identity = playerId && token ? accounts_.verify(*playerId, *token) : std::nullopt;
    if (!identity) {
        log()->info("arena {}: handshake refused", arenaName(kind_));
        send(conn, Command::PL_RES, "NOK;;Not logged in;;");
        return;
    }
    // The player id is the account number as an int, which is why decideDeath can credit a kill by
    // the killer's id.
    int id = static_cast<int>(identity->account);
    // A player reconnecting replaces the older connection of the same account.
    for (auto& [other, q] : players_)
        if (other != conn && q.authenticated && q.account == identity->account) {
            // Closing erases the entry the loop stands on, so the loop must end at once. One match
            // is enough, because each handshake removes the connection before it.
            link_.close(other, "replaced by a new connection");
            break;
        }
    // Looked up again because the close above changed players_.
    p = playerOf(conn);
    if (!p) return;
    // A second handshake for another account first ends the running flight, while the old id and
    // name are still in place for PL_LEFT and the ledger.
    if (p->authenticated && p->account != identity->account && p->flying) leave(*p, false);
    p->authenticated = true;
    p->id = id;
    p->account = identity->account;
    p->name = identity->name;
    p->squadTag = identity->squadTag;
    p->squadName = identity->squadName;
    send(conn, Command::PL_RES, "OK;;" + std::to_string(id) + ";;" + p->name);
}

// Ends a flight, after a result or a lost connection. The first test makes a second call harmless:
// when onResult has already ended the flight, onClose finds nothing left to do.
void ArenaRoom::leave(Player& p, bool reportedResult) {
    if (!p.flying) return;
    // Must come before the resets below, which wipe the damage and the ledger that decide the
    // kill.
    if (p.damage >= 100 && !p.dead) decideDeath(p);
    p.flying = false;
    p.dead = false;
    p.damage = 0;
    // Closes the span but keeps it, so flownMillis can still answer after landing; an end already
    // set is not moved.
    if (auto f = flights_.find(p.account); f != flights_.end() && f->second.end < 0) f->second.end = now_();
    p.lastUpdate.clear();
    p.recentUpdates.clear();
    ledger_.clear(p.id);
    const ConnId self = p.conn;
    broadcast(Command::PL_LEFT, std::to_string(p.id) + ";;" + p.name,
              [self](const Player& q) { return q.conn != self; });
    log()->info("arena {}: {} left{}", arenaName(kind_), p.name, reportedResult ? "" : " (disconnected)");
}

void ArenaRoom::onClose(ConnId conn) {
    Player* p = playerOf(conn);
    if (!p) return;
    // leave() needs the entry for the name and the ledger, so erasing comes after it.
    leave(*p, false);
    players_.erase(conn);
}

void ArenaRoom::tick() {
    if (!hasGroundWar(kind_)) return;
    // Repairs take effect when this runs, not at the moment they fall due, and each one is
    // broadcast.
    for (const GroundReport& r : ground_.repairDue(now_())) sendGroundReport(r, std::nullopt);
}

void ArenaRoom::pushGameTime() {
    const std::string minutes = std::to_string(accounts_.gameTimeMinutes());
    std::vector<ConnId> all;
    // Includes connections that have not logged in, unlike broadcast; they are collected first
    // because sending may change players_.
    for (const auto& [conn, p] : players_) all.push_back(conn);
    for (ConnId c : all) send(c, Command::GAME_TIME, minutes);
}

bool ArenaRoom::authenticated(ConnId conn) const {
    auto it = players_.find(conn);
    return it != players_.end() && it->second.authenticated;
}

int ArenaRoom::flyingCount() const {
    int n = 0;
    for (const auto& [conn, p] : players_) n += p.flying ? 1 : 0;
    return n;
}

int ArenaRoom::flyingCount(const std::string& team) const {
    int n = 0;
    for (const auto& [conn, p] : players_) n += (p.flying && p.team == team) ? 1 : 0;
    return n;
}

void ArenaRoom::credit(std::int64_t account, int air, int ground) {
    // A new account starts at zero for both counts. The sink, when set, receives the increments,
    // not the totals.
    auto& kills = verifiedKills_[account];
    kills.first += air;
    kills.second += ground;
    if (killSink_) killSink_(account, air, ground);
}

std::pair<int, int> ArenaRoom::takeKills(std::int64_t account) {
    auto it = verifiedKills_.find(account);
    if (it == verifiedKills_.end()) return {0, 0};
    auto kills = it->second;
    // Erasing makes the kills payable once: a second call returns {0, 0} until new ones are
    // credited.
    verifiedKills_.erase(it);
    return kills;
}

ArenaRoom::Millis ArenaRoom::flownMillis(std::int64_t account, const std::string& aircraft,
                                         Millis graceMillis) const {
    auto it = flights_.find(account);
    if (it == flights_.end() || it->second.aircraft != aircraft) return 0;
    const FlightSpan& f = it->second;
    const Millis now = now_();
    // A finished flight counts until the grace time has passed. With start 10000, end 70000 and a
    // grace of 30000, the answer is 60000 up to 100000 and 0 from 100001 on. A flight still in the
    // air counts up to now.
    if (f.end >= 0 && now - f.end > graceMillis) return 0;
    return (f.end >= 0 ? f.end : now) - f.start;
}

void ArenaRoom::endSessions(std::int64_t account) {
    // Only the connections go; the account's kills and last flight stay for takeKills and
    // flownMillis.
    std::vector<ConnId> conns;
    for (const auto& [conn, p] : players_)
        if (p.authenticated && p.account == account) conns.push_back(conn);
    // Closing calls back into onClose, which erases the player.
    for (ConnId c : conns) link_.close(c, "session ended");
}

void ArenaRoom::announce(const std::string& name, const std::string& text) {
    // Uses the same command as chat to all, so clients receive it as a chat line from the given
    // name.
    broadcast(Command::PL_MSGA_RES, name + ";;" + text);
}

} // namespace server
