#pragma once
// The logged-in player's identity, inventory and preferences: a process-wide store that outlives every
// scene. The account server owns the authoritative copy and sends it as the settings text; every local
// change goes back as one PLAYER_SETTINGS_UPDATE_REQ per value. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace net {
class VkTcpClient;
}

class VkPlayerSettings {
public:
    /// Touch-stick sensitivities of one aircraft type.
    struct StickSetting {
        float aileron = 1.0f;
        float elevator = 1.0f;
        float throttle = 1.0f;
        float rudder = 1.0f;
        float exponetial = 0.5f;
        bool operator==(const StickSetting&) const = default;
    };
    /// Tilt sensitivities of one aircraft type.
    struct TiltSetting {
        float aileron = 0.6f;
        float elevator = 0.6f;
        bool operator==(const TiltSetting&) const = default;
    };

    static inline const std::string TEAM_ALPHA = "ALPHA";
    static inline const std::string TEAM_BRAVO = "BRAVO";

    static constexpr int CONTROL_MODE_PAD = 0;
    static constexpr int CONTROL_MODE_TILT = 1;
    static constexpr int GUI_MODE_STD = 0;
    static constexpr int GUI_MODE_ADV = 1;

    static inline std::string PlayerName = "UnknownName";
    static inline std::string PlayerId = "UnknownId";
    static inline std::string PlayerToken = "UnknownToken";
    /// Aircraft type tag the player flies.
    static inline std::string CurrentAircraft = "UnknownAircraft";
    static inline std::string CurrentTeam = TEAM_ALPHA;
    static inline std::string CurrentSquadronTag;
    static inline std::string CurrentSquadronName;
    /// "CO", "XO" or another role.
    static inline std::string CurrentSquadronRole;
    /// "ON" or "OFF".
    static inline std::string EmailNotification = "ON";
    static inline std::int32_t Funds = 0;
    static inline std::int32_t Gold = 0;
    static inline std::int32_t Fuel = 0;
    static inline std::int32_t Rank = 0;
    /// Owned aircraft type tags in the order the server listed them.
    static inline std::vector<std::string> AircraftList;
    /// Per owned aircraft: engine, fuel and guns level (1..3 each) joined by "|", e.g. "2|1|3".
    static inline std::map<std::string, std::string> AircraftUpgrades;
    static inline std::map<std::string, StickSetting> stickSettings;
    static inline std::map<std::string, TiltSetting> tiltSettings;
    /// Per aircraft type tag: engine minutes since the last maintenance.
    static inline std::map<std::string, std::int32_t> engineMinutes;
    /// Scale of other aircraft in the normal views and in padlock view.
    static inline float cameraScale = 1.0f;
    static inline float cameraPadlockScale = 1.0f;
    /// Fields of view in degrees.
    static inline float cameraFov = 60.0f;
    static inline float cameraPadlockFov = 60.0f;
    /// Share of the autopilot in the player's controls, 0..1.
    static inline float autoPilotMix = 0.5f;
    static inline int currentControlMode = CONTROL_MODE_PAD;
    static inline int currentGuiMode = GUI_MODE_STD;
    /// Whether bought upgrades are applied to the aircraft (local only, never sent).
    static inline bool useUppgrades = true;
    /// Completed flight-school lessons and challenges: each completed number followed by "|".
    static inline std::string flightSchool;
    static inline std::string challanges;

    /// The stick entry of a type; a missing one is added first with (1, 1, 1, 1, exponent 0.5).
    static StickSetting& getStickSetting(const std::string& type);
    static void setStickSetting(const std::string& type, const StickSetting& setting);
    /// The tilt entry of a type; a missing one is added first with aileron 1 and elevator 1.
    static TiltSetting& getTiltSetting(const std::string& type);
    static void setTiltSetting(const std::string& type, const TiltSetting& setting);

    /// Applies a settings text (the PLAYER_SETTINGS_RES payload, "OK;;" and lines of
    /// section;;key;;value). Empties the aircraft list and upgrades first; everything else is only
    /// overwritten by the lines present. Malformed lines are skipped.
    static void update(std::string_view data);

    /// Where store operations put their messages: normally a connection's SendMessageTcp.
    using MessageSink = std::function<void(const std::string&)>;

    static void storeStickSettings(net::VkTcpClient& client);
    static void storeTiltSettings(net::VkTcpClient& client);
    static void storePlayerMiscSettings(net::VkTcpClient& client);
    static void storeCameraSettings(net::VkTcpClient& client);
    static void storeAutoPilotSettings(net::VkTcpClient& client);
    static void storeControlModeSetting(net::VkTcpClient& client);
    static void storeGuiModeSetting(net::VkTcpClient& client);
    static void storeFundsSetting(net::VkTcpClient& client);
    static void storeGoldSetting(net::VkTcpClient& client);
    static void storeFuelSetting(net::VkTcpClient& client);
    static void storeRankSetting(net::VkTcpClient& client);
    /// Current;;Aircraft;;CurrentAircraft.
    static void storeCurrentAircraftSetting(net::VkTcpClient& client);

    static void storeStickSettings(const MessageSink& send);
    static void storeTiltSettings(const MessageSink& send);
    static void storePlayerMiscSettings(const MessageSink& send);
    static void storeCameraSettings(const MessageSink& send);
    static void storeAutoPilotSettings(const MessageSink& send);
    static void storeControlModeSetting(const MessageSink& send);
    static void storeGuiModeSetting(const MessageSink& send);
    static void storeFundsSetting(const MessageSink& send);
    static void storeGoldSetting(const MessageSink& send);
    static void storeFuelSetting(const MessageSink& send);
    static void storeRankSetting(const MessageSink& send);
    static void storeCurrentAircraftSetting(const MessageSink& send);

    /// "PLAYER_SETTINGS_UPDATE_REQ::" PlayerId ";;" PlayerToken ";;" section ";;" key ";;" value.
    static std::string updateMessage(std::string_view section, std::string_view key, std::string_view value);

    /// Puts every field back to its start value (tests; a new log-in session).
    static void resetToStartValues();
};
