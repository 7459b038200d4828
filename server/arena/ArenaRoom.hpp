#pragma once
// One arena server's game: who is connected and flying, what is relayed to whom, and the decisions the
// server keeps for itself (kills, scores, airfield owners, ground-object damage). It knows nothing of
// sockets: messages come in as texts from connection ids and go out through an ArenaLink, so the whole
// rule set runs the same in tests and behind the real listener.

#include "server/arena/ArenaKind.hpp"
#include "server/arena/DamageLedger.hpp"
#include "server/arena/GroundWar.hpp"
#include "server/arena/ScoreBoard.hpp"
#include "server/core/SharedFrame.hpp"

#include "net/Dispatcher.hpp"
#include "net/Message.hpp"
#include "net/Protocol.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server {

/// Player names compare without regard to case, as at log-in.
bool sameName(std::string_view a, std::string_view b);

using ConnId = std::uint64_t;

/// The network side of a room.
class ArenaLink {
public:
    virtual ~ArenaLink() = default;
    /// Queues one message for a connection; false when the connection is gone or had to be dropped.
    /// A broadcast hands the same frame to every receiver.
    virtual bool send(ConnId to, const SharedFrame& frame) = 0;
    virtual void close(ConnId conn, std::string_view reason) = 0;
};

/// The account side of a room.
class ArenaAccounts {
public:
    struct Identity {
        std::int64_t account = 0;
        std::string name;
        std::string squadTag;
        std::string squadName;
    };
    virtual ~ArenaAccounts() = default;
    /// The player a PL_REQ names, when its token is valid for exactly that account.
    virtual std::optional<Identity> verify(std::string_view playerId, std::string_view token) = 0;
    /// PLAYER_SETTINGS_UPDATE_REQ on an arena connection (the briefing's fuel charge), decided by the
    /// account server; returns the reply payload.
    virtual std::string settingsUpdate(std::int64_t account, const net::Incoming& request) = 0;
    virtual int gameTimeMinutes() const = 0;
};

struct ArenaRules {
    GroundWarConfig ground;
    /// AC_UPD messages a player may send in any one second; more are dropped.
    int maxUpdatesPerSecond = 20;
    /// A hit counts only when the attacker's last reported position was within this many units of
    /// the victim's (a bullet reaches about 500; positions may be a moment old).
    float maxHitDistance = 700.0f;
    /// The damage one attacker may deal in any one second (all victims together); more is dropped.
    /// Two guns at their fastest land about 30 rounds of 3; the rest is headroom for a late batch.
    int maxDamagePerSecond = 150;
    /// Entries of SCORES_RES (monthly) and CURR_SCORES_RES.
    int monthlyEntries = 100;
    int currentEntries = 100;
};

class ArenaRoom {
public:
    using Millis = std::int64_t;
    using NowFn = std::function<Millis()>;           ///< steady milliseconds
    using UnixNowFn = std::function<std::int64_t()>; ///< Unix seconds, for the month of a score

    ArenaRoom(ArenaKind kind, ArenaLink& link, ArenaAccounts& accounts, ArenaScoreStore& scores,
              ArenaRules rules, NowFn now, UnixNowFn unixNow);

    ArenaKind kind() const { return kind_; }

    void onOpen(ConnId conn);
    void onMessage(ConnId conn, std::string_view text);
    void onClose(ConnId conn);
    /// Timed work (repairs); called about once a second.
    void tick();
    /// GAME_TIME to every connection.
    void pushGameTime();

    /// Whether the connection has completed the handshake.
    bool authenticated(ConnId conn) const;
    /// Players flying now (their first AC_UPD arrived and they have not left).
    int flyingCount() const;
    int flyingCount(const std::string& team) const;
    /// Kills the server credited to an account since the last call, then forgotten.
    std::pair<int, int> takeKills(std::int64_t account);
    /// Told of every kill the room credits (air, ground), as it happens: where the account server runs
    /// in another process, the credit goes to the shared database.
    using KillSink = std::function<void(std::int64_t account, int air, int ground)>;
    void setKillSink(KillSink sink) { killSink_ = std::move(sink); }
    /// How long the account has flown `aircraft` in this arena, in milliseconds: its present flight's
    /// time so far, or the whole of its last one when that ended at most `graceMillis` ago; 0 when it
    /// flew no such flight (what a race time reported to the account server must fit into).
    Millis flownMillis(std::int64_t account, const std::string& aircraft, Millis graceMillis) const;
    /// An announcement to everyone in the arena as a chat line from `name`.
    void announce(const std::string& name, const std::string& text);
    /// Closes the connections of the account: its token no longer proves it.
    void endSessions(std::int64_t account);

    const GroundWar& groundWar() const { return ground_; }
    const ScoreBoard& scores() const { return scores_; }

private:
    struct Player {
        ConnId conn = 0;
        bool authenticated = false;
        int id = -1;
        std::int64_t account = 0;
        std::string name;
        std::string squadTag;
        std::string squadName;
        std::string team;
        std::string aircraft;
        bool flying = false;
        bool dead = false;
        int damage = 0;
        float x = 0, y = 0, z = 0;
        Millis positionTime = 0;
        /// (time, amount) of the hits this player dealt within the last second.
        std::deque<std::pair<Millis, int>> recentDamage;
        std::string lastUpdate; ///< the last AC_UPD as relayed, for briefing refreshes
        std::deque<Millis> recentUpdates;
        Millis flightStart = 0;
    };

    using In = net::Incoming;
    Player* playerOf(ConnId conn);
    Player* playerById(int id);
    void send(ConnId to, net::Command c, std::string_view payload);
    /// To every authenticated connection for which `pick` holds (all when empty).
    void broadcast(net::Command c, std::string_view payload,
                   const std::function<bool(const Player&)>& pick = {});
    /// Whether the message's sender id (its first field) is the player's own; a debug line when not.
    bool senderMatches(const Player& p, const In& in) const;
    /// The handlers of an authenticated player's requests, by command.
    void registerHandlers();
    void credit(std::int64_t account, int air, int ground);

    // Handshake and presence (ArenaRoom.cpp).
    void onPlayerRequest(ConnId conn, const In& in);
    void onLagWarning(Player& p, const In& in);
    void onSettingsUpdate(Player& p, const In& in);
    void leave(Player& p, bool reportedResult);

    // Flight relay and chat (ArenaRelay.cpp).
    void onUpdate(Player& p, const In& in);
    void onGun(Player& p, const In& in);
    void onFire(Player& p, const In& in);
    void onChat(Player& p, const In& in);
    void onResult(Player& p, const In& in);

    // Hits, kills and scores (ArenaCombat.cpp).
    void onAircraftDamage(Player& p, const In& in);
    void decideDeath(Player& victim);
    void onScoresRequest(Player& p, const In& in);
    void onTeamInfo(Player& p, const In& in);

    // The ground war and briefing refreshes (ArenaGround.cpp).
    void onGroundDamage(Player& p, const In& in);
    void onLanded(Player& p, const In& in);
    void sendGroundReport(const GroundReport& r, std::optional<ConnId> to);
    void onBriefingRequest(Player& p, const In& in);
    /// What a player who starts flying must know at once: every airfield's owner and every ground
    /// object that has damage (an undamaged one is what the client assumes).
    void sendGroundState(ConnId to);

    ArenaKind kind_;
    ArenaLink& link_;
    ArenaAccounts& accounts_;
    ArenaRules rules_;
    NowFn now_;
    UnixNowFn unixNow_;
    ScoreBoard scores_;
    DamageLedger ledger_;
    GroundWar ground_;
    std::map<ConnId, Player> players_; ///< ordered, so broadcasts go out in connection order
    std::unordered_map<std::int64_t, std::pair<int, int>> verifiedKills_;
    /// Each account's latest flight: its aircraft, start and end (-1 while it flies).
    struct FlightSpan {
        std::string aircraft;
        Millis start = 0;
        Millis end = -1;
    };
    std::unordered_map<std::int64_t, FlightSpan> flights_;
    net::Dispatcher<Player, const In> handlers_;
    KillSink killSink_;
};

} // namespace server
