// Flight logs (the summary and reported flights, rewarded by the hangar's formula from what the server
// can verify) and race and challenge times.

#include "net/Grammar.hpp"
#include "server/account/AccountService.hpp"
#include "server/account/AircraftCatalog.hpp"
#include "server/account/HandlerSupport.hpp"
#include "server/account/Validation.hpp"
#include "server/core/ServerLog.hpp"

#include <algorithm>
#include <ctime>
#include <optional>

namespace server {

namespace {

using net::Command;

constexpr net::Field kLogScene = net::toServer(Command::PLAYER_MISSIONLOG_ADD_REQ, "scene");
constexpr net::Field kLogAircraft = net::toServer(Command::PLAYER_MISSIONLOG_ADD_REQ, "aircraft");
constexpr net::Field kLogDuration = net::toServer(Command::PLAYER_MISSIONLOG_ADD_REQ, "duration");
constexpr net::Field kLogAirState = net::toServer(Command::PLAYER_MISSIONLOG_ADD_REQ, "airState");
constexpr net::Field kLogDamageState = net::toServer(Command::PLAYER_MISSIONLOG_ADD_REQ, "damageState");
constexpr net::Field kLogAirKills = net::toServer(Command::PLAYER_MISSIONLOG_ADD_REQ, "airKillCount");
constexpr net::Field kLogGroundKills = net::toServer(Command::PLAYER_MISSIONLOG_ADD_REQ, "groundKillCount");
constexpr net::Field kRaceName = net::toServer(Command::PLAYER_RACE_SCORE_REQ, "race");
constexpr net::Field kRaceAircraft = net::toServer(Command::PLAYER_RACE_SCORE_REQ, "CurrentAircraft");
constexpr net::Field kAddRace = net::toServer(Command::PLAYER_RACE_SCORE_ADD_REQ, "race");
constexpr net::Field kAddAircraft = net::toServer(Command::PLAYER_RACE_SCORE_ADD_REQ, "aircraftName");
constexpr net::Field kAddMillis = net::toServer(Command::PLAYER_RACE_SCORE_ADD_REQ, "elapsedMillis");
constexpr net::Field kAddTimeText = net::toServer(Command::PLAYER_RACE_SCORE_ADD_REQ, "timeText");

std::string isoDate(UnixSeconds t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    std::string out = std::to_string(tm.tm_year + 1900);
    // tm_mon counts from 0, hence the 1 added. Two digits are written by hand: March gives 3,
    // which becomes '0' and '3'.
    for (int v : {tm.tm_mon + 1, tm.tm_mday}) {
        out += '-';
        out += static_cast<char>('0' + v / 10);
        out += static_cast<char>('0' + v % 10);
    }
    return out;
}

bool knownScene(const std::string& s) {
    return s == "TARGET_DRONES" || s == "Friendly" || s == "Furball" || s == "TeamFurball" || s == "Advanced";
}

// raceTimeRefusal() relies on there being just these two names: whatever is not RACE1 gets the
// challenge minimum there, so a third race would need its own minimum as well.
bool knownRace(const std::string& r) {
    return r == "RACE1" || r == "CHALLANGE1";
}

/// A time text of digits, ':' and '.', or one made from the milliseconds ("m:ss.cc").
std::string raceTimeText(const std::string& given, std::int64_t millis) {
    bool ok = !given.empty() && given.size() <= 16 && std::all_of(given.begin(), given.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ':' || c == '.';
    });
    if (ok) return given;
    // Hundredths are cut, not rounded: 83456 ms is 8345 hundredths, so 1 minute, 23 seconds and
    // 45, written 1:23.45. The padding turns 65040 ms into 1:05.04.
    std::int64_t cs = millis / 10;
    std::string sec = std::to_string((cs / 100) % 60), hund = std::to_string(cs % 100);
    return std::to_string(cs / 6000) + ":" + (sec.size() < 2 ? "0" : "") + sec + "." +
           (hund.size() < 2 ? "0" : "") + hund;
}

std::string raceLines(const std::vector<RaceEntry>& entries) {
    std::string out;
    for (const RaceEntry& e : entries) {
        if (!out.empty()) out += net::SEP_LINE;
        out += e.name;
        out += net::SEP_COLUMN;
        out += e.aircraft;
        out += net::SEP_COLUMN;
        out += e.timeText;
    }
    return out;
}

void onPlayerLog(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::PLAYER_LOG_RES);
    // Missions, minutes and kills come from this summary, score and rank from the account record.
    // The values are sent without names, so their order is what tells them apart.
    FlightSummary f = s.store().flightSummary(a->id);
    std::string out = std::string(net::STATUS_OK) + ";;" + isoDate(a->created) + ";;" +
                      std::to_string(f.missions) + ";;" + std::to_string(f.minutes) + ";;" +
                      std::to_string(a->score) + ";;" + std::to_string(a->rank) + ";;" +
                      std::to_string(f.airKills) + ";;" + std::to_string(f.groundKills);
    AccountService::reply(r.conn, Command::PLAYER_LOG_RES, out);
}

// Turns a client's report into a stored flight in three steps: check its words and numbers, cut
// the figures down to what can be verified, then store the flight and grant the credit. No path
// sends a reply, so the client is not told about a refusal.
void onMissionLog(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return;
    if (!r.in.exact()) {
        log()->debug("mission log: malformed report from id {}", a->id);
        return;
    }
    std::string scene = trimmed(r.in, kLogScene), aircraft = trimmed(r.in, kLogAircraft),
                air = trimmed(r.in, kLogAirState), dmg = trimmed(r.in, kLogDamageState);
    auto duration = parseInteger(trimmed(r.in, kLogDuration));
    auto airKills = parseInteger(trimmed(r.in, kLogAirKills));
    auto groundKills = parseInteger(trimmed(r.in, kLogGroundKills));
    // The null checks come first, since the comparisons after them dereference the numbers.
    // Negative values must stop here because the caps below take the smaller value and would let
    // them through.
    if (!knownScene(scene) || !duration || !airKills || !groundKills || *duration < 0 || *airKills < 0 ||
        *groundKills < 0 || (air != "ONGROUND" && air != "AIRBOURNE") ||
        (dmg != "KILLED" && dmg != "DAMAGED" && dmg != "NONE")) {
        log()->warn("mission log: refused a malformed report from '{}' (id {})", a->name, a->id);
        return;
    }
    const AccountConfig& c = s.config();
    UnixSeconds now = s.now();
    // A flight cannot be longer than the time since the previous report (or the account's creation).
    UnixSeconds since = s.store().lastMissionTime(a->id).value_or(a->created);
    // Whole minutes since the last report, plus 1 for the part minute: 150 seconds give 2 + 1 = 3.
    // The lower bound of 0 covers a clock that was set back: -120 seconds would give -1.
    std::int64_t possible = std::max<std::int64_t>(0, (now - since) / 60 + 1);
    // The smallest limit counts: 40 reported, 25 possible and a configured maximum of 120 credit
    // 25 minutes. The values stay 64 bits wide until then, so a huge report cannot wrap in the
    // cast.
    int minutes = static_cast<int>(std::min<std::int64_t>({*duration, possible, c.maxFlightMinutes}));
    int verifiedAir = 0, verifiedGround = 0;
    if (scene == "TARGET_DRONES") {
        // Practice does not consult the kill ledger, so claims are capped by time. At 2 kills per
        // minute and 3 minutes the cap is 6; a flight of 0 minutes is counted as 1. Ground kills
        // stay 0 in this scene.
        verifiedAir = static_cast<int>(std::min<std::int64_t>(
            *airKills, static_cast<std::int64_t>(c.practiceKillsPerMinute) * std::max(1, minutes)));
    } else {
        // takeKills() empties the record, so call it once per report. The smaller of claim and
        // record counts: 5 claimed against 3 recorded gives 3.
        VerifiedKills k = s.kills().takeKills(a->id, scene);
        verifiedAir = static_cast<int>(std::min<std::int64_t>(*airKills, k.air));
        verifiedGround = static_cast<int>(std::min<std::int64_t>(*groundKills, k.ground));
    }
    if (verifiedAir != *airKills || verifiedGround != *groundKills || minutes != *duration)
        log()->warn("mission log: '{}' (id {}) reported {} min {}/{} kills, credited {} min {}/{}", a->name,
                    a->id, *duration, *airKills, *groundKills, minutes, verifiedAir, verifiedGround);
    // The most the hangar's formula can pay for this flight (it assumes a landing and the higher
    // practice rate); the client adds its own figure, up to this.
    Reward reward = hangarReward(scene, air, dmg, true, verifiedAir, verifiedGround, false);
    int score = flightScore(verifiedAir, dmg);
    // The flight, engine wear, score and rank belong together: a false from any step fails the
    // transaction as a whole, and the credit below is then not granted.
    bool ok = s.store().transaction([&] {
        if (!s.store().addMissionLog(
                a->id, {now, scene, aircraft, minutes, air, dmg, score, verifiedAir, verifiedGround}))
            return false;
        // Taken by value, since the minutes are changed before the write. An aircraft the account
        // does not own matches nothing here, and the flight is still stored.
        for (OwnedAircraft ac : s.store().aircraft(a->id))
            if (ac.tag == aircraft) {
                ac.engineMinutes += minutes;
                if (!s.store().updateAircraft(a->id, ac)) return false;
            }
        // Rank is derived from the same total that is stored as the score, so the two agree.
        std::int64_t total = a->score + score;
        return s.store().setInventory(a->id, InventoryField::Score, total) &&
               s.store().setInventory(a->id, InventoryField::Rank, rankForScore(total, c.rankScores));
    });
    if (!ok) return;
    // Granted after the transaction, so that a flight that could not be stored earns nothing.
    s.economy().grantFlightCredit(a->id, reward.funds(), reward.fuel(), now);
    log()->info("mission log: '{}' (id {}) {} {} min, credit {} funds {} fuel", a->name, a->id, scene,
                minutes, reward.funds(), reward.fuel());
}

void onRaceScores(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::PLAYER_RACE_SCORE_RES);
    std::string race = trimmed(r.in, kRaceName), aircraft = trimmed(r.in, kRaceAircraft);
    if (!r.in.exact() || !knownRace(race))
        return AccountService::reply(r.conn, Command::PLAYER_RACE_SCORE_RES, failed("Unknown race."));
    // A player without a stored time gets "-" in this place of the reply.
    auto best = s.store().bestRace(a->id, race, aircraft);
    std::string out =
        std::string(net::STATUS_OK) + ";;" + race + ";;" + (best ? best->timeText : std::string("-")) + ";;" +
        raceLines(s.store().topRace(race, aircraft, 10)) + ";;" + raceLines(s.store().topRace(race, "", 10));
    AccountService::reply(r.conn, Command::PLAYER_RACE_SCORE_RES, out);
}

/// Why a reported race or challenge time cannot be true, or nothing when it can: the race is known,
/// the aircraft the account's own, the time above the course's plausible minimum, and the account
/// flew that aircraft in the friendly arena for at least that long (the arena servers know).
std::optional<std::string> raceTimeRefusal(AccountService& s, const Account& a, const std::string& race,
                                           const std::string& aircraft, std::optional<std::int64_t> millis) {
    if (!knownRace(race)) return "Unknown race.";
    bool owned = false;
    for (const OwnedAircraft& o : s.store().aircraft(a.id)) owned = owned || o.tag == aircraft;
    if (!owned) return "Aircraft not owned.";
    const AccountConfig& c = s.config();
    const std::int64_t minimum =
        1000LL * (race == "RACE1" ? c.race1MinimumSeconds : c.challenge1MinimumSeconds);
    // Also the null check for the comparisons that follow. The upper limit is 3 hours, 10800000
    // ms.
    if (!millis || *millis <= 0 || *millis > 3 * 3600 * 1000) return "Time not readable.";
    if (*millis < minimum) return "Time below the course minimum.";
    // The client's stopwatch starts after its arena flight did; a few seconds cover the connection.
    constexpr std::int64_t kClockSlackMillis = 5000;
    // The grace lets a report arrive shortly after the flight ended; the config gives it in
    // seconds, flownMillis() takes milliseconds.
    const std::int64_t flown =
        s.kills().flownMillis(a.id, "Friendly", aircraft, 1000LL * c.raceReportGraceSeconds);
    // With 90000 ms flown, a time of 94000 passes and 96000 is refused. The test for 0 stands
    // alone because the slack would otherwise let times up to 5 seconds through without a flight.
    if (flown <= 0 || flown + kClockSlackMillis < *millis)
        return "No friendly arena flight of that length in that aircraft.";
    return std::nullopt;
}

void onRaceScoreAdd(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::PLAYER_RACE_SCORE_ADD_RES);
    if (!r.in.exact())
        return AccountService::reply(r.conn, Command::PLAYER_RACE_SCORE_ADD_RES, failed("Malformed time."));
    std::string race = trimmed(r.in, kAddRace), aircraft = trimmed(r.in, kAddAircraft);
    auto millis = parseInteger(trimmed(r.in, kAddMillis));
    if (auto why = raceTimeRefusal(s, *a, race, aircraft, millis)) {
        log()->warn("race: refused a {} time from '{}' (id {}): {}", race, a->name, a->id, *why);
        return AccountService::reply(r.conn, Command::PLAYER_RACE_SCORE_ADD_RES, failed(*why));
    }
    // Made after the refusal check, which has proved that `millis` holds a value. The same text is
    // stored and sent back.
    const std::string timeText = raceTimeText(trimmed(r.in, kAddTimeText), *millis);
    if (!s.store().addRaceScore(a->id, race, aircraft, *millis, timeText, s.now()))
        return AccountService::reply(r.conn, Command::PLAYER_RACE_SCORE_ADD_RES, failed("Not stored."));
    AccountService::reply(r.conn, Command::PLAYER_RACE_SCORE_ADD_RES,
                          std::string(net::STATUS_OK) + ";;" + race + ";;" + timeText);
}

} // namespace

void registerLogHandlers(AccountService& s, AccountDispatcher& d) {
    // The handlers hold the service by reference, so it must stay alive as long as the dispatcher
    // can call them.
    d.on(Command::PLAYER_LOG_REQ, [&s](AccountRequest& r) { onPlayerLog(s, r); });
    d.on(Command::PLAYER_MISSIONLOG_ADD_REQ, [&s](AccountRequest& r) { onMissionLog(s, r); });
    d.on(Command::PLAYER_RACE_SCORE_REQ, [&s](AccountRequest& r) { onRaceScores(s, r); });
    d.on(Command::PLAYER_RACE_SCORE_ADD_REQ, [&s](AccountRequest& r) { onRaceScoreAdd(s, r); });
}

} // namespace server
