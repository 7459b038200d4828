/*
 * Turns received arena messages into changes to the map controller's records. Each apply function
 * reads its fields through the constants below and checks them before it writes, so a rejected
 * message, or a rejected line of an owners list, changes nothing. Player records are written
 * straight into playerDataMap, while airfields, balloons and guns go through the controller's
 * setters, whose false result marks an unknown name. The functions keep no state between calls,
 * and the caller supplies the clock time stamped on player records.
 */
#include "maps/VkArenaMapFeed.hpp"

#include "engine/core/Log.hpp"
#include "maps/VkAdvancedMapController.hpp"
#include "net/Grammar.hpp"
#include "net/Message.hpp"
#include "session/VkNumberText.hpp"

#include <cmath>

namespace vkarenafeed {

namespace {
using net::Command;

constexpr net::Field kId = net::toClient(Command::AC_UPD, "senderId");
constexpr net::Field kName = net::toClient(Command::AC_UPD, "name");
constexpr net::Field kTeam = net::toClient(Command::AC_UPD, "team");
constexpr net::Field kSquadTag = net::toClient(Command::AC_UPD, "squadTag");
constexpr net::Field kSquadName = net::toClient(Command::AC_UPD, "squadName");
constexpr net::Field kPosition[] = {net::toClient(Command::AC_UPD, "px"),
                                    net::toClient(Command::AC_UPD, "py"),
                                    net::toClient(Command::AC_UPD, "pz")};
// The order is w, x, y, z, and applyPlayerUpdate relies on it by index; reordering the entries
// would mix up the components without an error.
constexpr net::Field kRotation[] = {
    net::toClient(Command::AC_UPD, "rw"), net::toClient(Command::AC_UPD, "rx"),
    net::toClient(Command::AC_UPD, "ry"), net::toClient(Command::AC_UPD, "rz")};
constexpr net::Field kOwnerStatus = net::toClient(Command::AF_UPD_RES, "status");
constexpr net::Field kOwnerLines = net::toClient(Command::AF_UPD_RES, "lines");
constexpr net::Field kBalloonTeam = net::toClient(Command::OBB_DMG_RPT, "team");
constexpr net::Field kBalloonName = net::toClient(Command::OBB_DMG_RPT, "airfield.balloon");
constexpr net::Field kBalloonDamage = net::toClient(Command::OBB_DMG_RPT, "totalDamage");
constexpr net::Field kGunName = net::toClient(Command::AAA_DMG_RPT, "gunName");
constexpr net::Field kGunDamage = net::toClient(Command::AAA_DMG_RPT, "totalDamage");
constexpr net::Field kGunRepaired = net::toClient(Command::AAA_DMG_RPT, "repaired");

// Leaves `out` untouched on failure. The finite test has to stay beside the range test, because a
// NaN compares false with the limit and would pass it. The coordinate limit applies to rotation
// components too.
bool readFloat(const net::Incoming& in, net::Field f, float& out) {
    const auto t = in.text(f);
    const auto v = t ? vknum::parseDecimal(*t) : std::nullopt;
    if (!v || !std::isfinite(*v) || std::fabs(*v) > MAX_COORDINATE) return false;
    out = *v;
    return true;
}

// Only logs; the caller still has to return or skip the line itself.
void dropped(const net::Incoming& in, const std::string& why) {
    engine::debugLog(engine::LogLevel::Debug, "arena map: " + std::string(in.name()) + " dropped: " + why);
}
} // namespace

bool applyPlayerUpdate(VkAdvancedMapController& map, const net::Incoming& in, bool takeTeam,
                       std::int64_t nowMillis) {
    const auto id = in.integer(kId);
    const auto name = in.text(kName);
    // The range is tested on the wide integer, so the later cast to the int map key can't change
    // the id. A name is required in each update, although it is stored only when the record is
    // created.
    if (!id || !name || *id < 0 || *id > 2147483647) {
        dropped(in, in.problem().empty() ? "no player id" : in.problem());
        return false;
    }
    engine::Vec3 p;
    engine::Quat q;
    if (!readFloat(in, kPosition[0], p.x) || !readFloat(in, kPosition[1], p.y) ||
        !readFloat(in, kPosition[2], p.z) || !readFloat(in, kRotation[0], q.w) ||
        !readFloat(in, kRotation[1], q.x) || !readFloat(in, kRotation[2], q.y) ||
        !readFloat(in, kRotation[3], q.z)) {
        dropped(in, "position or rotation is not a number");
        return false;
    }
    // Scales the rotation to unit length: (2, 0, 0, 0) has length 2 and becomes (1, 0, 0, 0). A
    // length near zero gives the identity rotation instead of a division by zero.
    const float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    q = len > 1e-6f ? engine::Quat(q.w / len, q.x / len, q.y / len, q.z / len) : engine::Quat(1, 0, 0, 0);
    const int key = static_cast<int>(*id);
    auto it = map.playerDataMap.find(key);
    if (it == map.playerDataMap.end()) {
        // The cap applies only to new ids, so with 200 records held, the players already known
        // keep updating.
        if (map.playerDataMap.size() >= MAX_PLAYERS) {
            dropped(in, "the map already shows " + std::to_string(MAX_PLAYERS) + " players");
            return false;
        }
        vkarenamap::PlayerData pd;
        pd.id = key;
        pd.vkName = std::string(*name);
        if (takeTeam) pd.vkTeam = std::string(in.textOr(kTeam));
        pd.vkSquadronTag = std::string(in.textOr(kSquadTag));
        pd.vkSquadronName = std::string(in.textOr(kSquadName));
        it = map.playerDataMap.emplace(key, std::move(pd)).first;
    }
    // Runs for new and known players alike; name, team and squadron of a known player are left as
    // first stored.
    it->second.position = p;
    it->second.rotation = q;
    it->second.lastUpdateTime = nowMillis;
    return true;
}

std::vector<std::pair<std::string, std::string>> applyAirfieldOwners(VkAdvancedMapController& map,
                                                                     const net::Incoming& in) {
    std::vector<std::pair<std::string, std::string>> applied;
    if (in.textOr(kOwnerStatus) != "OK") return applied;
    std::size_t looked = 0;
    for (std::string_view line : net::splitView(in.textOr(kOwnerLines), net::SEP_LINE)) {
        if (line.empty()) continue;
        // Malformed and unknown lines count towards the limit, empty ones don't. Reaching the 65th
        // non-empty line ends the loop, but owners already set stay set and are returned.
        if (++looked > MAX_AIRFIELD_LINES) {
            dropped(in, "more than " + std::to_string(MAX_AIRFIELD_LINES) + " lines; the rest ignored");
            break;
        }
        const auto parts = net::splitView(line, net::SEP_RECORD);
        // "AF03||BRAVO" passes as two parts; a line with an empty team or a third part is skipped
        // and the next one is still tried.
        if (parts.size() != 2 || parts[1].empty()) {
            dropped(in, "a line is not airfield||team");
            continue;
        }
        const std::string name(parts[0]), team(parts[1]);
        if (!map.setAirfieldTeam(name, team)) {
            dropped(in, "no airfield " + name.substr(0, 16));
            continue;
        }
        applied.emplace_back(name, team);
    }
    return applied;
}

bool applyBalloonReport(VkAdvancedMapController& map, const net::Incoming& in, bool takeTeam) {
    const auto name = in.text(kBalloonName);
    const auto damage = in.integer(kBalloonDamage);
    if (!name || !damage || *damage < 0 || *damage > 100) {
        dropped(in, "no balloon name or damage");
        return false;
    }
    const std::string team(in.textOr(kBalloonTeam));
    // A null team tells the setter that none was given, so only the damage is reported.
    if (!map.setBalloonState(std::string(*name), static_cast<int>(*damage), takeTeam ? &team : nullptr)) {
        dropped(in, "no airfield for " + std::string(name->substr(0, 24)));
        return false;
    }
    if (*damage > 0)
        engine::debugLog("Setting damage to " + std::string(*name) + " " + std::to_string(*damage));
    return true;
}

bool applyAaaReport(VkAdvancedMapController& map, const net::Incoming& in) {
    const auto name = in.text(kGunName);
    const auto damage = in.integer(kGunDamage);
    if (!name || !damage || *damage < 0 || *damage > 100) {
        dropped(in, "no gun name or damage");
        return false;
    }
    // A missing flag counts as not repaired. With the flag set, a report of 100 is stored as 0,
    // but the damage field must still be present and within 0 to 100 or the report is dropped
    // above.
    const bool repaired = in.integer(kGunRepaired).value_or(0) != 0;
    if (!map.setAaaState(std::string(*name), repaired ? 0 : static_cast<int>(*damage))) {
        dropped(in, "no gun " + std::string(name->substr(0, 24)));
        return false;
    }
    return true;
}

} // namespace vkarenafeed
