#pragma once

#include "engine/core/Component.hpp"
#include "flight/VkEventHandler.hpp"
#include "flight/model/VkDelay.hpp"
#include "net/Message.hpp"
#include "scenes/flight/TargetDrone.hpp"
#include "scenes/friendly/VkFlightSchoolTexts.hpp"
#include "world/VkRaceController.hpp"

#include <array>
#include <functional>
#include <string>

namespace engine {
class GameObject;
}
class VkDialogController;
class VkFlightSceneControllerBase;
class VkObjectFlash;

/// The friendly arena's game play: guns do no damage, every airfield is the player's side, and the
/// friendly briefing's choice runs one guided activity — a flight-school lesson (three lessons of
/// dialogs, highlighted controls and timers), challenge 1 (a timed tour landing at every airfield)
/// or the air race at AF04 (three laps through the course's gates). A completed lesson or challenge
/// pays once in gold (a repeated challenge 150 funds); challenge and race times go to the account
/// server's score lists, whose answer is shown.
///
/// It sets the flight up before the scene controller's first after-update: the game mode, the arena
/// connection, the player's aircraft at the chosen airfield (or in the air for a lesson), lesson 3's
/// loitering aircraft, the camera, the mission log and the cloud layers.
class VkFriendlyArenaGamePlayController : public engine::Component, public VkEventHandler {
public:
    static inline const std::string FLIGHT_SCHOOL_TITLE = "Flight School";
    static inline const std::string CHALLENGE_TITLE = "Challange";
    static inline const std::string RACE_TITLE = "AF04 Racing";
    static inline const std::string DRONE_NAME = "SYSTEM.DRONE";
    static constexpr int LESSON_GOLD = 2;
    static constexpr int CHALLENGE_GOLD = 3;
    static constexpr int CHALLENGE_REPEAT_FUNDS = 150;
    static constexpr int RACE_LAPS = 3;

    // --- the scene author's references ---
    /// The flight scene's controller (its texts, menus, camera, map and account connection).
    VkFlightSceneControllerBase* sceneController = nullptr;
    /// Opens the arena connection on the friendly port (the online scene controller's); unset in
    /// a flight without the arena.
    std::function<void()> openArenaConnection;
    engine::GameObject* dialogBack = nullptr;
    engine::GameObject* dialogPanel = nullptr;
    VkDialogController* vkDialogController = nullptr;
    /// Spawn point per airfield, AF01 first (any may be null: the scene's spawn point then).
    std::array<engine::GameObject*, 10> afSpawns{};
    VkRaceController* vkRaceController = nullptr;
    VkObjectFlash* throttleFlash = nullptr;
    VkObjectFlash* trimFlash = nullptr;
    VkObjectFlash* padFlash = nullptr;
    VkObjectFlash* mapFlash = nullptr;

    // --- state ---
    bool initiatedMapController = false;
    bool hasInitiatedTowerControllers = false;
    /// The lessons' step timer (lesson 3 changes its duration).
    VkDelay delay;
    /// How long an instruction stays in the game-play text.
    VkDelay gamePlayInfoTextDelay;
    /// How long the race result stays.
    VkDelay raceInfoTextDelay;
    bool addTargetDrone = false;
    /// Lesson 3's loitering aircraft.
    TargetDrone targetDrone;
    int fs_state = 0;
    /// The lesson identifier as read when the controller was created ("lesson_1").
    std::string lesson;
    VkFlightSchoolTexts texts;
    bool fs_02_landed_af01 = false;
    bool fs_02_takeoff_af01 = false;
    int ch_01_state = 0;
    VkStopwatch challange1_stopwatch;
    bool show_race_message = true;
    /// Cloud layers of this flight (heights in world units, cover in percent-like units).
    int cloudheight1 = 0, cloudCover1 = 0, cloudheight2 = 0, cloudCover2 = 0;

    VkFriendlyArenaGamePlayController();

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    void OnMessage(engine::GameObject& sender, const std::string& type, const std::string& msg) override;
    void OnDamage(const VkDamageItem&) override {}

    // --- dialog callbacks ---
    void OnFlightSchoolDialogClose();
    void OnChallangeDialogClose();
    void OnDialogClose();
    void OnShowRacingScores();

    /// The lesson's number 1…3, or 0 when no lesson runs steps (none chosen, or "lesson_4").
    int lessonNumber() const;
    bool lessonSelected() const { return !lesson.empty(); }
    bool challengeSelected() const;
    /// The lesson's completion mark ("1|") is already in the player's flight-school text.
    static bool lessonDone(int n);

    /// The account server's answer to a submitted time, and its score lists.
    void onRaceScoreAdded(const net::Incoming& in);
    void onRaceScores(const net::Incoming& in);

private:
    VkFlightSceneControllerBase& sc() const { return *sceneController; }
    void createPlayerAircraft();
    void placeAtAirfield();
    void placeForLesson();
    void createLessonDrone();

    void showLessonText(const std::string& text);
    void showDialog(const std::string& title, const std::string& text, std::function<void()> ok);
    void closeDialog();
    void setInfo(const std::string& text);
    void setInfoRows(const std::string& text);
    void send(const std::string& msg);

    // The steps of each activity (VkFriendlyFlightSchool.cpp, VkFriendlyChallenge.cpp, VkFriendlyRace.cpp).
    void lessonFrame();
    void lessonClosed();
    void lesson1Frame();
    void lesson1Closed();
    void lesson2Frame();
    void lesson2Closed();
    void lesson3Frame();
    void lesson3Closed();
    /// Appends the lesson's mark and pays its gold when it is new.
    void rewardLesson(int n);
    /// When the delay is DONE: sets it OFF and returns true.
    bool delayDone();
    void cameraTo(int mode);
    void viewStick(float horizontal, float vertical, bool setHorizontal, bool setVertical);

    void challengeFrame();
    void challengeLanded(const std::string& line);
    void raceFrame();

    /// A lesson text is on screen and waits for its "Ok".
    bool lessonTextShowing_ = false;
    bool challengeTextShowing_ = false;
};
