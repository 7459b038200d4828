/*
 * Fills the settings table and the arena list from server payloads and answers lookups from that
 * table. updateGameSettings() splits the text into nested maps, getGameSetting() searches them,
 * and the typed getters parse the text it finds, so a number is converted again on every call.
 */
#include "session/VkSessionState.hpp"

#include "net/Grammar.hpp"
#include "net/VkTcpClient.hpp"
#include "session/VkNumberText.hpp"

bool VkSessionState::updateGameSettings(std::string_view payload) {
    const std::size_t at = payload.find(net::SEP_FIELD);
    const std::string_view status = payload.substr(0, at);
    if (status != "OK") return false;
    const std::string_view table = at == std::string_view::npos ? std::string_view() : payload.substr(at + 2);
    // Cleared only after the status check, so a refused payload leaves the old table in place. A
    // bare "OK" passes the check and leaves the table empty.
    gameSettings.clear();
    for (std::string_view line : net::splitView(table, net::SEP_LINE)) {
        const auto cols = net::splitView(line, net::SEP_COLUMN);
        if (cols.size() != 3) continue;
        gameSettings[std::string(cols[0])].try_emplace(std::string(cols[1]), std::string(cols[2]));
    }
    return true;
}

std::optional<std::string> VkSessionState::getGameSetting(std::string_view section, std::string_view key) {
    // find() rather than operator[] keeps a lookup of an unknown section or key from adding an
    // empty entry.
    const auto s = gameSettings.find(std::string(section));
    if (s == gameSettings.end()) return std::nullopt;
    const auto k = s->second.find(std::string(key));
    if (k == s->second.end()) return std::nullopt;
    return k->second;
}

std::optional<std::int32_t> VkSessionState::getGameSettingInt(std::string_view section,
                                                              std::string_view key) {
    const auto v = getGameSetting(section, key);
    if (!v) return std::nullopt;
    return vknum::parseInt(*v);
}

std::optional<float> VkSessionState::getGameSettingFloat(std::string_view section, std::string_view key) {
    const auto v = getGameSetting(section, key);
    if (!v) return std::nullopt;
    return vknum::parseDecimal(*v);
}

bool VkSessionState::updateOnlineArenaMap(std::string_view payload) {
    const auto f = net::splitView(payload, net::SEP_FIELD);
    if (f.size() != 2) return false;
    // A repeated arena name overwrites its count; nothing is removed here, so an arena that is no
    // longer mentioned stays listed.
    onlineArenaMap[std::string(f[0])] = std::string(f[1]);
    return true;
}

// The values repeat the initialisers in the class, so a changed default has to be changed in both
// places.
void VkSessionState::resetToStartValues() {
    version = "3.1";
    versionInfo.clear();
    playerFlightLog.clear();
    showHangarFade = false;
    demoFlight = false;
    vkMissionLogg.reset();
    currentFps = 60;
    currentFarDist = 2000.0f;
    useCurrentTime = false;
    currentTimeMinutes = 360;
    log.clear();
    closeAircraftDistance = 9999.0f;
    showFps = true;
    logRows = 3;
    showAC_UPD = false;
    fuelChargedForFlight = false;
    onlineArenaMap.clear();
    currentScene = nullptr;
    fetchGameSettings = true;
    gameSettings.clear();
    vkTcpClientsToClose.clear();
    selected_friendly_af.clear();
    selected_friendly_lesson.clear();
    selected_friendly_challange.clear();
    race_score.clear();
}
