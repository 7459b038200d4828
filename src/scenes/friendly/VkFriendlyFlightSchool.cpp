// The flight school's three lessons: numbered steps, each begun every frame (F) or when the lesson's
// dialog is closed (C), moved on by the highlights, the step timer and the aircraft's log lines.

#include "engine/ui/VirtualStick.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "scenes/friendly/VkFriendlyArenaGamePlayController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "world/VkObjectFlash.hpp"

namespace {

using PS = VkPlayerSettings;

// A control without a flash object counts as finished, so the lesson goes on by its timer instead
// of waiting for ever.
bool flashOver(const VkObjectFlash* flash) {
    return !flash || !flash->IsEnabled();
}

void flashOn(VkObjectFlash* flash) {
    if (flash) flash->SetEnabled(true);
}

} // namespace

// Runs the current step of the chosen lesson. The states that wait for a dialog are moved on by
// the lesson's Closed method instead, so both halves share fs_state and must agree on its numbers.
void VkFriendlyArenaGamePlayController::lessonFrame() {
    switch (lessonNumber()) {
    case 1:
        return lesson1Frame();
    case 2:
        return lesson2Frame();
    case 3:
        return lesson3Frame();
    default:
        return;
    }
}

void VkFriendlyArenaGamePlayController::OnFlightSchoolDialogClose() {
    // The frame step of state 1 tests this flag. The handler called below leaves state 1 in the
    // same call, so the first text is not opened a second time.
    lessonTextShowing_ = false;
    switch (lessonNumber()) {
    case 1:
        return lesson1Closed();
    case 2:
        return lesson2Closed();
    case 3:
        return lesson3Closed();
    default:
        return closeDialog();
    }
}

// Reading the end also uses it up: a finished delay answers true once and must be begun again for
// the next step.
bool VkFriendlyArenaGamePlayController::delayDone() {
    if (delay.GetState() != VkDelay::STATE::DONE) return false;
    delay.Reset();
    return true;
}

// lessonDone looks for the mark in flightSchool, so a lesson flown again pays nothing. Finishing
// lesson 2 after lesson 1 turns "1|" into "1|2|" and adds 2 gold.
void VkFriendlyArenaGamePlayController::rewardLesson(int n) {
    if (lessonDone(n)) return;
    PS::flightSchool += std::to_string(n) + "|";
    const auto sink = [this](const std::string& msg) { send(msg); };
    PS::storePlayerMiscSettings(sink);
    PS::Gold += LESSON_GOLD;
    PS::storeGoldSetting(sink);
}

// Without a camera nothing is switched or logged, and the lesson's steps still go on.
void VkFriendlyArenaGamePlayController::cameraTo(int mode) {
    VkFlightCamera* cam = sc().getVkCamera();
    if (!cam) return;
    cam->SetCameraMode(mode);
    sc().Log(cam->GetCameraModeName());
}

// Sets only the axes whose flag is true. The other axis keeps its forced value, so panning and
// zooming can be driven separately.
void VkFriendlyArenaGamePlayController::viewStick(float horizontal, float vertical, bool setHorizontal,
                                                  bool setVertical) {
    VkFlightCamera* cam = sc().getVkCamera();
    engine::VirtualStick* stick = cam ? cam->getJoystickView() : nullptr;
    if (!stick) return;
    if (setHorizontal) stick->setForcedHorizontal(horizontal);
    if (setVertical) stick->setForcedVertical(vertical);
}

// --- lesson 1: the controls ---

void VkFriendlyArenaGamePlayController::lesson1Frame() {
    // States 1, 3, 5, 7 and 9 wait for a dialog to be closed, and 2, 4, 6 and 8 for a highlight or
    // the timer; 10 is the end.
    switch (fs_state) {
    case 1:
        // State 1 holds until the text is closed, so the flag stops it from being opened anew on
        // each frame.
        if (!lessonTextShowing_) showLessonText(texts.fs_01_01);
        break;
    case 2:
        if (!flashOver(throttleFlash)) break;
        // This is reached on each frame once the highlight is over, so the step relies on Begin
        // leaving a running or finished delay as it is.
        delay.Begin();
        if (delayDone()) {
            showLessonText(texts.fs_01_02);
            fs_state = 3;
        }
        break;
    case 4:
        if (!flashOver(trimFlash)) break;
        delay.Begin();
        if (delayDone()) {
            showLessonText(texts.fs_01_03);
            fs_state = 5;
        }
        break;
    case 6:
        if (delayDone()) {
            showLessonText(texts.fs_01_04);
            fs_state = 7;
        }
        break;
    case 8:
        if (delayDone()) {
            sc().OnMessage("main_menu_back");
            // The mark is added only when this text is closed, so a first completion still finds
            // it missing and gets the second part as well.
            showLessonText(lessonDone(1) ? texts.fs_01_05_1 : texts.fs_01_05_1 + texts.fs_01_05_2);
            fs_state = 9;
        }
        break;
    default:
        break;
    }
}

void VkFriendlyArenaGamePlayController::lesson1Closed() {
    closeDialog();
    switch (fs_state) {
    case 1:
        // The flash has to be on when state 2 is first run, since flashOver would otherwise let
        // the step pass straight to its delay.
        flashOn(throttleFlash);
        fs_state = 2;
        break;
    case 3:
        flashOn(trimFlash);
        fs_state = 4;
        break;
    case 5:
        flashOn(padFlash);
        // Unlike the two highlights before it, this one is not waited for; the timer alone ends
        // state 6.
        delay.Begin();
        fs_state = 6;
        break;
    case 7:
        sc().OnMessage("setting");
        sc().OnMessage("settings_menu");
        sc().OnMessage("setting_control_sens");
        delay.Begin();
        fs_state = 8;
        break;
    case 9:
        rewardLesson(1);
        fs_state = 10;
        break;
    default:
        break;
    }
}

// --- lesson 2: navigation, landing and take-off ---

void VkFriendlyArenaGamePlayController::lesson2Frame() {
    switch (fs_state) {
    case 1:
        if (!lessonTextShowing_) showLessonText(texts.fs_02_01);
        break;
    case 2:
        if (delayDone()) {
            showLessonText(texts.fs_02_02);
            fs_state = 3;
        }
        break;
    case 4:
        // No timer here: the step waits as long as the player needs to land.
        if (fs_02_landed_af01) {
            showLessonText(texts.fs_02_03);
            fs_state = 5;
        }
        break;
    case 6:
        if (fs_02_takeoff_af01) {
            showLessonText(lessonDone(2) ? texts.fs_02_04_1 : texts.fs_02_04_1 + texts.fs_02_04_2);
            fs_state = 7;
        }
        break;
    default:
        break;
    }
}

void VkFriendlyArenaGamePlayController::lesson2Closed() {
    closeDialog();
    switch (fs_state) {
    case 1:
        flashOn(mapFlash);
        delay.Begin();
        fs_state = 2;
        break;
    case 3:
        // A landing noted before this text is closed does not count; state 4 needs a new one.
        fs_02_landed_af01 = false;
        fs_state = 4;
        break;
    case 5:
        // Likewise the take-off must come after this text is closed.
        fs_02_takeoff_af01 = false;
        fs_state = 6;
        break;
    case 7:
        rewardLesson(2);
        fs_state = 8;
        break;
    default:
        break;
    }
}

// --- lesson 3: the views ---

void VkFriendlyArenaGamePlayController::lesson3Frame() {
    // States 8 to 11 and 14 to 16 begin the delay for the state that follows. Without that,
    // delayDone would not turn true again and the lesson would stop there.
    switch (fs_state) {
    case 1:
        if (!lessonTextShowing_) showLessonText(texts.fs_03_01);
        break;
    case 2:
        if (delayDone()) {
            showLessonText(texts.fs_03_02);
            fs_state = 3;
        }
        break;
    case 4:
        if (delayDone()) {
            showLessonText(texts.fs_03_03);
            fs_state = 5;
        }
        break;
    case 6:
        if (delayDone()) {
            showLessonText(texts.fs_03_04);
            fs_state = 7;
        }
        break;
    case 8:
        if (delayDone()) {
            cameraTo(CAMERA_MODE_COCKPIT);
            delay.Begin();
            fs_state = 9;
        }
        break;
    case 9:
    case 10:
        if (delayDone()) {
            sc().OnMessage("camera_view"); // look back, then forward again
            delay.Begin();
            // State 9 goes to 10 and repeats this step, then 10 goes to 11, so camera_view is sent
            // twice with one delay between.
            fs_state += 1;
        }
        break;
    case 11:
        if (delayDone()) {
            cameraTo(CAMERA_MODE_PADLOCK);
            // The view button steps to the next target: from the last one round to the nearest.
            sc().currentPadlockTargetIndex = 2;
            sc().OnMessage("camera_view");
            delay.Begin();
            fs_state = 12;
        }
        break;
    case 12:
        if (delayDone()) {
            cameraTo(CAMERA_MODE_CHASE);
            showLessonText(texts.fs_03_05);
            fs_state = 13;
        }
        break;
    case 14:
        if (delayDone()) {
            viewStick(0, -2, false, true); // zoom in
            delay.Begin();
            fs_state = 15;
        }
        break;
    case 15:
        if (delayDone()) {
            viewStick(0, 2, false, true); // zoom out
            delay.Begin();
            fs_state = 16;
        }
        break;
    case 16:
        if (delayDone()) {
            viewStick(0, -1, false, true);
            // A duration stays in force for later steps: the 1500 set on closing state 13 covers
            // states 14 to 16, and this one covers 17.
            delay.duration = 6000;
            delay.Begin();
            fs_state = 17;
        }
        break;
    case 17:
        if (delayDone()) {
            cameraTo(CAMERA_MODE_CHASE);
            // Takes back the -1 that state 16 forced on the vertical axis.
            viewStick(0, 0, false, true);
            showLessonText(lessonDone(3) ? texts.fs_03_06_1 : texts.fs_03_06_1 + texts.fs_03_06_2);
            fs_state = 18;
        }
        break;
    default:
        break;
    }
}

void VkFriendlyArenaGamePlayController::lesson3Closed() {
    closeDialog();
    switch (fs_state) {
    case 1:
        sc().OnMessage("setting");
        sc().OnMessage("view_menu");
        sc().OnMessage("view_camera");
        delay.Begin();
        fs_state = 2;
        break;
    case 3:
        sc().OnMessage("main_menu_back");
        viewStick(1, 0, true, false); // the chase view pans round
        delay.Begin();
        fs_state = 4;
        break;
    case 5:
        sc().OnMessage("setting");
        sc().OnMessage("view_menu");
        sc().OnMessage("view_camera_mode"); // the tower view
        sc().OnMessage("main_menu_back");
        delay.Begin();
        fs_state = 6;
        break;
    case 7:
        sc().OnMessage("main_menu_back");
        cameraTo(CAMERA_MODE_CHASE);
        sc().OnMessage("camera_view"); // look back
        delay.Begin();
        fs_state = 8;
        break;
    case 13:
        sc().OnMessage("main_menu_back");
        cameraTo(CAMERA_MODE_PADLOCK);
        delay.duration = 1500;
        delay.Begin();
        fs_state = 14;
        break;
    case 18:
        rewardLesson(3);
        fs_state = 19;
        break;
    default:
        break;
    }
}
