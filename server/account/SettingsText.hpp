#pragma once
// The settings text of PLAYER_SETTINGS_RES ("OK;;" and section;;key;;value lines joined by "\n") and
// the checks of the preference values a client may store with PLAYER_SETTINGS_UPDATE_REQ.

#include "server/store/AccountStore.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct SettingsView {
    const Account& account;
    const std::vector<OwnedAircraft>& aircraft;
    const std::vector<StoredSetting>& settings;
    std::string squadTag;
    std::string squadName;
};

/// The whole payload: "OK;;" then one line per value.
std::string settingsText(const SettingsView& v);

/// Stored settings of a section beginning with "_" are the server's own (the economy's counters): they
/// are never sent, and no client update names them.
inline bool isServerSection(std::string_view section) {
    return !section.empty() && section.front() == '_';
}

/// "engine|fuel|guns", e.g. "2|1|3".
std::string upgradeLevels(const OwnedAircraft& a);

/// Whether section;;key is a preference kept as text (StickSetting, TiltSetting, Camera, AutoPilot,
/// Control, Gui).
bool isPreference(const std::string& section, const std::string& key);
/// The value as stored (numbers in two decimals), or nothing when it is out of shape or range.
std::optional<std::string> normalisePreference(const std::string& section, const std::string& key,
                                               const std::string& value);

} // namespace server
