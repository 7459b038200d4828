#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/MessageTarget.hpp"
#include "engine/core/Routine.hpp"
#include "flight/VkEventHandler.hpp"
#include "flight/VkPlayerDataProvider.hpp"
#include "flight/model/VkDelay.hpp"
#include "flight/model/VkInterpolator.hpp"
#include "net/Dispatcher.hpp"
#include "scenes/flight/VkPlayerPilot.hpp"
#include "scenes/menu/VkMenuKeyboard.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Camera;
class GameObject;
class InstrumentPanel;
class UiInputField;
class UiSlider;
class UiText;
class VirtualStick;
struct Template;
} // namespace engine
namespace net {
class VkTcpClient;
}

class VkAircraft;
class VkFlightCamera;
class VkFlightMap;
class VkMissionAreaProvider;
class VkTimeOfDay;

/// The frame loop every flight shares: the account connection (handshake, keep-alive, outgoing
/// queue), the on-screen log with its chat colours, the pilot's controls (sticks or tilt, throttle
/// and trim sliders, fire button, keys), the top texts, the frame-rate watchdog, the mission-area
/// warning, the in-flight menus and dot commands, and the return to the hangar.
///
/// Derived scene controllers call the shared steps from their own: `StartBase` from start,
/// `UpdateBase` every update, `LateUpdateBase` every lateUpdate, `OnDestroyBase` last when
/// destroyed. The component's own start/update/lateUpdate/onDestroy do exactly that, so a
/// controller that adds nothing works as it is. The scene author sets the references below (the
/// controller never creates them); the ones documented as optional may stay null.
class VkFlightSceneControllerBase : public engine::Component,
                                    public engine::MessageTarget,
                                    public VkEventHandler,
                                    public VkPlayerDataProvider {
    friend struct VkFlightMenuActions;

public:
    static constexpr int GAME_MODE_FURBALL = 0;
    static constexpr int GAME_MODE_TEAM_FURBALL = 1;
    static constexpr int GAME_MODE_FRIENDLY = 2;
    static constexpr int GAME_MODE_ADVANCED = 3;

    VkFlightSceneControllerBase();
    ~VkFlightSceneControllerBase() override;

    void awake() override;
    void start() override { StartBase(); }
    void update() override { UpdateBase(); }
    void lateUpdate() override { LateUpdateBase(); }
    void onDestroy() override { OnDestroyBase(); }

    // --- fields, in the order of the game's documentation ---
    int _gameMode = GAME_MODE_FURBALL;
    engine::Camera* mainCamera = nullptr;
    VkFlightCamera* vkCamera = nullptr;
    engine::GameObject* _mapController = nullptr;
    VkFlightMap* _vkMapController = nullptr;
    /// Set by the scene or game-play controller; none means no boundary warning.
    VkMissionAreaProvider* _vkMissionAreaProvider = nullptr;
    engine::UiText* hudTextInfo = nullptr;
    /// Optional.
    engine::UiText* gamePlayInfoText = nullptr;
    /// Optional.
    engine::UiText* gamePlayInfoTextRows = nullptr;
    engine::GameObject* playerSpawnPosition = nullptr;
    engine::GameObject* _playerAircraft = nullptr;
    VkAircraft* _playerVkAircraft = nullptr;
    const engine::Template* ALBD3 = nullptr;
    const engine::Template* PUP = nullptr;
    const engine::Template* FOKE = nullptr;
    const engine::Template* DH2 = nullptr;
    const engine::Template* PUP_TRN = nullptr;
    const engine::Template* SE5A = nullptr;
    const engine::Template* FOKD7 = nullptr;
    const engine::Template* CAMEL = nullptr;
    const engine::Template* FOKDR1 = nullptr;
    engine::GameObject* padStdGui = nullptr;
    engine::GameObject* padAdvGui = nullptr;
    engine::GameObject* tiltStdGui = nullptr;
    engine::GameObject* tiltAdvGui = nullptr;
    engine::GameObject* instrumentsGui = nullptr;
    engine::InstrumentPanel* analogAdvancedScript = nullptr;
    engine::VirtualStick* joystickLeft = nullptr;
    engine::VirtualStick* joystickRightStd = nullptr;
    engine::VirtualStick* joystickRightAdv = nullptr;
    engine::VirtualStick* joystickRightTiltAdv = nullptr;
    engine::GameObject* trottleTrimObject = nullptr;
    /// 0..1.
    engine::UiSlider* throttleSlider = nullptr;
    /// -1..1; half of it goes to the elevator.
    engine::UiSlider* trimSlider = nullptr;
    engine::GameObject* fireButton = nullptr;
    engine::GameObject* calibrateButton = nullptr;
    engine::GameObject* settingsButton = nullptr;
    engine::GameObject* backButtom = nullptr;
    /// Wall-clock milliseconds of the last touch of an open menu.
    std::int64_t lastMenuTouch = 0;
    /// Seconds an open menu stays without a touch.
    double maxmMenuTime = 10;
    engine::GameObject* topMenu = nullptr;
    engine::GameObject* mainMenu = nullptr;
    engine::GameObject* viewMenu = nullptr;
    engine::GameObject* autoMenu = nullptr;
    engine::GameObject* settingsMenu = nullptr;
    engine::GameObject* stickSettings = nullptr;
    engine::GameObject* tiltSettings = nullptr;
    engine::GameObject* cameraSettings = nullptr;
    engine::GameObject* autoPilotSettings = nullptr;
    std::string lastChatCommand = ".msga";
    engine::GameObject* inputFieldHolder = nullptr;
    engine::UiInputField* inputField = nullptr;
    engine::GameObject* topInfoText = nullptr;
    /// 0 flight data, 1 mission data.
    int topInfoTextMode = 0;
    engine::UiText* topInfoText1 = nullptr;
    engine::UiText* topInfoText2 = nullptr;
    engine::UiText* topInfoText3 = nullptr;
    engine::UiText* topInfoText4 = nullptr;
    engine::UiText* outsideText = nullptr;
    /// Optional; `.TXT` shows or hides it.
    engine::GameObject* textObject = nullptr;
    /// Blink timer of outsideText, ms.
    int textTimeAccumulator = 0;
    engine::UiText* buttonGuiModeText = nullptr;
    engine::UiText* buttonControlModeText = nullptr;
    engine::UiText* buttonCameraModeText = nullptr;
    bool guiModeChanged = false;
    bool controlModeChanged = false;
    bool stickSettingsChanged = false;
    bool tiltSettingsChanged = false;
    bool cameraSettingsChanged = false;
    bool autoPilotSettingsChanged = false;
    engine::UiSlider* throttleSettingSlider = nullptr;
    engine::UiSlider* rudderSettingSlider = nullptr;
    engine::UiSlider* aileronSettingSlider = nullptr;
    engine::UiSlider* elevatorSettingSlider = nullptr;
    engine::UiSlider* exponetialSettingSlider = nullptr;
    engine::UiText* sliderValue = nullptr;
    engine::UiSlider* aileronTiltSettingSlider = nullptr;
    engine::UiSlider* elevatorTiltSettingSlider = nullptr;
    engine::UiText* sliderValueTilt = nullptr;
    engine::UiSlider* cameraScaleSlider = nullptr;
    engine::UiText* scaleSliderValue = nullptr;
    engine::UiSlider* cameraFovSlider = nullptr;
    engine::UiText* fovSliderValue = nullptr;
    engine::UiSlider* autoPilotMixSlider = nullptr;
    engine::UiText* autoPilotMixSliderValue = nullptr;
    engine::UiText* leftInfo = nullptr;
    /// The log's rows, oldest first.
    std::deque<std::string> logRows;
    /// Waiting for the authenticated account connection, oldest first.
    std::deque<std::string> outgoingAccountMessages;
    engine::UiText* rightInfo = nullptr;
    int connectionStatusAccount = 0;
    /// AUT_STATE_NOT, AUT_STATE_SENT or AUT_STATE_OK.
    int autenticationStatusAccount = 0;
    std::string tcpClientAccountStatus;
    std::string tcpClientGameServerStatus;
    std::shared_ptr<net::VkTcpClient> vkTcpClientAccount;
    bool exiting = false;
    /// Seconds of flight before the frame-rate watchdog may end it: building the world makes the
    /// first frames slow on any machine, and they say nothing about the flight's own frame rate.
    static constexpr float WATCHDOG_GRACE_SECONDS = 5.0f;
    /// Game time since the first after-update of this flight.
    float flightSeconds = 0.0f;
    /// The player's pilot: writes the player aircraft's controls from the hands read each frame.
    VkPlayerPilot pilot;
    /// The writer this controller gave the player's aircraft (the pilot, or what the flight put there).
    VkControlsWriter* playerWriter_ = nullptr;
    bool spaceTriggerDown = false;
    bool fireButtonDown = false;
    engine::GameObject* environmentController = nullptr;
    VkTimeOfDay* vkEnvironmentController = nullptr;
    bool setCurrentTimeBlocked = true;
    bool hasSetCurrentTime = false;
    /// Frames since the log last changed.
    int logRowsCounter = 0;
    /// Keep-alive frame counter.
    int pingCounter = 0;
    VkDelay chaseBackDelay;
    int currentPadlockTargetIndex = 0;
    /// Seconds before the hangar scene loads.
    int waitForHangarScene = 2;

    /// Screen brightness 0..1 as `.SB` reports it (the desktop has no brightness control: 1).
    static inline float screenBrightness = 1.0f;

    // --- accessors ---
    int getGameMode() const { return _gameMode; }
    void setGameMode(int mode) { _gameMode = mode; }
    /// Finds the main camera's flight camera first when none is known.
    VkFlightCamera* getVkCamera();
    VkFlightMap* getVkMapController() const { return _vkMapController; }
    engine::GameObject* getPlayerAircraft() const { return _playerAircraft; }
    void setPlayerAircraft(engine::GameObject* aircraft) { _playerAircraft = aircraft; }
    VkAircraft* getPlayerVkAircraft() const { return _playerVkAircraft; }
    /// The player's aircraft, also for the world's objects through the scene's flight context.
    void setPlayerVkAircraft(VkAircraft* aircraft);

    /// The template of a type tag: FOKDR1, CAMEL, FOKD7, SE5A, PUP, ALBD3, FOKE and DH2 take their
    /// own; any other text (also "PUP_TRN") the trainer's.
    const engine::Template* templateFor(const std::string& type) const;

    /// Queued until the account connection is authenticated, then sent oldest first.
    void enqueueAccountServerMessage(const std::string& msg);
    void onFireButtonDown() { fireButtonDown = true; }
    void onFireButtonUp() { fireButtonDown = false; }

    /// The UI messages of every in-flight button, key shortcut and other UI request.
    void OnMessage(const std::string& msg) override;
    /// An aircraft's event: a debug line, and the text goes to the log.
    void OnMessage(engine::GameObject& sender, const std::string& type, const std::string& msg) override;
    void OnDamage(const VkDamageItem& damageItem) override {}

    /// The command line's submit.
    void OnEndEdit(const std::string& text);
    void OnValueChangedFire();
    void OnValueChangedRudder();
    void OnValueChangedExponential();
    void OnValueChangedAileron();
    void OnValueChangedElevator();
    void OnValueChangedScale();
    void OnValueChangedFov();
    void OnValueChangedAutoMix();
    void OnValueChangedAileronTilt();
    void OnValueChangedElevatorTilt();

    /// Adds a row to the log (not when it repeats the last row) and keeps the row limit.
    void Log(const std::string& text);
    void ClearLog();
    /// The rich text of the log: one coloured line per row.
    std::string renderLog() const;
    /// Shows the control layout for the current control and GUI modes.
    void setGuiState();
    /// Waits waitForHangarScene seconds, then loads "HangarScene" and waits for it.
    engine::Routine LoadHangarScene();

    void StartBase();
    void UpdateBase();
    void LateUpdateBase();
    void OnDestroyBase();
    /// Stops being the current scene (and the world's view of it) when it still is.
    void releaseScene();

    // --- pause (offline flights) ---
    /// P (a gamepad's Back) pauses or resumes an offline flight; an online flight says it cannot.
    void togglePause();
    /// An offline flight also holds still while a dialog waits for the player (window runs).
    void setDialogPause(bool on) { pausedByDialog_ = on; }
    /// The simulation is frozen (game time stands, no physics steps).
    bool isPaused() const { return pausedApplied_; }
    /// Offline flights can pause; online flights share the sky and cannot.
    virtual bool canPause() const { return false; }

    // --- what derived scenes refine ---
    std::vector<VkAircraft*> getCloseEnemyAircrafts(int n) override { return {}; }
    /// One text received on the account connection: runs the handler registered for its command;
    /// a text without one is dropped with a debug line.
    void processMessage(std::string_view text);
    /// Registers the handler of one account-server message (replacing any earlier one). The base takes
    /// PL_RES and GAME_TIME; derived scenes add theirs in their constructors, an arena's game-play
    /// controller when it starts.
    void onAccountMessage(net::Command c, std::function<void(const net::Incoming&)> handler);
    /// Account-server messages that could not be used so far.
    std::int64_t droppedMessages() const { return droppedMessages_; }
    /// The .HELP text: the help line of every dot command that has one, in table order.
    std::string GetHelp() const;
    /// Runs a command line. Rows with a fixed number of words after the key are tried first, in table
    /// order, then the rows that take any words; a row that refuses its words lets the search go on.
    /// False when no row took the line.
    bool ProcessCommand(const std::string& cmd);

    /// One row of the dot commands.
    struct DotCommand {
        static constexpr int ANY_ARGUMENTS = -1;
        /// ".CAMS", matched without regard to case; "" matches every key. `alias` is a second spelling.
        std::string_view key;
        std::string_view alias;
        /// Words after the key, or ANY_ARGUMENTS.
        int arguments = 0;
        /// Its lines in the help text ("" keeps it out of the help).
        std::string_view help;
        /// Gets the words after the key (split at single blanks) and the whole line; false when it does
        /// not take them. A row without an action only adds its help lines.
        std::function<bool(const std::vector<std::string>& args, const std::string& line)> run;
    };

    /// Where the account connection goes: the "server" and "base-port" options when given, else
    /// the built-in host and port.
    static std::string accountHost();
    static int accountPort();

protected:
    /// Sends on the account connection.
    void sendAccount(const std::string& msg);
    /// "touch": the open menu stays open.
    void touchMenu();
    void menuTime(double seconds) { maxmMenuTime = seconds; }
    void closeAllPanels();
    void pickPadlockTarget();
    /// Reads the sticks, tilt, sliders and keys into the player's pilot.
    void readPilotHands();
    void updateTopTexts();
    void updateMissionAreaWarning();
    void drainAccountMessages();
    /// Counts a server message that could not be used; the log gets the first and then every
    /// thousandth, by their size only (a hostile server could otherwise fill it).
    void noteDroppedMessage(std::string_view what, std::size_t bytes);
    /// Adds a dot command after the others; the base's rows come from its constructor.
    void addDotCommand(DotCommand command);
    /// Gives the first row of `key` another action, keeping its place and help (a scene's own .HELP).
    void setDotCommandAction(std::string_view key, decltype(DotCommand::run) run);
    void readKeyboard();
    /// The cog-wheel menu from the keyboard and gamepad while it is open: arrows (the d-pad, whose
    /// up and down are S and X) move the focus, Return or Space (A) press, Backspace (B) closes.
    /// True when the menu is open and took this frame's keys.
    bool readMenuKeys();
    void startHangarReturn(bool logExit);

    /// Extra rudder from the keyboard ("," left, "." right), -1..1.
    static float keyboardRudder();

    /// Freezes or frees game time by the pause wishes (never while leaving the flight).
    void applyPause();

private:
    std::int64_t droppedMessages_ = 0;

    bool autoPilotCommand(const std::string& word);

    void onHandshakeAnswer(const net::Incoming& in);
    void onGameTime(const net::Incoming& in);

    VkMenuKeyboard menuKeys_;

    bool pausedByPlayer_ = false;
    bool pausedByDialog_ = false;
    bool pausedApplied_ = false;
    static constexpr int FRAMES_AFTER_PAUSE = 60;
    int framesSincePause_ = FRAMES_AFTER_PAUSE;

    std::int64_t seenConnectAttempts_ = 0;
    net::Dispatcher<const net::Incoming> accountHandlers_;
    std::vector<DotCommand> dotCommands_;
    void addBaseDotCommands();
};
