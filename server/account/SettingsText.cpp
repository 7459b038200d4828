/*
 * Builds the text that carries a player's settings and checks the preferences a client wants to
 * store. The text is assembled line by line from the account, the squad names, the aircraft and
 * the stored settings. For the other direction, a section and key are first matched against the
 * known preferences, then the value is brought into one fixed form or rejected. The functions keep
 * no state and touch no store, so callers supply all the data and do the saving.
 */
#include "server/account/SettingsText.hpp"

#include "net/Grammar.hpp"
#include "net/Protocol.hpp"
#include "server/account/AircraftCatalog.hpp"
#include "server/account/Validation.hpp"

namespace server {

namespace {

// The line break comes before the entry, so the first entry stands on its own line after the
// "OK;;" header and the text has no trailing break.
void line(std::string& out, std::string_view section, std::string_view key, std::string_view value) {
    out += '\n';
    out += section;
    out += net::SEP_FIELD;
    out += key;
    out += net::SEP_FIELD;
    out += value;
}

/// A "|" list of `min`..`max` decimals, each within [lo, hi], written back with two decimals.
std::optional<std::string> decimalList(const std::string& value, std::size_t min, std::size_t max, double lo,
                                       double hi) {
    // The count is checked before any number is parsed. With a count of 2 to 2 and a range of 0 to
    // 10, "1,5|2" becomes "1.50|2.00", while "1.5" and "1.5|11" are rejected.
    auto parts = net::split(value, net::SEP_VALUE);
    if (parts.size() < min || parts.size() > max) return std::nullopt;
    std::string out;
    for (const std::string& p : parts) {
        auto d = parseDecimal(p);
        // The range applies to the number as sent, before rounding: 0.049 fails a lower limit of
        // 0.05 although it would print as "0.05".
        if (!d || *d < lo || *d > hi) return std::nullopt;
        if (!out.empty()) out += net::SEP_VALUE;
        out += formatF2(*d);
    }
    return out;
}

} // namespace

std::string upgradeLevels(const OwnedAircraft& a) {
    return std::to_string(a.engine) + "|" + std::to_string(a.fuel) + "|" + std::to_string(a.guns);
}

std::string settingsText(const SettingsView& v) {
    const Account& a = v.account;
    std::string out(net::STATUS_OK);
    out += net::SEP_FIELD;
    line(out, "Current", "Aircraft", a.currentAircraft);
    line(out, "Player", "Funds", std::to_string(a.funds));
    line(out, "Player", "Gold", std::to_string(a.gold));
    line(out, "Player", "Fuel", std::to_string(a.fuel));
    line(out, "Player", "Rank", std::to_string(a.rank));
    line(out, "Player", "SquadTag", v.squadTag);
    line(out, "Player", "SquadName", v.squadName);
    line(out, "Player", "SquadRole", a.squadRole);
    line(out, "Player", "EmailNotification", a.emailNotification);
    line(out, "Player", "FlightSchool", a.flightSchool);
    line(out, "Player", "Challanges", a.challanges);
    // Two passes over the same aircraft, so that all upgrade lines come before the first
    // engine-minutes line.
    for (const OwnedAircraft& ac : v.aircraft) line(out, "Aircraft", ac.tag, upgradeLevels(ac));
    for (const OwnedAircraft& ac : v.aircraft)
        line(out, "EngineMinutes", ac.tag, std::to_string(ac.engineMinutes));
    for (const StoredSetting& s : v.settings)
        if (!isServerSection(s.section)) line(out, s.section, s.key, s.value);
    return out;
}

bool isPreference(const std::string& section, const std::string& key) {
    // These two sections hold one entry per aircraft, so the key must be a known aircraft tag and
    // not a fixed word.
    if (section == "StickSetting" || section == "TiltSetting") return isAircraftTag(key);
    if (section == "Camera")
        return key == "Scale" || key == "PadlockScale" || key == "Fov" || key == "PadlockFov";
    if (section == "AutoPilot") return key == "Mix";
    if (section == "Control" || section == "Gui") return key == "Mode";
    return false;
}

std::optional<std::string> normalisePreference(const std::string& section, const std::string& key,
                                               const std::string& value) {
    if (!isPreference(section, key)) return std::nullopt;
    if (section == "StickSetting") return decimalList(value, 4, 5, 0, 10);
    if (section == "TiltSetting") return decimalList(value, 2, 2, 0, 10);
    if (section == "Camera") {
        // The two field-of-view keys take 10 to 170, the two scale keys 0.05 to 20. So "90" is
        // stored as "90.00" for Fov but rejected for Scale.
        bool fov = key == "Fov" || key == "PadlockFov";
        return decimalList(value, 1, 1, fov ? 10 : 0.05, fov ? 170 : 20);
    }
    if (section == "AutoPilot") return decimalList(value, 1, 1, 0, 1);
    if (section == "Control") {
        if (value == "PAD" || value == "TILT") return value;
        return std::nullopt;
    }
    // Only the Gui section can get here, since isPreference has turned away everything else and
    // the other sections have returned.
    if (value == "STD" || value == "ADV") return value;
    return std::nullopt;
}

} // namespace server
