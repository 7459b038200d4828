#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/MessageTarget.hpp"
#include "engine/core/Routine.hpp"
#include "flight/VkEventHandler.hpp"
#include "net/Dispatcher.hpp"
#include "scenes/flight/TargetDrone.hpp"
#include "scenes/hangar/VkHangarRewards.hpp"
#include "scenes/menu/VkAdvertService.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class UiImage;
class UiText;
struct Template;
} // namespace engine
namespace net {
class VkTcpClient;
}
class VkCamera;
class VkDialogController;
class VkEnvironmentController;
class VkMissionLogg;

/// The home scene between flights: the player's aircraft turning on the orbit camera under a few
/// circling practice aircraft, the player's figures and the online arenas, four bottom bars of menus
/// (exactly one shown), and the settling of the last flight (mission log report, rewards in fuel and
/// funds, engine time). It sells fuel for gold, converts funds to gold, offers an advert's fuel to a
/// player who has none, and closes the connections earlier scenes handed over, one per frame.
///
/// The server decides the money: after every reward, purchase and refill, and whenever an update is
/// refused, the hangar reads the settings again and shows the server's figures; the mission report
/// says what was actually paid. The scene's author sets the references (all optional).
class VkHangarSceneController : public engine::Component,
                                public engine::MessageTarget,
                                public VkEventHandler,
                                public VkAdvertListener {
public:
    static inline const std::string dateTimePattern = "yyyy/M/d hh:mm:ss";
    /// True at process start; cleared once the flight-school reminder has been shown.
    static inline bool showFlightSchoolNag = true;
    /// The advertising service's identifier of the game (a setting of the build).
    static inline std::string advertGameId = "velkor-desktop";
    /// The players' forum tutorial, the donation page and the chat invitation (settings of the build).
    static inline std::string helpPage = "https://velkor.example.org/forum/tutorial";
    static inline std::string donationPage = "https://velkor.example.org/donate";
    static inline std::string chatInvitation = "https://velkor.example.org/chat";
    /// Engine minutes above which an aircraft needs maintenance.
    static constexpr int MAINTENANCE_MINUTES = 600;
    /// Seconds the hangar waits for the settings it asked for before it says the server is silent.
    static constexpr double SETTINGS_TIMEOUT_SECONDS = 20.0;
    /// The two furball pilots who go to the furball briefing whatever their maintenance state.
    static inline const std::vector<std::string> furballRegulars = {"Corvane", "Stralheim"};

    std::shared_ptr<net::VkTcpClient> vkTcpClientAccountServer;
    int connectionStatusAccountServer = 0;
    int autenticationStatusAccountServer = 0;
    std::string tcpClientAccountServerStatus;
    int pingCounterAccountServer = 0;

    engine::UiText* hangarTime = nullptr;
    engine::UiText* statusText = nullptr;
    engine::UiText* playerStats = nullptr;
    engine::UiText* playerInfo = nullptr;
    engine::UiText* currentAircraftInfo = nullptr;
    engine::UiText* currentAircraftDescription = nullptr;
    engine::UiText* onlineArenas = nullptr;
    /// The fuel button's caption ("Fuel: n"); optional.
    engine::UiText* fuelText = nullptr;
    engine::GameObject* bottomBarMain = nullptr;
    engine::GameObject* bottomBarLevel1 = nullptr;
    engine::GameObject* bottomBarOffline = nullptr;
    engine::GameObject* bottomBarOnline = nullptr;
    engine::UiImage* fadeImage = nullptr;
    /// 8 bits per channel.
    int fadeImageColor[4] = {200, 191, 178, 173};
    engine::GameObject* spawnPosition = nullptr;
    engine::GameObject* currentAircraft = nullptr;
    const engine::Template* FOKDR1 = nullptr;
    const engine::Template* CAMEL = nullptr;
    const engine::Template* FOKD7 = nullptr;
    const engine::Template* SE5A = nullptr;
    const engine::Template* PUP = nullptr;
    const engine::Template* ALBD3 = nullptr;
    const engine::Template* FOKE = nullptr;
    const engine::Template* DH2 = nullptr;
    const engine::Template* PUP_TRN = nullptr;
    engine::GameObject* droneSpawnPositionObject = nullptr;
    VkCamera* vkCamera = nullptr;
    engine::GameObject* environmentController = nullptr;
    VkEnvironmentController* vkEnvironmentController = nullptr;
    engine::GameObject* dialogBack = nullptr;
    engine::GameObject* dialogPanel = nullptr;
    VkDialogController* vkDialogController = nullptr;
    /// The advertising service (the desktop's own panel in this game's scenes).
    VkAdvertService* advertService = nullptr;
    bool ad_loaded = false;
    bool ad_showing = false;
    bool adTestMode = false;
    int missionreportCount = 0;
    int createDroneCounter = 200;
    int numberOfDrones = 4;
    std::vector<TargetDrone> targetDrones;
    bool autoStartFurball = true;
    bool autoStartTeamFurball = true;

    VkHangarSceneController();
    ~VkHangarSceneController() override;

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    /// Every menu button's command text.
    void OnMessage(const std::string& msg) override;
    void OnMessage(engine::GameObject& sender, const std::string& type, const std::string& msg) override {}
    void OnDamage(const VkDamageItem& damageItem) override {}

    void OnHelp();
    void OnPaypal();
    void OnDiscord();
    void OnFacebook() {}
    void OnYoutube() {}

    void OnModalClosed();
    void OnModalGetFuel();
    void OnModalConvertFunds();
    void OnModalStartTargetdrones();
    void OnModalStartFurball();
    void OnModalStartTeamFurball();
    void OnObtainMoreFuelAdd();
    /// Back to the log-in scene (offered when the log-in has expired).
    void OnLoginAgain();

    void OnInitializationComplete() override;
    void OnInitializationFailed(const std::string& error, const std::string& message) override;
    void OnAdLoaded(const std::string& placementId) override;
    void OnAdFailedToLoad(const std::string& placementId, const std::string& error,
                          const std::string& message) override;
    void OnShowFailure(const std::string& placementId, const std::string& error,
                       const std::string& message) override;
    void OnShowStart(const std::string& placementId) override;
    void OnShowClick(const std::string& placementId) override;
    void OnShowComplete(const std::string& placementId, ShowCompletion state) override;

    /// Destroys the shown aircraft and shows the one of CurrentAircraft on the stand.
    void ShowAircraft();
    /// The template of a type tag; any tag other than the eight fighters gives the trainer.
    const engine::Template* templateFor(const std::string& type) const;

    /// The status line for a connection and handshake state.
    static std::string statusFor(int connection, int authentication);
    /// The player's log summary from a PLAYER_LOG_RES's fields after "OK" (at least seven).
    static std::string flightLogText(const std::vector<std::string>& fields);
    /// Whether CurrentAircraft has more than MAINTENANCE_MINUTES of engine time.
    static bool maintenanceDue();
    /// The aircraft before or after the current one in AircraftList, wrapping round; the first when
    /// the current one is not listed; "" with an empty list.
    static std::string neighbourAircraft(int step);

    /// The menu bar shown now ("level_main", "level_1", "offline_play", "online_play").
    std::string shownBar() const;
    /// True while the log-in has been refused (expired) on this visit.
    bool loginExpired() const { return loginExpired_; }
    /// A scene load is under way.
    bool loading() const { return loading_; }
    /// The last mission report's text as shown (or about to be).
    const std::string& lastReport() const { return lastReport_; }
    /// What the server paid for the last reported flight (known once its settings came back).
    std::optional<VkFlightReward> lastPaid() const { return lastPaid_; }
    /// A settings read is out and not yet answered.
    bool settingsReadPending() const { return settingsReadPending_; }

private:
    void registerHandlers();
    void handleAccountMessage(std::string_view text);
    void onHandshake(const net::Incoming& in);
    void onAuthRefused(const net::Incoming& in);
    void onPlayerLog(const net::Incoming& in);
    void onGameSettings(const net::Incoming& in);
    void onOnlineMap(const net::Incoming& in);
    void onGameTime(const net::Incoming& in);
    void onSettings(const net::Incoming& in);
    void onUpdateAnswer(const net::Incoming& in);

    void updateStatusLine();
    void updateFade();
    void updateLabels();
    void offerAdvertWhenOutOfFuel();
    void missionReportStep();
    void reportMission();
    void settleReport(bool confirmed);
    void closeHandedOverConnection();
    void keepAlive();
    void autoStartStep();
    void releaseNotesStep();
    void flightSchoolStep();
    void droneStep();
    void createDrone();
    void checkSettingsTimeout();

    static void show(engine::GameObject* o, bool on);
    void showBar(engine::GameObject* bar, const char* level);
    void startWithMaintenance(const std::string& scene, const std::string& kind);
    /// Asks for the settings unless a read is already out.
    void rereadSettings();
    void send(const std::string& msg);
    bool connectedAndAuthenticated() const;
    void showMessage(const std::string& title, const std::string& text);
    void showLoginExpired(const std::string& why);
    void load(const std::string& scene);
    engine::Routine waitForLoad(std::string scene);
    static bool isAutoFurballName(const std::string& name);
    static bool isAutoTeamFurballName(const std::string& name);

    net::Dispatcher<const net::Incoming> handlers_;
    std::int64_t seenConnectAttempts_ = 0;
    bool loading_ = false;
    bool loginExpired_ = false;
    bool settingsReadPending_ = false;
    /// The server's figures must be read again (set when a read could not be sent or was lost).
    bool needsReread_ = false;
    /// The advert plays: nothing else opens over it.
    bool advertOnScreen_ = false;
    double settingsAskedAt_ = 0.0;
    std::int64_t settingsAskedOnAttempt_ = 0;
    /// The report waiting for the server's settings to say what it paid.
    struct Settling {
        std::shared_ptr<VkMissionLogg> log;
        VkFlightReward asked;
        int fuelBefore = 0;
        int fundsBefore = 0;
        bool showDialog = true;
    };
    std::optional<Settling> settling_;
    std::string lastReport_;
    std::optional<VkFlightReward> lastPaid_;
    std::int64_t droppedMessages_ = 0;
};
