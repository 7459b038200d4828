/*
 * Drives a flight scene controller as a player would, through messages, dot commands, keys, sticks
 * and sliders, and checks what reaches the log rows, the widgets, the aircraft, the camera and the
 * stored settings. Each test first loads a controller: a bare one is enough for the log, the
 * frame-rate watchdog and the way back to the hangar, while tests that touch widgets, aircraft or
 * cameras need the whole test scene. Time moves only through tick, at 20 ms a frame unless a test
 * passes another step, so frame counts stand for exact durations. Settings, session state and
 * preferences are process-wide, so a test that needs a particular start value writes it before
 * loading the controller.
 */
#include "FlightSceneFixture.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/VirtualStick.hpp"
#include "flight/VkAircraft.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/menu/VkDialogController.hpp"

#include <cmath>
#include <vector>

namespace {

// Copies the controller's rows, oldest first, into a vector, so that one comparison checks
// content, order and count together.
std::vector<std::string> rows(const VkFlightSceneControllerBase& c) {
    return {c.logRows.begin(), c.logRows.end()};
}

} // namespace

// --- the log ---

TEST_F(FlightSceneFixture, LogKeepsTheNewestRowsAndSkipsARepeat) {
    auto& c = loadBareController();
    c.ClearLog();
    // Four rows go in and three stay, so the start limit is three and the oldest row is the one
    // that drops.
    for (const char* r : {"A", "B", "C", "D"}) c.Log(r);
    EXPECT_EQ(rows(c), (std::vector<std::string>{"B", "C", "D"}));
    c.Log("D");
    EXPECT_EQ(rows(c), (std::vector<std::string>{"B", "C", "D"}));
    // Only the newest row counts as a repeat. B is still held as the oldest row, yet logging it
    // again gives C, D, B, where a second D changed nothing.
    c.Log("B");
    EXPECT_EQ(rows(c), (std::vector<std::string>{"C", "D", "B"}));
}

TEST_F(FlightSceneFixture, SessionLogLinesJoinTheLogUnderTheRowLimit) {
    auto& c = loadBareController();
    c.ClearLog();
    VkSessionState::log.push_back("one");
    VkSessionState::log.push_back("two");
    // With room for one row, the frame still drains both session lines, and the later one pushes
    // out the earlier.
    VkSessionState::logRows = 1;
    tick();
    EXPECT_TRUE(VkSessionState::log.empty());
    EXPECT_EQ(rows(c), (std::vector<std::string>{"two"}));
}

TEST_F(FlightSceneFixture, RowsExpireOneByOneAfter1001QuietFrames) {
    auto& c = loadBareController();
    c.ClearLog();
    for (const char* r : {"A", "B", "C"}) c.Log(r);
    // After 1000 frames all three rows are still there and the next frame drops A. The count then
    // starts afresh, so B needs another 1001 frames of its own.
    tick(1000);
    EXPECT_EQ(c.logRows.size(), 3u);
    tick();
    EXPECT_EQ(rows(c), (std::vector<std::string>{"B", "C"}));
    tick(1000);
    EXPECT_EQ(c.logRows.size(), 2u);
    tick();
    EXPECT_EQ(rows(c), (std::vector<std::string>{"C"}));
    // A new row restarts the count.
    tick(500);
    c.Log("D");
    // Without the restart, C would expire 501 frames after D arrives, since 500 had already
    // passed. Both rows surviving 1000 more frames proves that D reset the count.
    tick(1000);
    EXPECT_EQ(c.logRows.size(), 2u);
}

TEST_F(FlightSceneFixture, ChatRowsTakeTheirColoursFromThePrefs) {
    engine::Prefs::setString("ChatTeamColor", "#00FF00");
    auto& c = loadBareController();
    struct Case {
        std::string row;
        std::string rendered;
    };
    // A marker sets the colour only at the start of a row: "((" takes the team colour set above
    // and "[[" the squad's white. Such a row loses its markers, even a second one further in, as
    // "((team((talk" becomes "teamtalk". A marker later in an unmarked row stays as text and the
    // row keeps the default yellow.
    const std::vector<Case> cases = {
        {"((team((talk", "<color=#00FF00>teamtalk</color>\n"},
        {"[[squad", "<color=#FFFFFF>squad</color>\n"},
        {"all [[ in the middle", "<color=#FFFF00>all [[ in the middle</color>\n"},
        {"plain ((", "<color=#FFFF00>plain ((</color>\n"},
    };
    for (const Case& k : cases) {
        c.ClearLog();
        c.Log(k.row);
        EXPECT_EQ(c.renderLog(), k.rendered) << k.row;
    }
    c.ClearLog();
    c.Log("x");
    c.Log("((y");
    EXPECT_EQ(c.renderLog(), "<color=#FFFF00>x</color>\n<color=#00FF00>y</color>\n");
}

TEST_F(FlightSceneFixture, LeftInfoShowsTheRenderedLog) {
    // The bare controller has no text widget, so this needs the whole scene. The frame after Log
    // is what copies the rendered rows into it.
    auto& c = loadTestScene();
    c.ClearLog();
    c.Log("hello");
    tick();
    ASSERT_NE(c.leftInfo, nullptr);
    EXPECT_EQ(c.leftInfo->text(), "<color=#FFFF00>hello</color>\n");
}

// --- pilot inputs ---

TEST_F(FlightSceneFixture, ThrottleFollowsTheSliderWithAFirstOrderLag) {
    auto& c = loadTestScene();
    VkAircraft* ac = c.getPlayerVkAircraft();
    ASSERT_NE(ac, nullptr);
    c.throttleSlider->setValue(1.0f);
    ac->throttleInput = 0.0f;
    tick(100);
    // Each frame closes 2 % of the gap to the slider, so the remaining gap after n frames is 0.98
    // to the power n. For 100 frames that is about 0.133, which leaves the throttle near 0.867.
    EXPECT_NEAR(ac->throttleInput, 1.0f - std::pow(0.98f, 100.0f), 0.005f);
    EXPECT_NEAR(ac->throttleInput, 0.87f, 0.01f);
}

TEST_F(FlightSceneFixture, KeysMoveThrottleAndTrimByOneHundredthPerFrame) {
    auto& c = loadTestScene();
    c.throttleSlider->setValue(0.5f);
    c.trimSlider->setValue(0.0f);
    engine::Input::pressKey("A");
    engine::Input::pressKey("X");
    // Ten frames at 0.01 each take the throttle from 0.5 to 0.6 and the trim from 0 to -0.1. The
    // extra frame after the release must add nothing.
    tick(10);
    engine::Input::releaseKey("A");
    engine::Input::releaseKey("X");
    tick();
    EXPECT_NEAR(c.throttleSlider->value(), 0.6f, 1e-4f);
    EXPECT_NEAR(c.trimSlider->value(), -0.1f, 1e-4f);
}

TEST_F(FlightSceneFixture, StickPushedForwardOrSpaceFires) {
    auto& c = loadTestScene();
    VkAircraft* ac = c.getPlayerVkAircraft();
    ASSERT_NE(ac, nullptr);
    // The aircraft takes its controls from this one writer. If something else held the place, the
    // trigger checks below would not be testing the pilot's hands.
    EXPECT_EQ(ac->controlsWriter, &c.pilot);
    // The hands are read after a frame's updates; the next frame's physics step takes them into
    // the aircraft's record.
    auto trigger = [&] {
        tick(2);
        // Both ends of the path must agree after the two frames, so a trigger lost between the
        // hands and the aircraft's record fails here, whichever input started it.
        EXPECT_EQ(c.pilot.hands().fire ? 1 : 0, ac->triggerInput);
        return ac->triggerInput;
    };
    tick();
    EXPECT_EQ(ac->triggerInput, 0);
    engine::Input::pressKey("Space");
    EXPECT_EQ(trigger(), 1);
    engine::Input::releaseKey("Space");
    EXPECT_EQ(trigger(), 0);
    c.joystickLeft->setForcedVertical(0.2f);
    EXPECT_EQ(trigger(), 1);
    c.joystickLeft->setForcedVertical(0.0f);
    // The button holds the trigger from down to up. The stick was centred just before, so the shot
    // here can come only from the button.
    c.onFireButtonDown();
    EXPECT_EQ(trigger(), 1);
    c.onFireButtonUp();
    EXPECT_EQ(trigger(), 0);
}

TEST_F(FlightSceneFixture, StickCurvesShapeAileronAndBrake) {
    auto& c = loadTestScene();
    VkAircraft* ac = c.getPlayerVkAircraft();
    ASSERT_NE(ac, nullptr);
    VkPlayerSettings::getStickSetting(ac->aircraftName) = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    // One stick drives both results: the sideways 0.7 goes to the aileron and the backward 0.6 is
    // enough for the wheel brake. Thirty frames give the lag time to settle before the values are
    // read, and centring the stick must clear both.
    c.joystickRightStd->setForcedInput({0.7f, -0.6f});
    tick(30);
    // Without the exponential share a = stick(0.7) = 0.55; the lag settles at a x 0.8 / 0.8.
    EXPECT_NEAR(ac->aileronInput, 0.55f, 0.01f);
    EXPECT_TRUE(ac->wheel_brake_input);
    c.joystickRightStd->setForcedInput({0.0f, 0.0f});
    tick(30);
    EXPECT_NEAR(ac->aileronInput, 0.0f, 0.01f);
    EXPECT_FALSE(ac->wheel_brake_input);
}

TEST_F(FlightSceneFixture, TiltAtTheCalibratedAttitudeLeavesOnlyTheTrim) {
    VkPlayerSettings::currentControlMode = VkPlayerSettings::CONTROL_MODE_TILT;
    auto& c = loadTestScene();
    VkAircraft* ac = c.getPlayerVkAircraft();
    ASSERT_NE(ac, nullptr);
    // Held tilted, then calibrated there.
    engine::Input::setAcceleration({0.2f, -0.9f, 0.3f});
    // Takes the acceleration set just above as the neutral attitude, so it has to come after that
    // line and before the frames that are measured.
    c.OnMessage("calibrate");
    c.trimSlider->setValue(0.4f);
    tick(60);
    EXPECT_NEAR(ac->aileronInput, 0.0f, 1e-4f);
    // With the tilt at neutral, the elevator carries only the trim, at half the slider's value:
    // 0.4 gives 0.2.
    EXPECT_NEAR(ac->elevatorInput, 0.2f, 1e-4f);
    // Rolled away from the calibrated attitude (0.2 g along the device's x axis): the aileron follows.
    engine::Input::setAcceleration({0.0f, -0.9f, 0.3f});
    tick(60);
    EXPECT_LT(ac->aileronInput, -0.3f);
    // Only the x part of the acceleration changed, so the pitch is still neutral and the elevator
    // keeps its trim value.
    EXPECT_NEAR(ac->elevatorInput, 0.2f, 1e-4f);
}

TEST_F(FlightSceneFixture, ControlLayoutsShowOneAtATime) {
    auto& c = loadTestScene();
    struct Case {
        int control, gui;
        engine::GameObject* shown;
        const char* line;
    };
    const std::vector<Case> cases = {
        {VkPlayerSettings::CONTROL_MODE_PAD, VkPlayerSettings::GUI_MODE_STD, c.padStdGui,
         "STICK STD CONTROL"},
        {VkPlayerSettings::CONTROL_MODE_PAD, VkPlayerSettings::GUI_MODE_ADV, c.padAdvGui,
         "STICK ADV CONTROL"},
        {VkPlayerSettings::CONTROL_MODE_TILT, VkPlayerSettings::GUI_MODE_STD, c.tiltStdGui,
         "TILT STD CONTROL"},
        {VkPlayerSettings::CONTROL_MODE_TILT, VkPlayerSettings::GUI_MODE_ADV, c.tiltAdvGui,
         "TILT ADV CONTROL"},
    };
    for (const Case& k : cases) {
        VkPlayerSettings::currentControlMode = k.control;
        VkPlayerSettings::currentGuiMode = k.gui;
        // Writing the two settings changes nothing on screen by itself. This call reads them,
        // switches the layouts and logs the line, so it must follow both assignments.
        c.setGuiState();
        EXPECT_EQ(c.logRows.back(), k.line);
        // Goes through all four layouts rather than just the expected one, so a layout left on
        // from the previous case fails too.
        for (engine::GameObject* o : {c.padStdGui, c.padAdvGui, c.tiltStdGui, c.tiltAdvGui})
            EXPECT_EQ(o->activeSelf(), o == k.shown) << k.line << " " << o->name;
    }
}

// --- texts and watchdog ---

TEST_F(FlightSceneFixture, TopTextsShowFlightDataThenMissionData) {
    auto& c = loadTestScene();
    tick();
    EXPECT_NE(c.topInfoText1->text().find(" mph"), std::string::npos);
    EXPECT_NE(c.topInfoText2->text().find(" ft"), std::string::npos);
    EXPECT_EQ(c.topInfoText3->text(), "0 dmg");
    EXPECT_EQ(c.topInfoText4->text(), "0 kills");
    // One entry is enough to change the kills text from "0 kills" to "0/1 kills". That shows only
    // once the second top_info message brings the flight data back.
    VkSessionState::vkMissionLogg->groundKills.push_back({"AF03", "ALPHA", ""});
    c.OnMessage("top_info");
    tick();
    EXPECT_NE(c.topInfoText1->text().find("% fuel"), std::string::npos);
    EXPECT_NE(c.topInfoText2->text().find(" ammo"), std::string::npos);
    EXPECT_NE(c.topInfoText3->text().find(" min"), std::string::npos);
    EXPECT_EQ(c.topInfoText4->text(), "");
    c.OnMessage("top_info");
    tick();
    EXPECT_EQ(c.topInfoText4->text(), "0/1 kills");
}

TEST_F(FlightSceneFixture, HudShowsFpsAndTheConnectionStatus) {
    auto& c = loadTestScene();
    tick(200);
    // Frames of 20 ms are 50 per second; the lower bound leaves room for the average to be cut to
    // 49.
    EXPECT_GE(VkSessionState::currentFps, 49);
    EXPECT_LE(VkSessionState::currentFps, 50);
    const std::string hud = c.hudTextInfo->text();
    const std::string fps = "FPS " + std::to_string(VkSessionState::currentFps);
    // The connection attempt may have failed already or may still be running after these frames,
    // so either status is accepted.
    EXPECT_TRUE(hud == fps + "  FAILED CONNECTION" || hud == fps + "  CONNECTING") << hud;
    // Switching the counter off empties the whole line, the connection status included.
    c.ProcessCommand(".FPS");
    tick();
    EXPECT_EQ(c.hudTextInfo->text(), "");
}

TEST_F(FlightSceneFixture, SlowFirstFramesOfAFlightDoNotEndIt) {
    auto& c = loadBareController();
    // Loading frames at about 6 per second for the first four and a half seconds.
    for (int i = 0; i < 30; ++i) tick(1, 0.15f);
    EXPECT_LE(VkSessionState::currentFps, 9);
    EXPECT_FALSE(c.exiting);
    // Two seconds of normal frames lift the average above nine again, so the flight must carry on
    // once loading is over.
    tick(100);
    EXPECT_GT(VkSessionState::currentFps, 9);
    EXPECT_FALSE(c.exiting);
}

TEST_F(FlightSceneFixture, WatchdogEndsAFlightAtNineFramesPerSecond) {
    auto& c = loadBareController();
    tick(250); // past the grace period of the first seconds
    EXPECT_FALSE(c.exiting);
    // Frames of 0.25 s: 4 per second; the average falls to 9 and the flight ends once.
    engine::LogCapture log;
    // The cap of 60 frames, 15 seconds of flight time, ends the loop even if the watchdog does not
    // fire, and the next check then reports it.
    for (int i = 0; i < 60 && !c.exiting; ++i) tick(1, 0.25f);
    EXPECT_TRUE(c.exiting);
    EXPECT_LE(VkSessionState::currentFps, 9);
    EXPECT_EQ(c.logRows.back(), "Exit...");
    tick(3, 0.25f);
    // The frame that ended the flight sent one exit message and the three slow frames after it
    // sent one each. The exiting flag makes the later ones do nothing, which is why "Exit..."
    // appears once.
    EXPECT_EQ(log.count("OnMessage exit"), 4);
    EXPECT_EQ(log.count("Exit..."), 1);
}

TEST_F(FlightSceneFixture, MissionAreaWarningBlinksOutsideTheArea) {
    auto& c = loadTestScene();
    tick();
    EXPECT_FALSE(c.outsideText->enabled());
    c.mainCamera->transform().setPosition({3000.0f, 300.0f, 0.0f});
    // The stand-in camera follows the aircraft in its after-update; park the aircraft outside too.
    c.getPlayerVkAircraft()->rigidBody->setPosition({3000.0f, 300.0f, 10.0f});
    tick();
    EXPECT_TRUE(c.outsideText->enabled());
    std::vector<float> alphas;
    // The samples read below lie well away from the switching points. Counted from the first frame
    // outside, index 30 is about 640 ms, index 75 about 1540 ms and index 95 about 1940 ms.
    for (int i = 0; i < 100; ++i) {
        tick();
        alphas.push_back(c.outsideText->color.a);
    }
    // 20 ms frames: lit up to 1300 ms, dark to 1800 ms, then again.
    EXPECT_EQ(alphas[30], 1.0f);
    EXPECT_EQ(alphas[75], 0.0f);
    EXPECT_EQ(alphas[95], 1.0f);
}

// --- menus ---

TEST_F(FlightSceneFixture, CogWheelOpensTheMenuAndItClosesAfterItsTime) {
    auto& c = loadTestScene();
    c.OnMessage("setting");
    tick();
    EXPECT_TRUE(c.topMenu->activeSelf());
    EXPECT_FALSE(c.trottleTrimObject->activeSelf());
    EXPECT_FALSE(c.settingsButton->activeSelf());
    EXPECT_FALSE(c.leftInfo->enabled());
    c.OnMessage("settings_menu");
    EXPECT_EQ(c.maxmMenuTime, 60);
    // The captions name the mode that a press would switch to, not the one in use: the stick and
    // the standard layout are active here.
    EXPECT_EQ(c.buttonControlModeText->text(), "Tilt Ctrl");
    EXPECT_EQ(c.buttonGuiModeText->text(), "Adv GUI");
    c.OnMessage("view_menu");
    EXPECT_TRUE(c.viewMenu->activeSelf());
    EXPECT_FALSE(c.settingsMenu->activeSelf());
    tick(490);
    EXPECT_TRUE(c.topMenu->activeSelf());
    // Input restarts the menu's time, which is about ten seconds here. Each run of 490 frames is
    // 9.8 seconds, so without the restart the menu would close during the second run; 20 more
    // frames make 10.2 seconds and it does.
    c.OnMessage("input_down");
    tick(490);
    EXPECT_TRUE(c.topMenu->activeSelf());
    tick(20);
    EXPECT_FALSE(c.topMenu->activeSelf());
    EXPECT_TRUE(c.trottleTrimObject->activeSelf());
    EXPECT_TRUE(c.leftInfo->enabled());
    c.OnMessage("setting");
    c.OnMessage("main_menu_chat_team");
    EXPECT_EQ(c.maxmMenuTime, 30);
    // The trailing space lets the player type the message straight after the chat command.
    EXPECT_EQ(c.inputField->text(), ".msgt ");
    EXPECT_TRUE(c.inputFieldHolder->activeSelf());
}

TEST_F(FlightSceneFixture, CameraViewsCycleAndLookBack) {
    auto& c = loadTestScene();
    VkFlightCamera* cam = c.getVkCamera();
    ASSERT_NE(cam, nullptr);
    // What this message does depends on the camera mode: here it pans back for a while, in the
    // cockpit it switches between looking back and forward, and in padlock it picks the next
    // target.
    c.OnMessage("camera_view");
    EXPECT_EQ(c.logRows.back(), "PAN BACK");
    EXPECT_EQ(cam->getJoystickView()->horizontal(), 1.0f);
    // The pan holds the view stick at 1 for about a second and a half: 74 frames are 1.48 seconds
    // and still held, 77 are 1.54 seconds and released.
    tick(74);
    EXPECT_EQ(cam->getJoystickView()->horizontal(), 1.0f);
    tick(3);
    EXPECT_EQ(cam->getJoystickView()->horizontal(), 0.0f);
    c.OnMessage("camera");
    EXPECT_EQ(c.logRows.back(), "CAMERA_MODE_COCKPIT");
    c.OnMessage("camera_view");
    EXPECT_EQ(c.logRows.back(), "LOOK BACK");
    c.OnMessage("camera_view");
    EXPECT_EQ(c.logRows.back(), "LOOK FORWARD");
    // The instruments follow the camera mode in the frame update, not in the message, so a frame
    // must pass before they are checked.
    tick();
    EXPECT_TRUE(c.instrumentsGui->activeSelf());
    c.OnMessage("view_camera_mode");
    EXPECT_EQ(cam->GetCameraMode(), CAMERA_MODE_TOWER);
    // Like the other mode buttons, this one names the mode that comes next, and the following
    // camera message does go to the chase view.
    EXPECT_EQ(c.buttonCameraModeText->text(), "Chase");
    EXPECT_EQ(c.logRows.back(), "CAMERA_MODE_TOWER");
    c.OnMessage("camera");
    EXPECT_EQ(cam->GetCameraMode(), CAMERA_MODE_CHASE);
    tick();
    EXPECT_FALSE(c.instrumentsGui->activeSelf());
}

TEST_F(FlightSceneFixture, PadlockCyclesThroughTheThreeClosestEnemies) {
    auto& c = loadTestScene();
    VkFlightCamera* cam = c.getVkCamera();
    ASSERT_NE(cam, nullptr);
    // From the starting view the first message leads to the cockpit and the second to padlock.
    c.OnMessage("camera");
    c.OnMessage("camera");
    ASSERT_EQ(cam->GetCameraMode(), CAMERA_MODE_PADLOCK);
    EXPECT_EQ(c.logRows.back(), "PADLOCK_INDEX 0");
    const std::vector<VkAircraft*> enemies = c.getCloseEnemyAircrafts(3);
    ASSERT_EQ(enemies.size(), 3u);
    EXPECT_EQ(cam->getObjectTarget(), &enemies[0]->gameObject());
    EXPECT_EQ(cam->getObjectSource(), c.getPlayerAircraft());
    // Padlock starts at index 0, so three steps visit 1 and 2 and then wrap to 0.
    for (int expected : {1, 2, 0}) {
        c.OnMessage("camera_view");
        EXPECT_EQ(c.currentPadlockTargetIndex, expected);
        EXPECT_EQ(c.logRows.back(), "PADLOCK_INDEX " + std::to_string(expected));
        EXPECT_EQ(cam->getObjectTarget(), &c.getCloseEnemyAircrafts(3)[expected]->gameObject());
    }
}

TEST_F(FlightSceneFixture, PadlockWithoutEnemiesHasNoTarget) {
    auto& c = loadTestScene();
    // Leaves padlock nothing to aim at. The target must then be null, not an aircraft that has
    // been destroyed.
    for (auto& d : c.drones) scene().destroy(*d.get());
    tick();
    c.OnMessage("camera");
    c.OnMessage("camera");
    ASSERT_NE(c.getVkCamera(), nullptr);
    EXPECT_EQ(c.getVkCamera()->getObjectTarget(), nullptr);
}

TEST_F(FlightSceneFixture, SlidersWriteThePlayersSettings) {
    // Stick and tilt settings are kept per aircraft name, so the type is chosen before the scene
    // loads and the sliders write to that entry.
    VkPlayerSettings::CurrentAircraft = "CAMEL";
    auto& c = loadTestScene();
    c.OnMessage("setting");
    c.OnMessage("settings_menu");
    c.OnMessage("setting_control_sens");
    EXPECT_TRUE(c.stickSettings->activeSelf());
    // Opening the panel must not count as a change; the flag goes up only once a slider is moved.
    EXPECT_FALSE(c.stickSettingsChanged);
    c.aileronSettingSlider->setValue(1.25f);
    EXPECT_EQ(VkPlayerSettings::getStickSetting("CAMEL").aileron, 1.25f);
    EXPECT_EQ(c.sliderValue->text(), "R 1.25");
    EXPECT_TRUE(c.stickSettingsChanged);
    c.exponetialSettingSlider->setValue(0.3f);
    EXPECT_EQ(c.sliderValue->text(), "E 0.30");
    c.OnMessage("view_camera");
    c.cameraFovSlider->setValue(75.0f);
    EXPECT_EQ(VkPlayerSettings::cameraFov, 75.0f);
    // The slider must reach both places: the stored setting and the camera in use.
    EXPECT_EQ(c.mainCamera->fieldOfView, 75.0f);
    EXPECT_EQ(c.fovSliderValue->text(), "FOV 75.00");
    c.OnMessage("auto_menu");
    EXPECT_EQ(c.autoPilotMixSliderValue->text(), "Auto Mix 0.50");
    c.autoPilotMixSlider->setValue(0.8f);
    EXPECT_FLOAT_EQ(VkPlayerSettings::autoPilotMix, 0.8f);
    EXPECT_TRUE(c.autoPilotSettingsChanged);
    // Switching to tilt also changes what the next setting_control_sens message opens: the tilt
    // panel instead of the stick panel.
    c.OnMessage("setting_control_mode");
    EXPECT_EQ(VkPlayerSettings::currentControlMode, VkPlayerSettings::CONTROL_MODE_TILT);
    EXPECT_TRUE(c.calibrateButton->activeSelf());
    c.OnMessage("setting_control_sens");
    EXPECT_TRUE(c.tiltSettings->activeSelf());
    EXPECT_EQ(c.sliderValueTilt->text(), "P 1.00 R 1.00");
    c.elevatorTiltSettingSlider->setValue(0.75f);
    EXPECT_EQ(VkPlayerSettings::getTiltSetting("CAMEL").elevator, 0.75f);
    EXPECT_EQ(c.sliderValueTilt->text(), "P 0.75 R 1.00");
    c.OnMessage("setting_gui_mode");
    EXPECT_EQ(VkPlayerSettings::currentGuiMode, VkPlayerSettings::GUI_MODE_ADV);
    EXPECT_FALSE(c.fireButton->activeSelf());
    EXPECT_EQ(c.logRows.back(), "TILT ADV CONTROL");
}

// --- dot commands ---

TEST_F(FlightSceneFixture, DotCommandsLogTheirLines) {
    auto& c = loadTestScene();
    // While this flag is set, the time command is taken but logs nothing, and the ".CT 12" row
    // below would fail.
    c.setCurrentTimeBlocked = false;
    VkAircraft* ac = c.getPlayerVkAircraft();
    ASSERT_NE(ac, nullptr);
    // Read before the cases run, because the two engine rows each toggle it: the first logs the
    // opposite of this state and the second returns to it.
    const bool engineOn = ac->vkAircraftModel->engineStarted;
    struct Case {
        std::string cmd;
        bool handled;
        std::vector<std::string> lines;
    };
    // The rows run in order on one controller and build on each other: ".CAMS 1.5" is why the
    // ".CAMPS 2" row prints a scale of 1.5. Toggles echo the command as typed, so ".fps" logs in
    // lower case. Being handled and logging are separate: ".CAMS abc" is taken without a line,
    // while ".CT 30" is not taken at all.
    const std::vector<Case> cases = {
        {".FPS", true, {".FPS OFF"}},
        {".fps", true, {".fps ON"}},
        {".ENG", true, {std::string(".ENG") + (engineOn ? " OFF" : " ON")}},
        {".ENGINE", true, {std::string(".ENGINE") + (engineOn ? " ON" : " OFF")}},
        {".CAM", true, {"CAMERA SCALE 1 PSCALE 1", "CAMERA FOV 60 PFOV 60"}},
        {".CT", true, {"CURRENT TIME 6"}},
        {".SB", true, {"SCREEN BRIGHTNESS 10"}},
        {".CT 12", true, {"CURRENT TIME 12"}},
        {".CT 30", false, {}},
        {".LOGR 12", true, {".LOGR 12"}},
        {".LOGR 20", true, {".LOGR 20 0 - 10"}},
        {".LOGR x", true, {}},
        {".CAMS 1.5", true, {"CAMERA SCALE 1.5 PSCALE 1"}},
        {".CAMPS 2", true, {"CAMERA SCALE 1.5 PSCALE 2"}},
        {".CAMS abc", true, {}},
        {".CAMF 70", true, {"CAMERA FOV 70 PADLOCK FOV 60"}},
        {".CAMPF 45", true, {"CAMERA FOV 70 PFOV 45"}},
        {".TXT", true, {}},
        {".QLMX58", true, {}},
        {".AUTO LOITER", true, {"AUTO LOITER"}},
        {".AUTO OFF", true, {"AUTO OFF"}},
        {".AUTO FIGHT", false, {}},
        {".NOPE", false, {}},
        {".a b c", false, {}},
    };
    for (const Case& k : cases) {
        c.ClearLog();
        // Set again for each row, because the ".LOGR 12" case changes the limit and would
        // otherwise carry over to the cases after it.
        VkSessionState::logRows = 15;
        EXPECT_EQ(c.ProcessCommand(k.cmd), k.handled) << k.cmd;
        EXPECT_EQ(rows(c), k.lines) << k.cmd;
    }
    // The clock is kept in minutes, so hour 12 is 720, and the refused ".CT 30" must not have
    // moved it.
    EXPECT_EQ(VkSessionState::currentTimeMinutes, 720);
    EXPECT_EQ(VkPlayerSettings::cameraFov, 70.0f);
    EXPECT_EQ(VkPlayerSettings::cameraPadlockFov, 45.0f);
    EXPECT_EQ(VkPlayerSettings::Fuel, 0);
    EXPECT_EQ(ac->inputType, VkAircraft::INPUT_TYPE_PLAYER);
}

TEST_F(FlightSceneFixture, LogRowsCommandSetsTheLimitWithinItsBounds) {
    auto& c = loadTestScene();
    c.OnEndEdit(".LOGR 12");
    EXPECT_EQ(VkSessionState::logRows, 12);
    c.OnEndEdit(".LOGR 20");
    // A refused number leaves the limit as it was, so 12 stays after the attempt with 20.
    EXPECT_EQ(VkSessionState::logRows, 12);
    EXPECT_EQ(c.logRows.back(), ".LOGR 20 0 - 10");
}

TEST_F(FlightSceneFixture, AutopilotCommandsEngageTheAutopilot) {
    auto& c = loadTestScene();
    VkAircraft* ac = c.getPlayerVkAircraft();
    ASSERT_NE(ac, nullptr);
    // The command reports the height in whole feet, cut rather than rounded. No frame runs between
    // this line and the command, so both see the same position.
    const int feet = static_cast<int>(ac->transform().position().y * VkAircraftModel::UNITS_2_FEET);
    EXPECT_TRUE(c.ProcessCommand(".AUTO LEVEL"));
    EXPECT_EQ(c.logRows.back(), "AUTO LEVEL " + std::to_string(feet));
    EXPECT_EQ(ac->inputType, VkAircraft::INPUT_TYPE_AUTO);
    EXPECT_TRUE(c.ProcessCommand(".auto heading"));
    // The heading itself depends on the flight, so only the start of the row is compared; rfind
    // with position 0 is a prefix test.
    EXPECT_EQ(c.logRows.back().rfind("AUTO HEADING ", 0), 0u) << c.logRows.back();
    c.OnMessage("auto_menu_off");
    EXPECT_EQ(c.logRows.back(), "AUTO OFF");
    EXPECT_EQ(ac->inputType, VkAircraft::INPUT_TYPE_PLAYER);
    // Only the two named pilots may use the fighter autopilot, and it is never "handled".
    EXPECT_FALSE(c.ProcessCommand(".AUTO FIGHT"));
    EXPECT_EQ(ac->inputType, VkAircraft::INPUT_TYPE_PLAYER);
    VkPlayerSettings::PlayerName = "vuqa";
    EXPECT_FALSE(c.ProcessCommand(".AUTO FIGHT"));
    // The return value is false here just as in the refused attempt, so only the log row and the
    // input type show that the autopilot was engaged.
    EXPECT_EQ(c.logRows.back(), "AUTO FIGHT");
    EXPECT_EQ(ac->inputType, VkAircraft::INPUT_TYPE_AUTO);
}

TEST_F(FlightSceneFixture, TwoWordChatWithAnAutopilotWordIsTheAutopilot) {
    auto& c = loadTestScene();
    VkAircraft* ac = c.getPlayerVkAircraft();
    ASSERT_NE(ac, nullptr);
    // Starts under the autopilot, so that switching it off has an effect to check.
    ac->setInputType(VkAircraft::INPUT_TYPE_AUTO);
    c.ClearLog();
    EXPECT_TRUE(c.ProcessCommand(".msga off"));
    EXPECT_EQ(rows(c), (std::vector<std::string>{"AUTO OFF"}));
    EXPECT_EQ(ac->inputType, VkAircraft::INPUT_TYPE_PLAYER);
    EXPECT_FALSE(c.ProcessCommand(".msga hello"));
    // A third word makes the line ordinary chat again, even though its second word is one the
    // autopilot knows.
    EXPECT_FALSE(c.ProcessCommand(".msga off now"));
    c.OnEndEdit(".msgt level up");
    EXPECT_EQ(c.lastChatCommand, ".msgt");
    // The chat button brings back the command of the last chat line sent, here the team one
    // remembered from the line above.
    c.OnMessage("button_chat");
    EXPECT_EQ(c.inputField->text(), ".msgt ");
}

TEST_F(FlightSceneFixture, TimeCommandIsRefusedWhileTheServerOwnsTheClock) {
    auto& c = loadTestScene();
    c.setCurrentTimeBlocked = true;
    c.ClearLog();
    // The refusal is silent: the command still counts as taken, no row is logged and the clock
    // stays at 360 minutes, hour 6.
    EXPECT_TRUE(c.ProcessCommand(".CT 12"));
    EXPECT_TRUE(c.logRows.empty());
    EXPECT_EQ(VkSessionState::currentTimeMinutes, 360);
}

TEST_F(FlightSceneFixture, TypedLinesAndHelpGoThroughTheCommandLine) {
    auto& c = loadTestScene();
    engine::LogCapture log;
    engine::Input::submitLine(".HELP");
    tick(2);
    EXPECT_TRUE(log.contains("ProcessCommand .HELP"));
    EXPECT_TRUE(log.contains(".TXT 'Toggle text'"));
    ASSERT_NE(c.dialog, nullptr);
    EXPECT_TRUE(c.dialog->isOpen());
    const std::string help = c.GetHelp();
    EXPECT_EQ(help.rfind(".HELP 'Show help'\n.FPS 'Toggle FPS counter'\n.LOGR x  'Number of log rows'\n", 0),
              0u);
    int lines = 0;
    for (char ch : help) lines += ch == '\n';
    EXPECT_EQ(lines, 17);
}

TEST_F(FlightSceneFixture, EveryCommandTheHelpListsIsTaken) {
    // The help comes from the command rows: each listed form, with "x" as a number, is a command.
    auto& c = loadTestScene();
    const std::string help = c.GetHelp();
    int listed = 0;
    for (std::size_t from = 0, at; (at = help.find('\n', from)) != std::string::npos; from = at + 1) {
        const std::string line = help.substr(from, at - from);
        // Cuts the command form off the listed line. ".LOGR x  'Number of log rows'" becomes
        // ".LOGR x " here, loses its trailing blank next, and then has its x replaced to give
        // ".LOGR 12".
        std::string form = line.substr(0, line.find(" '"));
        while (!form.empty() && form.back() == ' ') form.pop_back();
        // The number 12 suits each command that takes one: it is a valid hour for the clock and
        // lies within the limit for log rows.
        if (form.size() > 2 && form.substr(form.size() - 2) == " x") form.replace(form.size() - 1, 1, "12");
        EXPECT_TRUE(c.ProcessCommand(form)) << form << " (listed as: " << line << ")";
        ++listed;
    }
    // Guards against an empty or badly split help text, with which the loop would check nothing
    // and still pass.
    EXPECT_GE(listed, 16);
    // Lines that only look like commands are not.
    for (const char* line : {" .FPS", ".FPS  ", ".NOPE", ".CAMS", ".FPS on off"})
        EXPECT_FALSE(c.ProcessCommand(line)) << line;
}

TEST_F(FlightSceneFixture, TemplateSelectionFallsBackToTheTrainer) {
    auto& c = loadTestScene();
    struct Case {
        const char* type;
        const engine::Template* expected;
    };
    const std::vector<Case> cases = {
        {"FOKDR1", c.FOKDR1},   {"CAMEL", c.CAMEL},
        {"FOKD7", c.FOKD7},     {"SE5A", c.SE5A},
        {"PUP", c.PUP},         {"ALBD3", c.ALBD3},
        {"FOKE", c.FOKE},       {"DH2", c.DH2},
        {"PUP_TRN", c.PUP_TRN}, {"UnknownAircraft", c.PUP_TRN},
        {"camel", c.PUP_TRN},   {"", c.PUP_TRN},
    };
    for (const Case& k : cases) {
        // A template missing from the scene would be null, and comparing null with null would
        // prove nothing.
        ASSERT_NE(k.expected, nullptr) << k.type;
        // Names match exactly: "camel" in lower case gets the trainer, as do unknown and empty
        // names.
        EXPECT_EQ(c.templateFor(k.type), k.expected) << k.type;
    }
    // The test scene flies the type of the player's settings.
    EXPECT_EQ(c.getPlayerVkAircraft()->aircraftName, "PUP_TRN");
}

TEST_F(FlightSceneFixture, BackReturnsToTheHangarAfterTwoSecondsOnce) {
    int hangarBuilds = 0;
    // Stands in for the real hangar and counts how often it is built, which shows whether the
    // change of scene happens more than once.
    engine::SceneManager::registerScene("HangarScene", [&hangarBuilds](engine::Scene&) { ++hangarBuilds; });
    auto& c = loadBareController();
    c.OnMessage("back");
    EXPECT_TRUE(c.exiting);
    c.OnMessage("exit");
    // The exit message comes while the way back is already under way, so it must not log a second
    // departure.
    EXPECT_TRUE(c.logRows.empty() || c.logRows.back() != "Exit...");
    // Frames of 20 ms make 95 of them 1.9 seconds, just short of the delay; the ten that follow
    // reach 2.1 seconds.
    tick(95);
    EXPECT_EQ(scene().name(), "BareFlight");
    tick(10);
    EXPECT_EQ(hangarBuilds, 1);
    EXPECT_EQ(scene().name(), "HangarScene");
    EXPECT_EQ(VkSessionState::currentScene, nullptr);
    // The registered builder refers to the local counter, so it must be gone before this test
    // returns and the counter with it.
    engine::SceneRegistry::remove("HangarScene");
}

TEST_F(FlightSceneFixture, TextToggleNeedsItsObject) {
    auto& c = loadBareController();
    engine::GameObject& text = scene().createObject("Text");
    // The bare controller starts without this object. In the whole test scene, the same command is
    // taken but logs no row; with the object set, it switches it and logs the new state.
    c.textObject = &text;
    EXPECT_TRUE(c.ProcessCommand(".TXT"));
    EXPECT_FALSE(text.activeSelf());
    EXPECT_EQ(c.logRows.back(), ".TXT OFF");
    EXPECT_TRUE(c.ProcessCommand(".txt"));
    EXPECT_TRUE(text.activeSelf());
    EXPECT_EQ(c.logRows.back(), ".txt ON");
}
