// The friendly arena's scene, headless: the flight school's lessons step by step with their
// timers, highlights and rewards, challenge 1's landings, and a scripted race over the AF04 gates.

#include "authoring/FriendlyArenaScene.hpp"
#include "FriendlyRaceCourse.hpp"
#include "scenes/flight/FlightSceneFixture.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/VirtualStick.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkFlightContext.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/friendly/VkFriendlyArenaGamePlayController.hpp"
#include "scenes/friendly/VkStopwatchText.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "world/VkObjectFlash.hpp"
#include "world/VkRaceController.hpp"

#include <string>
#include <vector>

namespace {

using engine::Vec3;
using PS = VkPlayerSettings;
using SS = VkSessionState;
using Play = VkFriendlyArenaGamePlayController;
using friendlytest::flyThrough;

// Drives the whole arena scene without a window: a test puts its choice into the static session
// and player state, load() builds a new engine and scene from it, and ticks of 0.02 s move it
// forward. Input reaches the game as key presses, as log lines handed to the play controller, or
// as an aircraft placed frame by frame through the gates. Results are read back from the
// controller's state numbers, the dialog, the info texts, the player's settings and the queue of
// outgoing account messages. Session and player values must be set before load(), because the
// scene takes its mode from them while it starts.
class FriendlyArenaTest : public FlightSceneFixture {
protected:
    void SetUp() override {
        FlightSceneFixture::SetUp();
        engine::Application::setOption("headless", "1");
        // Set before any scene loads: the tests take the first open dialog to be the lesson's,
        // challenge's or race's own.
        engine::Prefs::setString("ShowControlDialog", "NO");
        registerFriendlyArenaScene();
        // Id, token, name and aircraft come back in the expected messages, such as
        // "42;;token;;RACE1;;PUP_TRN", so a change here breaks those comparisons.
        PS::PlayerName = "Pupil";
        PS::PlayerId = "42";
        PS::PlayerToken = "token";
        PS::CurrentAircraft = "PUP_TRN";
        // The base for the reward sums: a lesson makes 5 gold 7, the challenge's first completion
        // makes it 8, and a repeat makes 500 funds 650.
        PS::Gold = 5;
        PS::Funds = 500;
    }

    // Replaces the engine of an earlier call, so a loop over cases gets a new scene each time and
    // references from the previous round must not be used again. Clock and random seed are fixed
    // before the scene loads, which makes its start repeatable. The check is an EXPECT because
    // gtest's ASSERT macros need a function that returns void.
    Play& load() {
        engine_ = std::make_unique<engine::Engine>();
        engine::Time::useVirtualClock(1'700'000'000'000);
        engine::Random::seed(3);
        engine_->loadScene("FriendlyArenaScene");
        tick();
        Play* p = scene().findObjectOfType<Play>();
        EXPECT_NE(p, nullptr);
        play_ = p;
        return *p;
    }

    VkDialogController& dialog() { return *play_->vkDialogController; }
    // A closed dialog gives an empty string, so a comparison with a lesson text fails instead of
    // matching text left over from the last dialog.
    std::string dialogText() { return dialog().isOpen() ? dialog().panelText->text() : std::string(); }
    std::string dialogTitle() { return dialog().isOpen() ? dialog().titleText->text() : std::string(); }
    /// "Ok" as the player gives it: Return on the open dialog.
    void answer() {
        // The ASSERT leaves this helper but not the test, which goes on and fails at its next
        // state check as well.
        ASSERT_TRUE(dialog().isOpen());
        engine::Input::tapKey("Return");
        tick(2);
    }
    // Adding 0.5 rounds to the nearest frame where the cast alone would cut off: 7.5 s gives
    // 375.5, hence 375 frames.
    void seconds(float s) { tick(static_cast<int>(s * 50.0f + 0.5f)); }
    // Searches without removing anything, so counts add up over the whole flight; that is what
    // lets a test show that a message was sent just once.
    std::vector<std::string> queued(Play& p, const std::string& part) {
        std::vector<std::string> out;
        for (const std::string& m : p.sceneController->outgoingAccountMessages)
            if (m.find(part) != std::string::npos) out.push_back(m);
        return out;
    }
    /// A line of the player's aircraft as its landing code publishes it.
    void logLine(Play& p, const std::string& line) {
        // Calls the controller directly, so no real landing is needed, then runs one frame for
        // what the controller does in its update.
        p.OnMessage(p.sceneController->getPlayerVkAircraft()->gameObject(), "LOG", line);
        tick();
    }

    /// Simulated seconds until `done` holds (at most a minute).
    template <class F> float secondsUntil(F done) {
        // Tests the condition before each frame, so the result is 0 when it already holds, and
        // gives up after 3000 frames of 0.02 s. A step that takes 401 frames returns 8.02.
        int frames = 0;
        while (!done() && frames < 3000) {
            tick();
            ++frames;
        }
        EXPECT_TRUE(done());
        return static_cast<float>(frames) * 0.02f;
    }

    // Found anew by each load(); dialog() and the helpers built on it need a load() first.
    Play* play_ = nullptr;
};

// Odd states show a dialog and wait for an answer; even states let the player try the control
// until a timer opens the next dialog. State 10 is the end. In states 2 and 4 the timer counts
// from the moment the flash is put out, in state 6 from the answer.
TEST_F(FriendlyArenaTest, LessonOneFollowsTheControlsThePlayerMoves) {
    SS::selected_friendly_lesson = "lesson_1";
    Play& p = load();
    VkAircraft* ac = p.sceneController->getPlayerVkAircraft();
    ASSERT_NE(ac, nullptr);
    EXPECT_EQ(ac->currentAirState, VkAircraft::STATE_AIR_AIRBORNE);
    EXPECT_FLOAT_EQ(p.sceneController->throttleSlider->value(), 0.75f);
    EXPECT_EQ(VkFlightContext::of(scene()).gameMode, VkFlightContext::GAME_MODE_FRIENDLY);
    tick();
    EXPECT_EQ(p.fs_state, 1);
    EXPECT_EQ(dialogTitle(), "Flight School");
    EXPECT_EQ(dialogText(), p.texts.fs_01_01);

    // The throttle flashes until the player moves it, however long that takes.
    answer();
    EXPECT_EQ(p.fs_state, 2);
    EXPECT_TRUE(p.throttleFlash->IsEnabled());
    // 12 s is well past the 8 s step, so an unchanged state shows that the timer does not run
    // while the throttle still flashes.
    seconds(12);
    EXPECT_EQ(p.fs_state, 2);
    EXPECT_TRUE(p.throttleFlash->IsEnabled());
    engine::Input::pressKey("A");
    tick(3);
    engine::Input::releaseKey("A");
    EXPECT_FALSE(p.throttleFlash->IsEnabled()) << "the throttle's value change ends its flash";
    // Brackets the timer: 7.5 s after the key the step still holds, and one second more, at 8.5 s,
    // has ended it.
    seconds(7.5f);
    EXPECT_EQ(p.fs_state, 2) << "8 s after the flash";
    seconds(1);
    EXPECT_EQ(p.fs_state, 3);
    EXPECT_EQ(dialogText(), p.texts.fs_01_02);

    answer();
    EXPECT_EQ(p.fs_state, 4);
    EXPECT_TRUE(p.trimFlash->IsEnabled());
    // Longer than the 8 s step again, this time for the trim, which also waits for its control to
    // be used.
    seconds(9);
    EXPECT_EQ(p.fs_state, 4);
    engine::Input::pressKey("X");
    tick(2);
    engine::Input::releaseKey("X");
    EXPECT_FALSE(p.trimFlash->IsEnabled());
    seconds(8.5f);
    EXPECT_EQ(p.fs_state, 5);
    EXPECT_EQ(dialogText(), p.texts.fs_01_03);

    // The stick pad flashes while the step timer runs; the stick's use ends the flash.
    answer();
    EXPECT_EQ(p.fs_state, 6);
    EXPECT_TRUE(p.padFlash->IsEnabled());
    engine::Input::pressKey("Up");
    tick(20);
    engine::Input::releaseKey("Up");
    EXPECT_FALSE(p.padFlash->IsEnabled());
    // A plain 8 s is enough here, since the 20 frames of held stick (0.4 s) already counted: at
    // least 8.4 s have passed since the answer.
    seconds(8);
    EXPECT_EQ(p.fs_state, 7);
    EXPECT_EQ(dialogText(), p.texts.fs_01_04);

    answer();
    EXPECT_EQ(p.fs_state, 8);
    ASSERT_NE(p.sceneController->stickSettings, nullptr);
    EXPECT_TRUE(p.sceneController->stickSettings->activeSelf()) << "the sensitivity panel is open";
    seconds(8.5f);
    EXPECT_EQ(p.fs_state, 9);
    // The step that opened the sensitivity panel must also clear the menu away before the closing
    // dialog appears.
    EXPECT_FALSE(p.sceneController->topMenu->activeSelf());
    EXPECT_EQ(dialogText(), p.texts.fs_01_05_1 + p.texts.fs_01_05_2);

    answer();
    EXPECT_EQ(p.fs_state, 10);
    // Finished lessons are kept as numbers, each closed by "|". The reward is paid on the answer
    // to the last dialog, and both the new list and the new gold total are queued for the account
    // server.
    EXPECT_EQ(PS::flightSchool, "1|");
    EXPECT_EQ(PS::Gold, 7);
    EXPECT_EQ(queued(p, "FlightSchool;;1|").size(), 1u);
    EXPECT_EQ(queued(p, ";;Gold;;7").size(), 1u);
    // Two and a half times the length of a step, so a timer left running in the final state would
    // show up as a state change or a dialog.
    seconds(20);
    EXPECT_EQ(p.fs_state, 10) << "the lesson is over; the player flies on";
    EXPECT_FALSE(dialog().isOpen());
}

// Flies lesson 2 with three histories. The reward depends on whether "2|" is already in the list:
// "1|" lacks it, so gold rises from 5 to 7 and the list becomes "1|2|", while "1|2|" leaves gold,
// list and message queue untouched.
TEST_F(FriendlyArenaTest, LessonsRewardOnlyTheFirstTime) {
    struct Case {
        const char* lesson;
        const char* before;
        int gold;
        const char* after;
    };
    const Case cases[] = {
        {"lesson_2", "", 7, "2|"},
        {"lesson_2", "1|2|", 5, "1|2|"},
        {"lesson_2", "1|", 7, "1|2|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lesson) + " after '" + c.before + "'");
        // The previous round left its session, list and gold behind in static state, so all of it
        // is set again before the next load().
        SS::resetToStartValues();
        SS::selected_friendly_lesson = c.lesson;
        PS::flightSchool = c.before;
        PS::Gold = 5;
        Play& p = load();
        tick();
        EXPECT_EQ(dialogText(), p.texts.fs_02_01);
        answer();
        EXPECT_TRUE(p.mapFlash->IsEnabled());
        seconds(8.5f);
        EXPECT_EQ(dialogText(), p.texts.fs_02_02);
        answer();
        EXPECT_EQ(p.fs_state, 4);
        // Neither the take-off nor a landing at another field moves state 4; it waits for the
        // landing at AF01.
        logLine(p, "TAKE OFF");
        logLine(p, "LANDED AF02 0 Kills");
        EXPECT_EQ(p.fs_state, 4) << "only AF01 counts";
        logLine(p, "LANDED AF01 0 Kills");
        // The landing changes the state, and a further frame is allowed for the dialog that
        // belongs to it.
        tick();
        EXPECT_EQ(p.fs_state, 5);
        EXPECT_EQ(dialogText(), p.texts.fs_02_03);
        answer();
        // State 6 waits for a take-off, so repeating the landing that ended state 4 must not
        // advance it.
        logLine(p, "LANDED AF01 0 Kills");
        EXPECT_EQ(p.fs_state, 6);
        logLine(p, "TAKE OFF");
        tick();
        EXPECT_EQ(p.fs_state, 7);
        const bool first = std::string(c.before).find("2|") == std::string::npos;
        // The second half of the text is added when the reward is due; a repeat gets the first
        // half alone.
        EXPECT_EQ(dialogText(), first ? p.texts.fs_02_04_1 + p.texts.fs_02_04_2 : p.texts.fs_02_04_1);
        answer();
        EXPECT_EQ(p.fs_state, 8);
        EXPECT_EQ(PS::flightSchool, c.after);
        EXPECT_EQ(PS::Gold, c.gold);
        EXPECT_EQ(queued(p, "FlightSchool").size(), first ? 1u : 0u);
    }
}

// The first steps wait for answers and 8 s timers; from state 8 to 13 the views change by timer
// alone, with no dialog between. The drone placed ahead of the player serves as the target for the
// padlock view.
TEST_F(FriendlyArenaTest, LessonThreeWalksThroughTheViewsOnItsTimers) {
    SS::selected_friendly_lesson = "lesson_3";
    Play& p = load();
    tick();
    VkAircraft* drone = p.targetDrone.vkAircraft.get();
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->vkName, "SYSTEM.DRONE");
    EXPECT_EQ(drone->vkTeam, "BRAVO");
    EXPECT_EQ(drone->autoType, VkAircraft::AUTO_LOITER);
    // The drone circles a point 500 units from the player's spawn along z, the distance at which
    // the padlock view has to find it.
    EXPECT_NEAR(drone->desiredAutoLoiterPosition.z -
                    p.sceneController->playerSpawnPosition->transform().position().z,
                500.0f, 1.0f);
    VkFlightCamera* cam = p.sceneController->getVkCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(dialogText(), p.texts.fs_03_01);
    answer();
    EXPECT_TRUE(p.sceneController->cameraSettings->activeSelf()) << "the camera panel is open";
    seconds(8.5f);
    EXPECT_EQ(dialogText(), p.texts.fs_03_02);
    answer();
    // The lesson moves the view by forcing the camera's joystick input, x for panning and later y
    // for zoom, so no key is pressed here.
    EXPECT_EQ(cam->getJoystickView()->forcedInput().x, 1.0f) << "the chase view pans";
    seconds(8.5f);
    EXPECT_EQ(dialogText(), p.texts.fs_03_03);
    answer();
    EXPECT_EQ(cam->GetCameraMode(), CAMERA_MODE_TOWER);
    seconds(8.5f);
    EXPECT_EQ(dialogText(), p.texts.fs_03_04);
    answer();
    EXPECT_EQ(p.fs_state, 8);
    EXPECT_EQ(cam->GetCameraMode(), CAMERA_MODE_CHASE);
    // The demonstration: 8 s per view, the step timer begun again at every step.
    struct Step {
        int state;
        int mode;
    };
    const Step steps[] = {{9, CAMERA_MODE_COCKPIT},
                          {10, CAMERA_MODE_COCKPIT},
                          {11, CAMERA_MODE_COCKPIT},
                          {12, CAMERA_MODE_PADLOCK},
                          {13, CAMERA_MODE_CHASE}};
    for (const Step& s : steps) {
        // 8.02 s is 401 frames, and the tolerance admits 399 to 403. That leaves room for the
        // frames answer() has already run before the first measurement starts.
        EXPECT_NEAR(secondsUntil([&] { return p.fs_state == s.state; }), 8.02f, 0.05f) << "state " << s.state;
        EXPECT_EQ(cam->GetCameraMode(), s.mode) << "state " << s.state;
        if (s.state == 10) EXPECT_TRUE(cam->getLookBack());
        if (s.state == 11) EXPECT_FALSE(cam->getLookBack());
        if (s.state == 12)
            EXPECT_EQ(cam->getObjectTarget(), &drone->gameObject()) << "padlocked on the drone";
    }
    EXPECT_EQ(dialogText(), p.texts.fs_03_05);
    answer();
    EXPECT_EQ(cam->GetCameraMode(), CAMERA_MODE_PADLOCK);
    // Then 1.5 s per zoom step and a 6 s wait.
    EXPECT_NEAR(secondsUntil([&] { return p.fs_state == 15; }), 1.52f, 0.05f);
    EXPECT_EQ(cam->getJoystickView()->forcedInput().y, -1.0f) << "zoom in";
    EXPECT_NEAR(secondsUntil([&] { return p.fs_state == 16; }), 1.52f, 0.05f);
    EXPECT_EQ(cam->getJoystickView()->forcedInput().y, 1.0f) << "zoom out";
    EXPECT_NEAR(secondsUntil([&] { return p.fs_state == 17; }), 1.52f, 0.05f);
    EXPECT_NEAR(secondsUntil([&] { return p.fs_state == 18; }), 6.02f, 0.05f);
    EXPECT_EQ(cam->GetCameraMode(), CAMERA_MODE_CHASE);
    // The forced zoom must be back at zero when the demonstration ends, or the view would go on
    // zooming under the player's hands.
    EXPECT_EQ(cam->getJoystickView()->forcedInput().y, 0.0f);
    EXPECT_EQ(dialogText(), p.texts.fs_03_06_1 + p.texts.fs_03_06_2);
    answer();
    EXPECT_EQ(p.fs_state, 19);
    EXPECT_EQ(PS::flightSchool, "3|");
}

// The state number tells which field is due: states 1 to 5 wait for AF02 to AF06, and 7 to 10 for
// AF07 to AF10. The landing at AF06 goes straight to 7, so the offset between state and field
// changes there. State 11 waits for the return to AF01, 12 is the finish, 13 the result dialog and
// 14 the end.
TEST_F(FriendlyArenaTest, ChallengeOneLandsEverywhereInOrder) {
    struct Case {
        const char* what;
        const char* done;
        int gold;
        int funds;
        const char* reward;
    };
    const Case cases[] = {
        {"first completion", "", 8, 500, "You are rewarded 3 gold for the effort.\n"},
        {"a repeat", "1|", 5, 650, "You are rewarded 150 funds for the effort.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SS::resetToStartValues();
        SS::selected_friendly_challange = "challange_1";
        // Deliberately a different field, so that the check for AF01 after loading proves the
        // challenge overrides the player's choice.
        SS::selected_friendly_af = "AF07";
        PS::challanges = c.done;
        PS::Gold = 5;
        PS::Funds = 500;
        Play& p = load();
        EXPECT_EQ(SS::selected_friendly_af, "AF01")
            << "the challenge starts at AF01, as the briefing names it";
        VkAircraft* ac = p.sceneController->getPlayerVkAircraft();
        const Vec3 af01 = p.afSpawns[0]->transform().position();
        EXPECT_LT(glm::length(ac->gameObject().transform().position() - af01), 1.0f);
        EXPECT_EQ(ac->currentAirState, VkAircraft::STATE_AIR_ONGROUND);
        tick();
        EXPECT_EQ(dialogTitle(), "Challange");
        EXPECT_EQ(p.sceneController->gamePlayInfoText->text(), "LAND AT AF02");
        answer();
        EXPECT_EQ(p.ch_01_state, 1);
        EXPECT_TRUE(p.challange1_stopwatch.running);

        logLine(p, "LANDED AF03 0 Kills");
        EXPECT_EQ(p.ch_01_state, 1) << "out of order";
        logLine(p, "LANDED AF02 0 Kills");
        EXPECT_EQ(p.ch_01_state, 2);
        EXPECT_EQ(p.sceneController->gamePlayInfoText->text(), "LAND AT AF03");
        // Past the 8 s for which the landing hint is shown. The text can be compared exactly
        // because no frame runs between drawing it and reading the stopwatch.
        seconds(8.5f);
        EXPECT_EQ(p.sceneController->gamePlayInfoText->text(),
                  vkStopwatchText(p.challange1_stopwatch.elapsedMilliseconds()))
            << "8 s later the running time shows";
        logLine(p, "LANDED AF04 0 Kills");
        EXPECT_EQ(p.ch_01_state, 2) << "AF04 before AF03 changes nothing";
        for (const char* af : {"AF03", "AF04", "AF05"}) logLine(p, std::string("LANDED ") + af + " 0 Kills");
        EXPECT_EQ(p.ch_01_state, 5);
        logLine(p, "LANDED AF06 0 Kills");
        EXPECT_EQ(p.ch_01_state, 7);
        EXPECT_EQ(p.sceneController->gamePlayInfoText->text(), "LAND AT AF07");
        for (const char* af : {"AF07", "AF08", "AF09", "AF10"})
            logLine(p, std::string("LANDED ") + af + " 0 Kills");
        EXPECT_EQ(p.ch_01_state, 11);
        // Puts the total above one minute, so the submitted time has a minutes part that is not
        // zero.
        seconds(60);
        // Names the right field but with ENEMY before it, so a match on "AF01" alone would wrongly
        // finish the challenge.
        logLine(p, "LANDED ENEMY AF01 0 Kills");
        EXPECT_EQ(p.ch_01_state, 11);
        // Sent without logLine(), whose extra frame would already move on to state 13. This way
        // state 12 and the stopped stopwatch can be seen, and the time read here is the one the
        // dialog and the message must carry.
        p.OnMessage(p.sceneController->getPlayerVkAircraft()->gameObject(), "LOG", "LANDED AF01 0 Kills");
        EXPECT_EQ(p.ch_01_state, 12);
        EXPECT_FALSE(p.challange1_stopwatch.running);
        const std::int64_t millis = p.challange1_stopwatch.elapsedMilliseconds();
        tick();
        EXPECT_EQ(p.ch_01_state, 13);
        EXPECT_EQ(PS::Gold, c.gold);
        EXPECT_EQ(PS::Funds, c.funds);
        // Holds for both cases: a repeat adds no second "1|" to the list, though its time is
        // submitted like the first.
        EXPECT_EQ(PS::challanges, "1|");
        EXPECT_EQ(dialogText(), std::string("Congratulations challange 1 is completed.\n") + c.reward +
                                    "\nYour time: " + vkStopwatchText(millis));
        const auto add = queued(p, "PLAYER_RACE_SCORE_ADD_REQ");
        ASSERT_EQ(add.size(), 1u);
        EXPECT_EQ(add[0], "PLAYER_RACE_SCORE_ADD_REQ::42;;token;;CHALLANGE1;;PUP_TRN;;" +
                              std::to_string(millis) + ";;" + vkStopwatchText(millis));
        answer();
        EXPECT_EQ(p.ch_01_state, 14);
    }
}

TEST_F(FriendlyArenaTest, ScriptedRaceOverTheCourseCountsLapsAndSubmitsTheTime) {
    SS::selected_friendly_af = "AF04";
    SS::race_score = "Top :\nace          CAMEL        03:10:02\n";
    Play& p = load();
    tick();
    EXPECT_EQ(dialogTitle(), "AF04 Racing");
    EXPECT_EQ(dialogText(), VkFlightSchoolTexts::af04_race_message);
    // The question stands on "NO" at first, so Return alone would skip the scores; Right moves to
    // "YES" and Return confirms it.
    engine::Input::tapKey("Right"); // "YES": the current scores
    tick();
    answer();
    EXPECT_EQ(dialogText(), SS::race_score);
    answer();
    EXPECT_FALSE(dialog().isOpen());
    seconds(2);
    EXPECT_FALSE(dialog().isOpen()) << "the introduction shows once per flight";

    VkAircraft* ac = p.sceneController->getPlayerVkAircraft();
    // flyThrough() sets positions itself; on a kinematic body gravity and aerodynamic forces do
    // not pull the aircraft off the line between frames.
    ac->rigidBody->setKinematic(true);
    auto ticks = [this](int n) { tick(n); };
    VkRaceController& race = *p.vkRaceController;

    // Another player's proxy through the start gate changes nothing.
    VkAircraft* proxy = nullptr;
    {
        engine::GameObject& o = scene().instantiate(*p.sceneController->templateFor("PUP"), Vec3(0, 200, 0),
                                                    engine::Quat(1, 0, 0, 0));
        proxy = o.getComponent<VkAircraft>();
        // Marked as a proxy before it reaches a gate, since that flag is what must keep it from
        // starting the player's race.
        proxy->proxy = true;
        proxy->rigidBody->setKinematic(true);
        flyThrough(scene(), *proxy, {"RaceGateStart", "RaceGate1"}, ticks);
    }
    EXPECT_EQ(race.currentLap, 0);

    const std::vector<std::string>& lap = friendlytest::kLap;
    flyThrough(scene(), *ac, {"RaceGateStart"}, ticks);
    EXPECT_EQ(race.currentLap, 1);
    EXPECT_TRUE(race.stopwatch.running);
    // rfind with position 0 tests the beginning of the text. "00:0" leaves the last digits open,
    // as about 2 s have run since the gate.
    EXPECT_EQ(p.sceneController->gamePlayInfoText->text().rfind("Lap 1/3 00:0", 0), 0u);
    flyThrough(scene(), *ac, {"RaceGate2"}, ticks);
    // currentGate is the last gate passed in order, so it stays at the start while RaceGate1 is
    // due.
    EXPECT_EQ(race.currentGate, "RaceGateStart") << "a gate out of order";
    for (int l = 1; l <= 3; ++l) {
        if (l == 3) {
            // The finish is timed as it is passed: no flying on after the last gate.
            flyThrough(scene(), *ac, {lap.begin(), lap.end() - 1}, ticks);
            flyThrough(scene(), *ac, {"RaceGateStart"}, ticks, 0);
            break;
        }
        flyThrough(scene(), *ac, lap, ticks);
        if (l < 3)
            EXPECT_EQ(
                p.sceneController->gamePlayInfoText->text().rfind("Lap " + std::to_string(l + 1) + "/3 ", 0),
                0u);
    }
    EXPECT_FALSE(race.stopwatch.running);
    const std::int64_t millis = race.stopwatch.elapsedMilliseconds();
    // Each gate 111 frames (2.22 s) after the previous: 19 after the start, one of them out of order.
    EXPECT_NEAR(static_cast<double>(millis), 19 * 2220.0, 100.0);
    const std::string time = vkStopwatchText(millis);
    EXPECT_EQ(p.sceneController->gamePlayInfoTextRows->text(), "Finished on " + time + "\n" + SS::race_score);
    EXPECT_EQ(p.sceneController->gamePlayInfoText->text(), "");
    const auto add = queued(p, "PLAYER_RACE_SCORE_ADD_REQ");
    ASSERT_EQ(add.size(), 1u);
    EXPECT_EQ(add[0], "PLAYER_RACE_SCORE_ADD_REQ::42;;token;;RACE1;;PUP_TRN;;" + std::to_string(millis) +
                          ";;" + time);
    const auto chat = queued(p, "PL_MSGA_REQ");
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0], "PL_MSGA_REQ::42;;Pupil;;Finished race on " + time + " in PUP_TRN;;");
    // One more than the three laps stands for a finished race, until the course sets itself back
    // to 0.
    EXPECT_EQ(race.currentLap, 4);
    EXPECT_NEAR(secondsUntil([&] { return race.currentLap == 0; }), 8.0f, 0.2f)
        << "8 s later the course is ready again";
    EXPECT_EQ(p.sceneController->gamePlayInfoTextRows->text(), "");
    EXPECT_EQ(queued(p, "PLAYER_RACE_SCORE_ADD_REQ").size(), 1u) << "one submission per race";

    // Leaving the flight closes its mission log for the hangar.
    const auto mission = SS::vkMissionLogg;
    ASSERT_TRUE(mission);
    EXPECT_EQ(mission->scene, "Friendly");
    EXPECT_EQ(mission->aircraft, "PUP_TRN");
    engine_->loadEmptyScene("AfterTheFlight");
    // The scripted flight lasts about 57 s: 2 s after the introduction, 4.4 s for the proxy, 42.4
    // s for the race and 8 s until the reset.
    EXPECT_GT(mission->endTime, mission->startTime + 50'000);
    EXPECT_EQ(mission->dmgStateString(), "NONE");
}

} // namespace

namespace {

// The account server's answers to a submitted time and to the score request, as received: a refusal
// is shown, a malformed answer is dropped, and nothing of either is taken half.
TEST_F(FriendlyArenaTest, RaceAnswersShowRefusalsAndDropWhatIsMalformed) {
    SS::selected_friendly_af = "AF04";
    SS::race_score = "Top :\nace          CAMEL        03:10:02\n";
    Play& p = load();
    VkFlightSceneControllerBase& c = *p.sceneController;
    auto logHas = [&](const std::string& part) {
        for (const std::string& r : c.logRows)
            if (r.find(part) != std::string::npos) return true;
        return false;
    };
    struct Case {
        const char* payload;
        const char* logLine;
        bool scoresAsked;
    };
    // A refusal without a reason falls back to "refused". Only the accepted time asks for the
    // score list again, as only then can the list have changed.
    const Case adds[] = {
        {"FAILED;;Time below the course minimum.", "TIME NOT STORED: Time below the course minimum.", false},
        {"FAILED", "TIME NOT STORED: refused", false},
        {"OK;;RACE1;;02:10:04", "TIME STORED RACE1 02:10:04", true},
    };
    for (const Case& k : adds) {
        SCOPED_TRACE(k.payload);
        // Emptied for each answer so that the count below belongs to this one. The log rows stay,
        // which does no harm because the three expected lines differ.
        c.outgoingAccountMessages.clear();
        c.processMessage(net::message(net::Command::PLAYER_RACE_SCORE_ADD_RES, k.payload));
        EXPECT_TRUE(logHas(k.logLine));
        EXPECT_EQ(queued(p, "PLAYER_RACE_SCORE_REQ").size(), k.scoresAsked ? 1u : 0u);
    }
    const std::string before = SS::race_score;
    // Nothing at all, too few fields, a status other than OK, and a list for another course; none
    // may touch the scores already held.
    for (const char* bad :
         {"", "OK", "OK;;RACE1", "NOK;;RACE1;;-;;;;a\tb\tc", "OK;;CHALLANGE1;;-;;;;a\tb\tc"}) {
        SCOPED_TRACE(bad);
        c.processMessage(net::message(net::Command::PLAYER_RACE_SCORE_RES, bad));
        EXPECT_EQ(SS::race_score, before);
    }
    c.processMessage(net::message(net::Command::PLAYER_RACE_SCORE_RES, "OK;;RACE1;;-;;;;new\tPUP\t02:10:04"));
    // The new list replaces the old one entirely. Tabs become columns 13 characters wide: "new"
    // and "PUP" are each followed by ten spaces.
    EXPECT_EQ(SS::race_score, "Top :\nnew          PUP          02:10:04\n");
    tick(10);
    EXPECT_EQ(p.vkRaceController->currentLap, 0) << "the course goes on";
}

} // namespace
