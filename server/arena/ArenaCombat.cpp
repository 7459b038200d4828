// Hits between aircraft, the kills the server decides from them, and the scores.
#include "server/arena/ArenaRoom.hpp"
#include "server/arena/RelayChecks.hpp"

#include "net/Grammar.hpp"

#include <charconv>

#include "server/core/ServerLog.hpp"

namespace server {

using net::Command;

namespace {

bool parseInt(std::string_view s, int& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

} // namespace

void ArenaRoom::onAircraftDamage(Player& p, std::string_view payload, const Fields& f) {
    if (!relaysDamage(kind_)) {
        log()->debug("arena {}: guns do no damage here; AC_DMG from {} dropped", arenaName(kind_), p.name);
        return;
    }
    // PlayerId, to_id, to_name, from_id, from_name, from_team, from_squadron, part, amount
    int toId = 0, fromId = 0, part = 0, amount = 0;
    if (!validDamage(payload, f) || !parseInt(f[1], toId) || !parseInt(f[3], fromId) ||
        !parseInt(f[7], part) || !parseInt(f[8], amount)) {
        log()->debug("arena {}: AC_DMG from {} does not parse; dropped", arenaName(kind_), p.name);
        return;
    }
    if (!senderMatches(p, f, 0, "AC_DMG") || fromId != p.id || f[4] != p.name) {
        log()->debug("arena {}: AC_DMG from {} names another attacker; dropped", arenaName(kind_), p.name);
        return;
    }
    Player* victim = playerById(toId);
    if (!p.flying || !victim || !victim->flying || victim->dead || victim == &p || f[2] != victim->name ||
        amount <= 0 || amount > 100 || part < 0 || part > 4) {
        log()->debug("arena {}: AC_DMG from {} on {} not accepted", arenaName(kind_), p.name, loggable(f[2]));
        return;
    }
    ledger_.record(victim->id, p.id, p.name, amount);
    const ConnId self = p.conn;
    broadcast(Command::AC_DMG, payload, [self](const Player& q) { return q.flying && q.conn != self; });
}

void ArenaRoom::decideDeath(Player& victim) {
    victim.dead = true;
    const std::string month = monthOf(unixNow_());
    auto killer = ledger_.killer(victim.id);
    ledger_.clear(victim.id);
    if (killer) {
        Player* k = playerById(killer->id);
        const std::string team = k ? k->team : std::string();
        scores_.kill(killer->id, killer->name, team, victim.account, victim.name, month);
        ++verifiedKills_[killer->id].first;
        if (k) send(k->conn, Command::KILL, killer->name + ";;" + victim.name);
        broadcast(Command::INFO, killer->name + " shot down " + victim.name);
        log()->info("arena {}: {} shot down {} ({} damage)", arenaName(kind_), killer->name, victim.name,
                    killer->damage);
    } else {
        scores_.death(victim.account, victim.name, month);
        broadcast(Command::INFO, victim.name + " went down");
    }
    broadcast(Command::SCORE, net::join(scores_.scoreLines(), "\n"));
}

void ArenaRoom::onScoresRequest(Player& p, Command c) {
    if (c == Command::SCORES_REQ) {
        send(p.conn, Command::SCORES_RES,
             ScoreBoard::entriesText(scores_.monthly(monthOf(unixNow_()), rules_.monthlyEntries)));
    } else {
        send(p.conn, Command::CURR_SCORES_RES,
             ScoreBoard::entriesText(scores_.current(rules_.currentEntries)));
    }
}

void ArenaRoom::onTeamInfo(Player& p) {
    send(p.conn, Command::TEAM_INFO_RES,
         "OK;;" + std::to_string(flyingCount("ALPHA")) + ";;" + std::to_string(flyingCount("BRAVO")));
}

} // namespace server
