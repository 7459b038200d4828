// What players send each other through the arena: flight states, triggers, ground-gun bursts, chat,
// and the end of a flight.
#include "server/arena/ArenaRoom.hpp"
#include "server/arena/RelayChecks.hpp"

#include "net/Grammar.hpp"

#include <charconv>

#include "server/core/ServerLog.hpp"

namespace server {

using net::Command;

namespace {

constexpr std::size_t MAX_CHAT_BYTES = 400;

bool parseFloat(std::string_view s, float& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

/// The first "|"-entry of a field as an integer.
bool parseLeadingInt(std::string_view s, int& out) {
    s = s.substr(0, s.find('|'));
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

/// Fields from `first` on, joined again: chat text may itself contain ";;". The sender's closing
/// separator leaves an empty last field, which is not part of the text.
std::string tailText(const std::vector<std::string>& f, std::size_t first) {
    std::size_t end = f.size();
    if (end > first && f[end - 1].empty()) --end;
    std::string text;
    for (std::size_t i = first; i < end; ++i) {
        if (i > first) text += ";;";
        text += f[i];
    }
    return text;
}

} // namespace

void ArenaRoom::onUpdate(Player& p, std::string_view payload, const Fields& f) {
    if (!validUpdate(payload, f)) {
        log()->debug("arena {}: AC_UPD from {} ({} bytes) does not fit its layout; dropped", arenaName(kind_),
                     p.name, payload.size());
        return;
    }
    if (!senderMatches(p, f, 0, "AC_UPD")) return;
    const auto identity = net::split(f[1], "|");
    if (identity.size() < 3 || identity[0] != p.name) {
        log()->debug("arena {}: AC_UPD from {} carries another identity; dropped", arenaName(kind_), p.name);
        return;
    }
    const auto pos = net::split(f[2], "|");
    float x, y, z;
    int damage = 0;
    if (pos.size() != 3 || !parseFloat(pos[0], x) || !parseFloat(pos[1], y) || !parseFloat(pos[2], z) ||
        !parseLeadingInt(f[8], damage)) {
        log()->debug("arena {}: AC_UPD from {} does not parse; dropped", arenaName(kind_), p.name);
        return;
    }
    const Millis now = now_();
    while (!p.recentUpdates.empty() && now - p.recentUpdates.front() >= 1000) p.recentUpdates.pop_front();
    if (static_cast<int>(p.recentUpdates.size()) >= rules_.maxUpdatesPerSecond) {
        log()->debug("arena {}: AC_UPD from {} above {} per second; dropped", arenaName(kind_), p.name,
                     rules_.maxUpdatesPerSecond);
        return;
    }
    p.recentUpdates.push_back(now);

    const ConnId self = p.conn;
    if (!p.flying) {
        p.flying = true;
        p.dead = false;
        p.damage = 0;
        p.aircraft = identity[1];
        p.team = identity[2];
        p.flightStart = now;
        ledger_.clear(p.id);
        broadcast(Command::PL_JOIN, std::to_string(p.id) + ";;" + p.name + ";;" + p.aircraft + ";;" + p.team,
                  [self](const Player& q) { return q.conn != self; });
        log()->info("arena {}: {} joined in {} ({})", arenaName(kind_), p.name, p.aircraft, p.team);
    }
    p.x = x;
    p.y = y;
    p.z = z;
    p.lastUpdate = net::makeMessage(net::cmd::AC_UPD, payload);
    broadcast(Command::AC_UPD, payload, [self](const Player& q) { return q.flying && q.conn != self; });

    if (damage < p.damage) ledger_.clear(p.id); // repaired: a new account of who hurt it
    if (damage < 100) p.dead = false;
    p.damage = damage;
    if (damage >= 100 && !p.dead) decideDeath(p);
}

void ArenaRoom::onGun(Player& p, std::string_view payload, const Fields& f) {
    if (!validGun(payload, f)) {
        log()->debug("arena {}: AC_GUN from {} ({} bytes) does not fit its layout; dropped", arenaName(kind_),
                     p.name, payload.size());
        return;
    }
    if (!senderMatches(p, f, 0, "AC_GUN") || !p.flying) return;
    const ConnId self = p.conn;
    broadcast(Command::AC_GUN, payload, [self](const Player& q) { return q.flying && q.conn != self; });
}

void ArenaRoom::onFire(Player& p, Command c, std::string_view payload, const Fields& f) {
    if (!validFire(payload, f, c == Command::ARTY_FIRE)) {
        log()->debug("arena {}: {} from {} ({} bytes) does not fit its layout; dropped", arenaName(kind_),
                     net::name(c), p.name, payload.size());
        return;
    }
    if (!senderMatches(p, f, 0, net::name(c)) || !p.flying) return;
    const ConnId self = p.conn;
    broadcast(c, payload, [self](const Player& q) { return q.flying && q.conn != self; });
}

void ArenaRoom::onChat(Player& p, Command c, const Fields& f) {
    const std::size_t textField = c == Command::PL_MSGA_REQ ? 2 : 3;
    if (f.size() <= textField || !senderMatches(p, f, 0, net::name(c))) return;
    std::string text = tailText(f, textField);
    // Line breaks and other control bytes would let a line pose as the server's own text.
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = ' ';
    if (text.size() > MAX_CHAT_BYTES) {
        std::size_t cut = MAX_CHAT_BYTES; // not inside a UTF-8 sequence
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    if (text.find_first_not_of(' ') == std::string::npos) return;

    if (c == Command::PL_MSGA_REQ) {
        broadcast(Command::PL_MSGA_RES, p.name + ";;" + text);
    } else if (c == Command::PL_MSGT_REQ) {
        // A flying player's team is the one it joined with; in the briefing, the one it names.
        const std::string team = p.flying ? p.team : f[2];
        if (team.empty()) return;
        const ConnId self = p.conn;
        broadcast(Command::PL_MSGT_RES, p.name + ";;" + team + ";;" + text,
                  [&](const Player& q) { return q.conn == self || (q.flying && q.team == team); });
    } else {
        // Squadron chat goes by the squadron the account server knows, not the one the client names.
        if (p.squadName.empty()) return;
        const std::string squad = p.squadName;
        broadcast(Command::PL_MSGS_RES, p.name + ";;" + squad + ";;" + text,
                  [&](const Player& q) { return q.squadName == squad; });
    }
}

void ArenaRoom::onResult(Player& p, const Fields& f) {
    if (f.size() < 7 || !senderMatches(p, f, 0, "AC_RES")) return;
    ArenaFlight flight;
    flight.account = p.account;
    flight.aircraft = p.aircraft;
    int v = 0;
    if (parseLeadingInt(f[2], v)) flight.minutes = v;
    flight.airState = f[3];
    flight.damageState = f[4];
    if (parseLeadingInt(f[5], v)) flight.reportedAirKills = v;
    if (parseLeadingInt(f[6], v)) flight.reportedGroundKills = v;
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
