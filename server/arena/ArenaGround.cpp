// The advanced arena's ground war (damage to guns and balloons, repairs, airfield take-overs) and the
// briefing refreshes that show it.
#include "server/arena/ArenaRoom.hpp"

#include "net/Grammar.hpp"
#include "net/Numbers.hpp"

#include "server/core/ServerLog.hpp"

namespace server {

using net::Command;

namespace {

// Aaa is the fallback, which is enough because registerHandlers binds onGroundDamage to just these
// three commands.
GroundKind kindOf(Command c) {
    if (c == Command::ARTY_DMG) return GroundKind::Arty;
    if (c == Command::OBB_DMG) return GroundKind::Balloon;
    return GroundKind::Aaa;
}

Command reportCommand(GroundKind k) {
    switch (k) {
    case GroundKind::Arty:
        return Command::ARTY_DMG_RPT;
    case GroundKind::Balloon:
        return Command::OBB_DMG_RPT;
    case GroundKind::Aaa:
        break;
    }
    return Command::AAA_DMG_RPT;
}

/// AAA_DMG, ARTY_DMG and OBB_DMG share one layout.
constexpr net::Field kObject = net::toServer(Command::AAA_DMG, "to_name");
constexpr net::Field kFromId = net::toServer(Command::AAA_DMG, "from_id");
constexpr net::Field kAmount = net::toServer(Command::AAA_DMG, "amount");
// onGroundDamage reads all three messages through the AAA_DMG fields. If the amount moved in one
// layout, the build would stop here instead of a wrong field being read.
static_assert(net::toServer(Command::ARTY_DMG, "amount").index == kAmount.index &&
              net::toServer(Command::OBB_DMG, "amount").index == kAmount.index);
constexpr net::Field kAirfield = net::toServer(Command::PL_LANDED_REQ, "airfield");

} // namespace

// Without a recipient the report goes to all authenticated players, in the briefing as well as in
// the air.
void ArenaRoom::sendGroundReport(const GroundReport& r, std::optional<ConnId> to) {
    const std::string payload =
        r.team + ";;" + r.name + ";;" + std::to_string(r.damage) + ";;" + (r.repaired ? "1" : "0");
    if (to)
        send(*to, reportCommand(r.kind), payload);
    else
        broadcast(reportCommand(r.kind), payload);
}

// Unlike aircraft damage, the hit itself is not relayed: the server adds it to its own state in
// ground_ and broadcasts the resulting total, so clients show the same damage.
void ArenaRoom::onGroundDamage(Player& p, const In& in) {
    const Command c = in.command();
    if (!hasGroundWar(kind_)) {
        log()->debug("arena {}: ground objects keep no damage here; {} dropped", arenaName(kind_),
                     net::name(c));
        return;
    }
    const auto fromId = net::parseNumber<int>(in.text(kFromId));
    const auto amount = net::parseNumber<int>(in.text(kAmount));
    if (!fromId || !amount) {
        log()->debug("arena {}: {} from {} does not parse; dropped", arenaName(kind_), net::name(c), p.name);
        return;
    }
    if (!senderMatches(p, in) || *fromId != p.id || !p.flying || *amount <= 0 || *amount > 100) {
        log()->debug("arena {}: {} from {} not accepted", arenaName(kind_), net::name(c), p.name);
        return;
    }
    const std::string name(in.textOr(kObject));
    // The airfield is the part of the object name before the first dot: "Base.Gun2" looks up
    // "Base". Without a dot, find gives npos and the whole name is looked up.
    auto airfield = GroundWar::airfieldIndex(std::string_view(name).substr(0, name.find('.')));
    // Objects on an airfield of the player's own team take no damage from him.
    if (!airfield || ground_.owner(*airfield) == p.team) {
        log()->debug("arena {}: {} on {} by {} not accepted", arenaName(kind_), net::name(c), loggable(name),
                     p.name);
        return;
    }
    // Starts false, so the ground kill below is credited only when damage() reports the
    // destruction through this pointer.
    bool destroyed = false;
    auto report = ground_.damage(kindOf(c), name, *amount, now_(), &destroyed);
    if (!report) {
        log()->debug("arena {}: {} names an unknown object {}; dropped", arenaName(kind_), net::name(c),
                     loggable(name));
        return;
    }
    sendGroundReport(*report, std::nullopt);
    if (destroyed) {
        credit(p.account, 0, 1);
        send(p.conn, Command::KILL_GRND, p.name + ";;" + name);
        broadcast(Command::INFO, p.name + " destroyed " + name);
    }
}

// The checks run from general to particular, and the first that fails decides the reason the
// client is sent. A message with a foreign player id gets no answer at all.
void ArenaRoom::onLanded(Player& p, const In& in) {
    if (!senderMatches(p, in)) return;
    // Returns void, so "return refuse(...)" answers and leaves the handler in one statement.
    auto refuse = [&](const std::string& why) { send(p.conn, Command::PL_LANDED_RES, "NOK;;" + why); };
    if (!hasGroundWar(kind_)) return refuse("Airfields cannot be taken in this arena.");
    const auto named = in.text(kAirfield);
    // A missing field and an unknown name both end as nullopt and get the same answer.
    auto airfield = named ? GroundWar::airfieldIndex(*named) : std::nullopt;
    if (!airfield) return refuse("Unknown airfield.");
    const std::string af = GroundWar::airfieldName(*airfield);
    if (!p.flying || p.dead) return refuse("You must be flying to take over " + af + ".");
    // The test for an empty team keeps a player without one from becoming the owner of an
    // airfield.
    if (p.team.empty() || ground_.owner(*airfield) == p.team)
        return refuse(af + " already belongs to your team.");
    if (!ground_.nearAirfield(*airfield, p.x, p.z)) return refuse("You have not landed at " + af + ".");
    // One gun gives "1 working AAA gun", two give "2 working AAA guns"; at zero the take-over goes
    // ahead.
    if (int guns = ground_.workingAaa(*airfield); guns > 0)
        return refuse(af + " still has " + std::to_string(guns) + " working AAA gun" +
                      (guns == 1 ? "" : "s") + ". Destroy them all before you land.");

    // The owner must change before ownerLines() is read below, or clients would be sent the old
    // list. The object reports are held back until the new owners have gone out.
    auto reports = ground_.takeOver(*airfield, p.team);
    credit(p.account, 0, 1);
    send(p.conn, Command::PL_LANDED_RES, "OK;;" + af);
    broadcast(Command::AF_UPD_RES, "OK;;" + ground_.ownerLines());
    // PL_LANDED_RES "OK" is the ground kill the client counts; a KILL_GRND besides would count twice.
    broadcast(Command::INFO, p.name + " took over " + af + " for " + p.team);
    for (const GroundReport& r : reports) sendGroundReport(r, std::nullopt);
    log()->info("arena {}: {} took over {} for {}", arenaName(kind_), p.name, af, p.team);
}

// Brings one connection up to date when its flight starts. Undamaged objects are left out to keep
// the burst short; the briefing requests send the reports unfiltered.
void ArenaRoom::sendGroundState(ConnId to) {
    if (!hasGroundWar(kind_)) return;
    send(to, Command::AF_UPD_RES, "OK;;" + ground_.ownerLines());
    for (GroundKind k : {GroundKind::Aaa, GroundKind::Arty, GroundKind::Balloon})
        for (const GroundReport& r : ground_.reports(k))
            if (r.damage > 0) sendGroundReport(r, to);
}

void ArenaRoom::onBriefingRequest(Player& p, const In& in) {
    switch (in.command()) {
    case Command::AC_UPD_REQ: {
        std::vector<std::string> updates;
        // The updates are copied first because sending may close a connection and change players_
        // during the loop. Players who are not flying, and the asker, are skipped.
        for (const auto& [conn, q] : players_)
            if (q.flying && conn != p.conn && !q.lastUpdate.empty()) updates.push_back(q.lastUpdate);
        // lastUpdate is already a complete message with its command, so it goes straight to the
        // link; send() would wrap it a second time.
        for (const std::string& u : updates) link_.send(p.conn, SharedFrame::of(u));
        return;
    }
    case Command::AF_UPD_REQ: {
        if (kind_ == ArenaKind::Friendly) {
            // Every airfield of the flight school is friendly.
            std::string lines;
            for (int a = 0; a < GroundWar::AIRFIELDS; ++a)
                lines += (a ? "\n" : "") + GroundWar::airfieldName(a) + "||ALPHA";
            send(p.conn, Command::AF_UPD_RES, "OK;;" + lines);
        } else {
            // The two furball arenas answer from ground_ too, though onLanded refuses every
            // take-over there.
            send(p.conn, Command::AF_UPD_RES, "OK;;" + ground_.ownerLines());
        }
        return;
    }
    case Command::OBB_UPD_REQ:
        for (const GroundReport& r : ground_.reports(GroundKind::Balloon)) sendGroundReport(r, p.conn);
        return;
    case Command::ARTY_UPD_REQ:
        for (const GroundReport& r : ground_.reports(GroundKind::Arty)) sendGroundReport(r, p.conn);
        return;
    default:
        return;
    }
}

} // namespace server
