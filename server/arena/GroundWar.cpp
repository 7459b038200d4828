/*
 * Holds the state of the ground war: an owner for each airfield and one flat list of ground
 * objects, each tied to its airfield by index. Hits raise an object's damage until it is destroyed
 * at 100; a timed repair or a change of owner brings it back to 0. Changes are handed back as
 * reports for the caller to send, and time comes in as an argument, so nothing here reads a clock
 * or touches the network.
 */
#include "server/arena/GroundWar.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace server {

namespace {

struct AirfieldSeed {
    const char* team;
    float x, z;
};

// Owners at the start of a run and the airfields' centres on the world map.
constexpr std::array<AirfieldSeed, GroundWar::AIRFIELDS> kAirfields{{
    {"BRAVO", 520.7f, 282.7f},
    {"BRAVO", 693.1f, 1049.5535f},
    {"ALPHA", -561.79626f, 1463.0829f},
    {"ALPHA", -1079.8442f, 76.534485f},
    {"ALPHA", -1389.1375f, -847.65924f},
    {"ALPHA", -502.25943f, -904.3249f},
    {"ALPHA", -484.5f, -1583.4f},
    {"BRAVO", 400.51874f, -1096.5349f},
    {"BRAVO", 1468.3297f, -156.75389f},
    {"BRAVO", 1421.5066f, 731.2991f},
}};

} // namespace

// Every airfield gets the full set of configured names, each prefixed with its own, such as
// "AF01." for the first, which keeps object names distinct between airfields.
GroundWar::GroundWar(GroundWarConfig config) : config_(std::move(config)) {
    for (int a = 0; a < AIRFIELDS; ++a) {
        owners_[static_cast<std::size_t>(a)] = kAirfields[static_cast<std::size_t>(a)].team;
        auto add = [&](GroundKind kind, const std::vector<std::string>& names) {
            for (const std::string& n : names)
                objects_.push_back({kind, a, airfieldName(a) + "." + n, 0, std::nullopt});
        };
        add(GroundKind::Aaa, config_.aaaNames);
        add(GroundKind::Arty, config_.artyNames);
        add(GroundKind::Balloon, config_.balloonNames);
    }
}

// Accepts exactly "AF" and two digits and turns the one-based number into a zero-based index:
// "AF10" gives 9, while "AF00", "AF11" and "AF1" give nothing.
std::optional<int> GroundWar::airfieldIndex(std::string_view name) {
    if (name.size() != 4 || name.substr(0, 2) != "AF") return std::nullopt;
    if (name[2] < '0' || name[2] > '9' || name[3] < '0' || name[3] > '9') return std::nullopt;
    int n = (name[2] - '0') * 10 + (name[3] - '0');
    if (n < 1 || n > AIRFIELDS) return std::nullopt;
    return n - 1;
}

std::string GroundWar::airfieldName(int index) {
    return fmt::format("AF{:02}", index + 1);
}

// An index out of range throws, because the table is read with at().
std::pair<float, float> GroundWar::airfieldCentre(int index) {
    const AirfieldSeed& s = kAirfields.at(static_cast<std::size_t>(index));
    return {s.x, s.z};
}

// The kind must match as well as the name. The pointer refers into the object list, which is
// filled in the constructor and not resized afterwards.
GroundWar::Object* GroundWar::find(GroundKind kind, std::string_view name) {
    for (Object& o : objects_)
        if (o.kind == kind && o.name == name) return &o;
    return nullptr;
}

// The owner is looked up at the moment of the report, so a change of owner has to be stored before
// reports are made.
GroundReport GroundWar::reportOf(const Object& o, bool repaired) const {
    return {o.kind, owners_[static_cast<std::size_t>(o.airfield)], o.name, o.damage, repaired};
}

// Only an unknown object gives no report. A hit on a destroyed object, or an amount of zero or
// less, changes nothing but still returns the current state.
std::optional<GroundReport> GroundWar::damage(GroundKind kind, std::string_view name, int amount, Millis now,
                                              bool* destroyedNow) {
    if (destroyedNow) *destroyedNow = false;
    Object* o = find(kind, name);
    if (!o) return std::nullopt;
    if (amount > 0 && !o->destroyedAt) {
        // Capped at 100: an object at 95 hit for 10 ends at 100 and is destroyed. destroyedNow is
        // set for that hit alone, so a caller can credit the destruction once.
        o->damage = std::min(100, o->damage + amount);
        if (o->damage >= 100) {
            o->destroyedAt = now;
            if (destroyedNow) *destroyedNow = true;
        }
    }
    return reportOf(*o, false);
}

// Only destroyed objects are repaired by time; one left at 60 damage stays at 60. Clearing
// destroyedAt makes the object a target again and keeps it from being reported at the next call.
std::vector<GroundReport> GroundWar::repairDue(Millis now) {
    std::vector<GroundReport> out;
    for (Object& o : objects_) {
        if (!o.destroyedAt || now - *o.destroyedAt < config_.repairAfter.count()) continue;
        o.damage = 0;
        o.destroyedAt.reset();
        out.push_back(reportOf(o, true));
    }
    return out;
}

// An object counts as working until it is destroyed, even at 99 damage.
int GroundWar::workingAaa(int airfield) const {
    return static_cast<int>(std::count_if(objects_.begin(), objects_.end(), [&](const Object& o) {
        return o.kind == GroundKind::Aaa && o.airfield == airfield && !o.destroyedAt;
    }));
}

// The new owner is set first so that the reports already name it. Every object of the airfield is
// restored and reported, including those that had no damage.
std::vector<GroundReport> GroundWar::takeOver(int airfield, const std::string& team) {
    owners_.at(static_cast<std::size_t>(airfield)) = team;
    std::vector<GroundReport> out;
    for (Object& o : objects_) {
        if (o.airfield != airfield) continue;
        o.damage = 0;
        o.destroyedAt.reset();
        out.push_back(reportOf(o, true));
    }
    return out;
}

// Measures on the map plane only, ignoring height; a point exactly on the radius counts as near.
bool GroundWar::nearAirfield(int airfield, float x, float z) const {
    auto [cx, cz] = airfieldCentre(airfield);
    return std::hypot(x - cx, z - cz) <= config_.landingRadius;
}

// Lines are joined without a trailing newline, so a fresh war begins "AF01||BRAVO", then
// "AF02||BRAVO" on the next line.
std::string GroundWar::ownerLines() const {
    std::string out;
    for (int a = 0; a < AIRFIELDS; ++a) {
        if (a) out += "\n";
        out += airfieldName(a) + "||" + owners_[static_cast<std::size_t>(a)];
    }
    return out;
}

// Includes undamaged objects; a caller that wants only damaged ones must filter by the damage
// value.
std::vector<GroundReport> GroundWar::reports(GroundKind kind) const {
    std::vector<GroundReport> out;
    for (const Object& o : objects_)
        if (o.kind == kind) out.push_back(reportOf(o, false));
    return out;
}

} // namespace server
