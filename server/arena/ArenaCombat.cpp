// Hits between aircraft, the kills the server decides from them, and the scores.
#include "server/arena/ArenaRoom.hpp"
#include "server/arena/RelayChecks.hpp"

#include "net/Grammar.hpp"
#include "net/Numbers.hpp"

#include "server/core/Metrics.hpp"
#include "server/core/ServerLog.hpp"

namespace server {

using net::Command;

namespace {

constexpr net::Field kToId = net::toServer(Command::AC_DMG, "to_id");
constexpr net::Field kToName = net::toServer(Command::AC_DMG, "to_name");
constexpr net::Field kFromId = net::toServer(Command::AC_DMG, "from_id");
constexpr net::Field kFromName = net::toServer(Command::AC_DMG, "from_name");
constexpr net::Field kPart = net::toServer(Command::AC_DMG, "part");
constexpr net::Field kAmount = net::toServer(Command::AC_DMG, "amount");

bool parseField(const net::Incoming& in, net::Field f, int& out) {
    return net::parseNumber(in.text(f), out);
}

} // namespace

// Checks a reported hit, enters it in the ledger and relays it. The victim's damage is not changed
// here: it follows from the victim's own updates, and when those reach 100, decideDeath asks the
// ledger who gets the kill.
void ArenaRoom::onAircraftDamage(Player& p, const In& in) {
    if (!relaysDamage(kind_)) {
        log()->debug("arena {}: guns do no damage here; {} from {} dropped", arenaName(kind_), in.name(),
                     p.name);
        return;
    }
    int toId = 0, fromId = 0, part = 0, amount = 0;
    if (!validDamage(in) || !parseField(in, kToId, toId) || !parseField(in, kFromId, fromId) ||
        !parseField(in, kPart, part) || !parseField(in, kAmount, amount)) {
        log()->debug("arena {}: {} from {} does not parse; dropped", arenaName(kind_), in.name(), p.name);
        return;
    }
    const std::string_view toName = in.textOr(kToName);
    // The sender's id, the attacker id and, apart from case, the attacker name must agree, or a
    // player could enter damage in the ledger under another name.
    if (!senderMatches(p, in) || fromId != p.id || !sameName(in.textOr(kFromName), p.name)) {
        log()->debug("arena {}: {} from {} names another attacker; dropped", arenaName(kind_), in.name(),
                     p.name);
        return;
    }
    // The victim is the id; a name, when the client sends one, must be the victim's.
    Player* victim = playerById(toId);
    // The null test on victim comes before the reads through it. Nobody can hit himself, and one
    // hit carries 1 to 100 damage on a part from 0 to 4.
    if (!p.flying || !victim || !victim->flying || victim->dead || victim == &p ||
        (!toName.empty() && !sameName(toName, victim->name)) || amount <= 0 || amount > 100 || part < 0 ||
        part > 4) {
        log()->debug("arena {}: {} from {} on {} not accepted", arenaName(kind_), in.name(), p.name,
                     loggable(toName));
        return;
    }
    const float dx = p.x - victim->x, dy = p.y - victim->y, dz = p.z - victim->z;
    // Compares squares, which saves the root; a hit at exactly maxHitDistance still counts.
    if (dx * dx + dy * dy + dz * dz > rules_.maxHitDistance * rules_.maxHitDistance) {
        log()->debug("arena {}: {} from {} on {}: out of gun range; dropped", arenaName(kind_), in.name(),
                     p.name, victim->name);
        Metrics::process().refused("hit_range");
        return;
    }
    const Millis now = now_();
    while (!p.recentDamage.empty() && now - p.recentDamage.front().first >= 1000) p.recentDamage.pop_front();
    int dealt = 0;
    for (const auto& [when, hurt] : p.recentDamage) dealt += hurt;
    // A refused hit is not added to recentDamage and uses up nothing. With a limit of 300 and 250
    // dealt in the last second, a hit of 60 is dropped, while one of 50 still passes.
    if (dealt + amount > rules_.maxDamagePerSecond) {
        log()->debug("arena {}: {} from {}: more than {} damage per second; dropped", arenaName(kind_),
                     in.name(), p.name, rules_.maxDamagePerSecond);
        Metrics::process().refused("hit_rate");
        return;
    }
    p.recentDamage.emplace_back(now, amount);
    // The name is stored with the id, so the kill can be announced even when the attacker has left
    // by then.
    ledger_.record(victim->id, p.id, p.name, amount);
    const ConnId self = p.conn;
    broadcast(Command::AC_DMG, in.payload(), [self](const Player& q) { return q.flying && q.conn != self; });
}

// Called from onUpdate and leave, which both test dead first; setting it at the start keeps one
// death from being scored twice.
void ArenaRoom::decideDeath(Player& victim) {
    victim.dead = true;
    const std::string month = monthOf(unixNow_());
    // The ledger must be read before it is cleared, and clearing it keeps these hits from counting
    // towards the next death.
    auto killer = ledger_.killer(victim.id);
    ledger_.clear(victim.id);
    if (killer) {
        // A killer who has disconnected still gets the score and the credit, but with an empty
        // team and without a KILL message.
        Player* k = playerById(killer->id);
        const std::string team = k ? k->team : std::string();
        scores_.kill(killer->id, killer->name, team, victim.account, victim.name, month);
        credit(killer->id, 1, 0);
        if (k) send(k->conn, Command::KILL, killer->name + ";;" + victim.name);
        broadcast(Command::INFO, killer->name + " shot down " + victim.name);
        log()->info("arena {}: {} shot down {} ({} damage)", arenaName(kind_), killer->name, victim.name,
                    killer->damage);
    } else {
        scores_.death(victim.account, victim.name, month);
        broadcast(Command::INFO, victim.name + " went down");
    }
    // Sent after both branches, so the lines already contain this kill or death.
    broadcast(Command::SCORE, net::join(scores_.scoreLines(), "\n"));
}

void ArenaRoom::onScoresRequest(Player& p, const In& in) {
    if (in.command() == Command::SCORES_REQ) {
        send(p.conn, Command::SCORES_RES,
             ScoreBoard::entriesText(scores_.monthly(monthOf(unixNow_()), rules_.monthlyEntries)));
    } else {
        send(p.conn, Command::CURR_SCORES_RES,
             ScoreBoard::entriesText(scores_.current(rules_.currentEntries)));
    }
}

void ArenaRoom::onTeamInfo(Player& p, const In&) {
    // Counts flying players only; anyone in the briefing, or flying under another team name,
    // appears in neither number.
    send(p.conn, Command::TEAM_INFO_RES,
         "OK;;" + std::to_string(flyingCount("ALPHA")) + ";;" + std::to_string(flyingCount("BRAVO")));
}

} // namespace server
