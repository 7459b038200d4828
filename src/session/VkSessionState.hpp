#pragma once
// What the running client remembers between scenes: versions, the last flight's mission log, the game
// settings table, the online arena list, connections waiting to be closed, briefing choices and display
// settings. A process-wide store; main thread only (the network threads never touch it).

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace net {
class VkTcpClient;
}
class VkMissionLogg;
class VkFlightSceneControllerBase;

class VkSessionState {
public:
    /// The client's version; replaced at log-in by the build's VkVersionInfo text.
    static inline std::string version = "3.1";
    /// Release notes; holds the request text while VERSION_INFO_REQ is pending.
    static inline std::string versionInfo;
    /// The player's log summary; holds "PLAYER_LOG_REQ" while the request is pending.
    static inline std::string playerFlightLog;
    static inline bool showHangarFade = false;
    /// Set by the log-in scene's demo: the hangar sends the demo player back to the log-in scene.
    /// Process-wide only, so a demo the game never returned from does not hold on to the next run.
    static inline bool demoFlight = false;
    /// The last flight's record, reported and cleared by the hangar.
    static inline std::shared_ptr<VkMissionLogg> vkMissionLogg;
    static inline int currentFps = 60;
    static inline float currentFarDist = 2000.0f;
    static inline bool useCurrentTime = false;
    /// Game time of day in minutes since midnight.
    static inline int currentTimeMinutes = 360;
    /// Console lines waiting to be shown by the flight scene.
    static inline std::deque<std::string> log;
    /// Distance to the nearest other aircraft in world units.
    static inline float closeAircraftDistance = 9999.0f;
    static inline bool showFps = true;
    static inline int logRows = 3;
    static inline bool showAC_UPD = false;
    /// Set when a briefing charged the fuel unit of the coming online flight; that flight's end
    /// takes it back (a flight left within seconds gets the unit back).
    static inline bool fuelChargedForFlight = false;
    /// Online arena name -> number of players, as received.
    static inline std::map<std::string, std::string> onlineArenaMap;
    /// The running flight scene, or null (not owned).
    static inline VkFlightSceneControllerBase* currentScene = nullptr;
    static inline bool fetchGameSettings = true;
    /// Game settings table: section -> key -> value text.
    static inline std::map<std::string, std::map<std::string, std::string>> gameSettings;
    /// Connections handed over at a scene change; the hangar closes one per frame.
    static inline std::deque<std::shared_ptr<net::VkTcpClient>> vkTcpClientsToClose;
    static inline const std::array<std::string, 15> autoStartTeamFurballNames = {
        "Ridgeback", "Quillon", "Bot001", "botnik",   "area51",     "Dozer",   "linnet",  "Oakum",
        "vesper",    "Kilo_47", "brisk",  "Pellomar", "copperjack", "toady77", "slickrim"};
    static inline const std::array<std::string, 4> autoStartFurballNames = {"Stralheim", "Corvane",
                                                                            "Kestrand", "Aldervik"};
    static inline std::string selected_friendly_af;
    static inline std::string selected_friendly_lesson;
    static inline std::string selected_friendly_challange;
    static inline std::string race_score;

    /// Applies a GAME_SETTINGS_RES payload ("OK" ";;" lines of section TAB key TAB value). When the
    /// first field is "OK" the table is refilled (the first value of a section and key wins) and true
    /// is returned; otherwise the previous table stays.
    static bool updateGameSettings(std::string_view payload);
    /// A game setting as text, or nothing when the server did not send it.
    static std::optional<std::string> getGameSetting(std::string_view section, std::string_view key);
    static std::optional<std::int32_t> getGameSettingInt(std::string_view section, std::string_view key);
    static std::optional<float> getGameSettingFloat(std::string_view section, std::string_view key);

    /// Applies an ONLINE_MAP_INFO payload (arena ";;" count); false when it does not have two fields.
    static bool updateOnlineArenaMap(std::string_view payload);

    /// Puts every field back to its start value (tests).
    static void resetToStartValues();
};
