#pragma once
// The account server's settings, read from the --config JSON file; every value has a default, so an
// absent file section keeps the defaults below. Documented in server/README.md.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

/// One line of the game-settings table sent in GAME_SETTINGS_RES.
struct GameSetting {
    std::string section;
    std::string key;
    std::string value;
};

/// argon2id cost of new password hashes (libsodium's crypto_pwhash_str limits).
struct PasswordHashLimits {
    unsigned long long opsLimit;
    std::size_t memLimit; ///< bytes
};

struct AccountConfig {
    std::string version = "3.1";
    std::string versionInfo = "Velkor server.\nFly safe!";

    std::vector<GameSetting> gameSettings; ///< filled with the defaults by defaultAccountConfig()

    std::int64_t initialFunds = 500;
    std::int64_t initialGold = 5;
    std::int64_t initialFuel = 10;
    std::vector<std::string> initialAircraft{"PUP_TRN"};
    std::string initialCurrentAircraft = "PUP_TRN";

    /// Names that may use the hidden in-flight grant; compared case-insensitively.
    std::vector<std::string> admins{"qlmx581", "qlmx582", "qlmx583"};

    int tokenLifetimeMinutes = 24 * 60;
    int tokensPerAccount = 8;
    int resetCodeLifetimeMinutes = 30;
    int resetCodeMaxAttempts = 5;
    int resetRequestIntervalSeconds = 60;
    PasswordHashLimits passwordHash; ///< interactive limits by default
    int hashThreads = 0;             ///< 0: one less than the cores, at least one
    int socketThreads = 0;           ///< threads doing the connections' socket work; 0: half the cores, 1–4

    /// Optional mail command (argv, run without a shell; the mail goes to its standard input).
    std::vector<std::string> mailCommand;
    std::string mailFrom = "noreply@velkor.invalid";

    /// Score needed for rank 1, 2, ...: rank = how many thresholds the score reaches.
    std::vector<std::int64_t> rankScores{0, 100, 250, 500, 1000, 2000, 4000, 8000, 16000, 32000};

    /// "full": every acknowledged change is on the disk (survives a power loss); "normal": commits skip
    /// the sync and a power loss may lose the last ones.
    std::string durability = "normal";

    // Per-connection limits.
    double messagesPerSecond = 50;
    double messageBurst = 400;
    std::size_t maxSendQueueBytes = 1 << 20;
    int unauthenticatedTimeoutSeconds = 300;
    int idleTimeoutSeconds = 600;
    std::size_t maxConnections = 4096;
    int firstFrameTimeoutSeconds = 10;                ///< a connection must complete a frame by then
    std::size_t maxConnectionsPerAddress = 256;       ///< all framed ports together; IPv6 by /64
    std::size_t maxUnauthenticatedPerAddress = 16;    ///< per port; the oldest makes room for a new one
    std::size_t maxBufferedBytesPerAddress = 4 << 20; ///< unfinished frames of one address
    std::size_t maxBufferedBytes = 64 << 20;          ///< unfinished frames of all connections
    int squadMailIntervalSeconds = 600;               ///< least time between two mailing lists to one account
    double chatPerSecond = 1;
    double chatBurst = 5;

    // Log-in throttling: failures within the window before further attempts are refused.
    int loginFailuresPerAddress = 20;
    int loginFailuresPerAccount = 5;
    int loginThrottleSeconds = 300;

    // Economy checks.
    int rewardCreditSeconds = 600;   ///< how long a reported flight's reward may be collected
    int fuelRefundSeconds = 1800;    ///< how long after a briefing charge the unit may be refunded
    int practiceKillsPerMinute = 3;  ///< most practice kills credited per flight minute
    int maxFlightMinutes = 600;      ///< longest flight credited
    int challengeRepeatMinutes = 15; ///< least time between two repeat-challenge rewards
    /// The shortest plausible times (s): RACE1 is three laps of the AF04 course (about 6900 world
    /// units gate to gate) and CHALLANGE1 the tour of the ten airfields (about 10500 units and ten
    /// landings); both well below the fastest aircraft diving all the way (about 43 units/s).
    int race1MinimumSeconds = 120;
    int challenge1MinimumSeconds = 240;
    /// How long after a friendly arena flight has ended its race time may still arrive.
    int raceReportGraceSeconds = 60;
    int adFuelPerHour = 6; ///< most advert refills per hour
    std::vector<std::int64_t> adFuelValues{1, 9};

    // Arena servers.
    int arenaRepairSeconds = 300;    ///< a destroyed gun or balloon is repaired after this long
    int arenaUpdatesPerSecond = 20;  ///< AC_UPD above this rate is dropped
    double arenaLandingRadius = 450; ///< world units from an airfield's centre a take-over landing may be

    // Pushed messages.
    int gameTimeIntervalSeconds = 60;
    int arenaInfoIntervalSeconds = 10;
    double gameTimeSpeed = 1;      ///< game minutes per real minute
    int gameTimeOffsetMinutes = 0; ///< added to the UTC time of day

    /// The value of a game-settings line, or nothing.
    std::optional<std::string> gameSetting(const std::string& section, const std::string& key) const;
    /// The same parsed as an integer.
    std::optional<std::int64_t> gameSettingInt(const std::string& section, const std::string& key) const;
    bool isAdmin(const std::string& name) const;
};

/// The defaults, including the game-settings table.
AccountConfig defaultAccountConfig();

/// Reads a JSON config over the defaults; false with a message on a parse or type error.
bool loadAccountConfig(const std::string& path, AccountConfig& config, std::string& error);
/// The same from JSON text (tests).
bool parseAccountConfig(const std::string& json, AccountConfig& config, std::string& error);

} // namespace server
