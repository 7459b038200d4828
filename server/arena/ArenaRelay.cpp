// What players send each other through the arena: flight states, triggers, ground-gun bursts, chat,
// and the end of a flight.
#include "server/account/Validation.hpp"
#include "server/arena/ArenaRoom.hpp"
#include "server/arena/RelayChecks.hpp"

#include "net/Grammar.hpp"
#include "net/Numbers.hpp"

#include "server/core/Metrics.hpp"
#include "server/core/ServerLog.hpp"

namespace server {

using net::Command;

namespace {

// A limit in bytes, not characters, so text outside ASCII reaches it sooner.
constexpr std::size_t MAX_CHAT_BYTES = 400;

/// The first "|"-entry of a field as an integer.
bool parseLeadingInt(std::string_view s, int& out) {
    return net::parseNumber(s.substr(0, s.find('|')), out);
}

constexpr net::Field kUpdateName = net::toServer(Command::AC_UPD, "name");
constexpr net::Field kUpdateAircraft = net::toServer(Command::AC_UPD, "aircraft");
constexpr net::Field kUpdateTeam = net::toServer(Command::AC_UPD, "team");
// whole() takes the field with all its "|" values; withLawfulSquadron needs them together to split
// and rejoin them.
constexpr net::Field kUpdateIdentity = net::toServer(Command::AC_UPD, "name").whole();
constexpr net::Field kUpdatePosition = net::toServer(Command::AC_UPD, "px").whole();
constexpr net::Field kUpdateDamage = net::toServer(Command::AC_UPD, "totalDamage");
constexpr net::Field kGunTrigger = net::toServer(Command::AC_GUN, "trigger");
/// AAA_FIRE and ARTY_FIRE begin alike; a burst without its rotation is not relayed.
constexpr net::Field kFireRotation = net::toServer(Command::AAA_FIRE, "rx").whole();
static_assert(kFireRotation.index == net::toServer(Command::ARTY_FIRE, "rx").index);
constexpr net::Field kAllText = net::toServer(Command::PL_MSGA_REQ, "text");
constexpr net::Field kTeamText = net::toServer(Command::PL_MSGT_REQ, "text");
constexpr net::Field kTeamName = net::toServer(Command::PL_MSGT_REQ, "CurrentTeam");
constexpr net::Field kSquadText = net::toServer(Command::PL_MSGS_REQ, "text");
constexpr net::Field kResultMinutes = net::toServer(Command::AC_RES, "minutes");
constexpr net::Field kResultAirState = net::toServer(Command::AC_RES, "airState");
constexpr net::Field kResultDamageState = net::toServer(Command::AC_RES, "damageState");
constexpr net::Field kResultAirKills = net::toServer(Command::AC_RES, "airKills");
constexpr net::Field kResultGroundKills = net::toServer(Command::AC_RES, "groundKills");

/// The chat text from its field on: it may itself contain ";;". The sender's closing separator is
/// not part of the text.
std::optional<std::string> chatText(const net::Incoming& in, net::Field first) {
    // Takes the rest of the payload, not one field, and removes a single closing separator:
    // "hi;;there;;" becomes "hi;;there".
    auto tail = in.tail(first);
    if (!tail) return std::nullopt;
    std::string_view text = *tail;
    if (text.size() >= net::SEP_FIELD.size() &&
        text.substr(text.size() - net::SEP_FIELD.size()) == net::SEP_FIELD)
        text.remove_suffix(net::SEP_FIELD.size());
    return std::string(text);
}

/// The payload with its squadron entries cut to the squadron rules: a tag or name that breaks them
/// travels empty.
std::string withLawfulSquadron(const net::Incoming& in) {
    const auto identity = in.text(kUpdateIdentity);
    auto parts = net::split(identity.value_or(""), net::SEP_VALUE);
    // A missing identity splits into fewer than four parts and leaves here, so identity holds a
    // value wherever it is dereferenced below.
    if (parts.size() < 4) return std::string(in.payload());
    bool changed = false;
    // The comma joins both assignments under the one if; splitting them without braces would set
    // changed for lawful tags too.
    if (!parts[3].empty() && !validSquadTag(parts[3])) parts[3].clear(), changed = true;
    if (parts.size() > 4 && !parts[4].empty() && !validSquadName(parts[4])) parts[4].clear(), changed = true;
    if (!changed) return std::string(in.payload());
    const std::string_view payload = in.payload();
    // The field is a view into the payload, so the pointer difference is its offset. With an
    // offset of 5 and a length of 20, bytes 0 to 4 and those from 25 on are kept, and the rejoined
    // parts go between them. This holds only while both views share one buffer.
    const std::size_t at = static_cast<std::size_t>(identity->data() - payload.data());
    return std::string(payload.substr(0, at)) + net::join(parts, net::SEP_VALUE) +
           std::string(payload.substr(at + identity->size()));
}

} // namespace

bool sameName(std::string_view a, std::string_view b) {
    // The cheap size test comes first and saves two lowered copies for names that cannot match.
    return a.size() == b.size() && toLower(a) == toLower(b);
}

// Takes a flight state through layout, identity, number and rate checks before anything is stored.
// The first one accepted starts the flight; each accepted one is kept, relayed to the other flying
// players and searched for a death. The damage is the client's own figure, while the killer comes
// from the server's ledger.
void ArenaRoom::onUpdate(Player& p, const In& in) {
    if (!validUpdate(in)) {
        log()->debug("arena {}: {} from {} ({} bytes) does not fit its layout; dropped", arenaName(kind_),
                     in.name(), p.name, in.payload().size());
        return;
    }
    const auto damageText = in.text(kUpdateDamage);
    if (!damageText || !senderMatches(p, in)) return;
    const auto name = in.text(kUpdateName);
    const auto aircraft = in.text(kUpdateAircraft);
    const auto team = in.text(kUpdateTeam);
    // Names compare as at log-in: "Anna" may have logged in as "anna".
    if (!team || !name || !sameName(*name, p.name)) {
        log()->debug("arena {}: {} from {} carries another identity; dropped", arenaName(kind_), in.name(),
                     p.name);
        Metrics::process().refused("spoofed");
        return;
    }
    const auto pos = net::split(in.textOr(kUpdatePosition), net::SEP_VALUE);
    float x, y, z;
    int damage = 0;
    // The size is tested before the parts are indexed, and x, y and z are not read unless all of
    // them parsed.
    if (pos.size() != 3 || !net::parseNumber(pos[0], x) || !net::parseNumber(pos[1], y) ||
        !net::parseNumber(pos[2], z) || !parseLeadingInt(*damageText, damage)) {
        log()->debug("arena {}: {} from {} does not parse; dropped", arenaName(kind_), in.name(), p.name);
        Metrics::process().refused("malformed");
        return;
    }
    // Drops entries 1000 ms old or older, which leaves a sliding window: at 5000, an update from
    // 4000 is gone and one from 4001 still counts.
    const Millis now = now_();
    while (!p.recentUpdates.empty() && now - p.recentUpdates.front() >= 1000) p.recentUpdates.pop_front();
    // Refused updates do not enter the window, so a client that sends too fast is thinned out, not
    // cut off: with a limit of 20, the first 20 of 30 arriving together pass.
    if (static_cast<int>(p.recentUpdates.size()) >= rules_.maxUpdatesPerSecond) {
        log()->debug("arena {}: {} from {} above {} per second; dropped", arenaName(kind_), in.name(), p.name,
                     rules_.maxUpdatesPerSecond);
        Metrics::process().refused("update_rate");
        return;
    }
    p.recentUpdates.push_back(now);

    const ConnId self = p.conn;
    // There is no separate join request. Aircraft and team are fixed here for the whole flight,
    // and later updates do not change them in the player's record.
    if (!p.flying) {
        p.flying = true;
        p.dead = false;
        p.damage = 0;
        p.aircraft = std::string(*aircraft);
        p.team = std::string(*team);
        p.flightStart = now;
        // An end of -1 marks a flight still in the air. The entry is keyed by account, so it
        // replaces the last flight and outlives the connection, which flownMillis relies on.
        flights_[p.account] = FlightSpan{p.aircraft, now, -1};
        ledger_.clear(p.id);
        broadcast(Command::PL_JOIN, std::to_string(p.id) + ";;" + p.name + ";;" + p.aircraft + ";;" + p.team,
                  [self](const Player& q) { return q.conn != self; });
        log()->info("arena {}: {} joined in {} ({})", arenaName(kind_), p.name, p.aircraft, p.team);
        // A late joiner would otherwise see the starting owners until something changed.
        sendGroundState(self);
    }
    p.x = x;
    p.y = y;
    p.z = z;
    p.positionTime = now;
    // The stored message and the broadcast use the same corrected payload, so a player who asks
    // later through AC_UPD_REQ sees what the others were sent.
    const std::string relayed = withLawfulSquadron(in);
    p.lastUpdate = net::message(Command::AC_UPD, relayed);
    broadcast(Command::AC_UPD, relayed, [self](const Player& q) { return q.flying && q.conn != self; });

    if (damage < p.damage) ledger_.clear(p.id); // repaired: a new account of who hurt it
    // Dead stays set while the damage remains at 100 or more, so repeated updates decide one
    // death. Reports of 40, 100, 100, 30, 100 give two: at the first 100 and, after the repair, at
    // the last.
    if (damage < 100) p.dead = false;
    // Stored after the comparison above, which needs the previous value, and before decideDeath.
    p.damage = damage;
    if (damage >= 100 && !p.dead) decideDeath(p);
}

void ArenaRoom::onGun(Player& p, const In& in) {
    if (!validGun(in)) {
        log()->debug("arena {}: {} from {} ({} bytes) does not fit its layout; dropped", arenaName(kind_),
                     in.name(), p.name, in.payload().size());
        return;
    }
    // A trigger message from a player who is not flying is ignored without a log line: without an
    // accepted update the others have no aircraft to show it on.
    if (!in.text(kGunTrigger) || !senderMatches(p, in) || !p.flying) return;
    const ConnId self = p.conn;
    broadcast(Command::AC_GUN, in.payload(), [self](const Player& q) { return q.flying && q.conn != self; });
}

void ArenaRoom::onFire(Player& p, const In& in) {
    if (!validFire(in)) {
        log()->debug("arena {}: {} from {} ({} bytes) does not fit its layout; dropped", arenaName(kind_),
                     in.name(), p.name, in.payload().size());
        return;
    }
    if (!in.text(kFireRotation) || !senderMatches(p, in) || !p.flying) return;
    const ConnId self = p.conn;
    // Passing on the received command lets one handler serve both kinds of gun.
    broadcast(in.command(), in.payload(), [self](const Player& q) { return q.flying && q.conn != self; });
}

// Builds the answer from the name stored at the handshake, so a sender cannot speak under another
// one. The text is blanked and cut before the channel is chosen, so all three channels follow the
// same rules.
void ArenaRoom::onChat(Player& p, const In& in) {
    const Command c = in.command();
    const net::Field textField = c == Command::PL_MSGA_REQ   ? kAllText
                                 : c == Command::PL_MSGT_REQ ? kTeamText
                                                             : kSquadText;
    auto said = chatText(in, textField);
    if (!said || !senderMatches(p, in)) return;
    std::string text = std::move(*said);
    // Line breaks and other control bytes would let a line pose as the server's own text.
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = ' ';
    if (text.size() > MAX_CHAT_BYTES) {
        // text[cut] exists because the text is longer than the limit. If a three-byte character
        // starts at byte 398, byte 400 is a continuation byte, cut steps back to 398 and the
        // character is dropped whole.
        std::size_t cut = MAX_CHAT_BYTES; // not inside a UTF-8 sequence
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    // Also catches an empty text and one made of control bytes alone, since those are blanks by
    // now.
    if (text.find_first_not_of(' ') == std::string::npos) return;

    if (c == Command::PL_MSGA_REQ) {
        broadcast(Command::PL_MSGA_RES, p.name + ";;" + text);
    } else if (c == Command::PL_MSGT_REQ) {
        // A flying player's team is the one it joined with; in the briefing, the one it names.
        const std::string team = p.flying ? p.team : std::string(in.textOr(kTeamName));
        if (team.empty()) return;
        const ConnId self = p.conn;
        // The sender gets his own line back even from the briefing; the others must be flying for
        // that team.
        broadcast(Command::PL_MSGT_RES, p.name + ";;" + team + ";;" + text,
                  [&](const Player& q) { return q.conn == self || (q.flying && q.team == team); });
    } else {
        // Squadron chat goes by the squadron the account server knows, not the one the client names.
        if (p.squadName.empty()) return;
        // Members in the briefing are reached as well, and the sender gets his own line since he
        // matches too.
        const std::string squad = p.squadName;
        broadcast(Command::PL_MSGS_RES, p.name + ";;" + squad + ";;" + text,
                  [&](const Player& q) { return q.squadName == squad; });
    }
}

void ArenaRoom::onResult(Player& p, const In& in) {
    if (!in.text(kResultGroundKills) || !senderMatches(p, in)) return;
    ArenaFlight flight;
    flight.account = p.account;
    flight.aircraft = p.aircraft;
    // v is copied into the flight only after a successful parse, so a broken number leaves that
    // field at its default and cannot pick up the value before it.
    int v = 0;
    if (parseLeadingInt(in.textOr(kResultMinutes), v)) flight.minutes = v;
    flight.airState = std::string(in.textOr(kResultAirState));
    flight.damageState = std::string(in.textOr(kResultDamageState));
    if (parseLeadingInt(in.textOr(kResultAirKills), v)) flight.reportedAirKills = v;
    if (parseLeadingInt(in.textOr(kResultGroundKills), v)) flight.reportedGroundKills = v;
    // Uses find because operator[] would create an entry for an account without kills. The
    // client's counts and the server's travel side by side, and the score board receives both.
    if (auto it = verifiedKills_.find(p.account); it != verifiedKills_.end()) {
        flight.verifiedAirKills = it->second.first;
        flight.verifiedGroundKills = it->second.second;
    }
    // A flight that ends killed before its last update said so still decides the kill.
    if (flight.damageState == "2" && !p.dead) p.damage = 100;
    scores_.recordFlight(flight, unixNow_());
    leave(p, true);
}

} // namespace server
