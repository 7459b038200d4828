// The in-flight menus: the UI messages of every button and shortcut, and the settings sliders.
#include "scenes/flight/VkFlightSceneControllerBase.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/VirtualStick.hpp"
#include "flight/VkAircraft.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/flight/VkDeviceRotation.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "session/VkNumberText.hpp"
#include "session/VkPlayerSettings.hpp"

#include <cctype>
#include <string_view>

namespace {

// Null references are passed over here, so the menu actions can list every panel they touch
// without a check of their own.
void show(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// Takes the text by value and moves it into the widget; with a null widget the text is simply
// discarded.
void setText(engine::UiText* t, std::string s) {
    if (t) t->setText(std::move(s));
}

// Filling a slider without notifying keeps the matching OnValueChanged method from running, which
// would store the value again and mark the settings as changed although the player moved nothing.
void load(engine::UiSlider* s, float v) {
    if (s) s->setValueWithoutNotify(v);
}

// A missing slider reads as 0, which callers cannot tell from a slider standing at 0.
float valueOf(engine::UiSlider* s) {
    return s ? s->value() : 0.0f;
}

} // namespace

// The stamp is wall-clock time because game time stands still while the flight is paused.
void VkFlightSceneControllerBase::touchMenu() {
    lastMenuTouch = engine::Time::wallMillis();
}

// The main menu and the tilt panel are not covered, so an action that wants either gone has to
// hide it separately, as settingsMenu and closeMenus do.
void VkFlightSceneControllerBase::closeAllPanels() {
    show(viewMenu, false);
    show(autoMenu, false);
    show(settingsMenu, false);
    show(stickSettings, false);
    show(cameraSettings, false);
    show(autoPilotSettings, false);
}

// Aims the padlock view at the enemy selected by currentPadlockTargetIndex. The list is fetched
// anew on each call, so the same index can mean another aircraft the next time.
void VkFlightSceneControllerBase::pickPadlockTarget() {
    VkFlightCamera* cam = getVkCamera();
    if (!cam) return;
    // Three are requested because cameraView steps the index through 0, 1 and 2. A scene that does
    // not override getCloseEnemyAircrafts gets an empty list here, hence no target.
    const std::vector<VkAircraft*> enemies = getCloseEnemyAircrafts(3);
    // Fewer than three enemies may come back: with index 2 and two enemies the bounds test fails
    // and the target becomes null instead of reading past the end.
    VkAircraft* target =
        currentPadlockTargetIndex >= 0 && currentPadlockTargetIndex < static_cast<int>(enemies.size())
            ? enemies[currentPadlockTargetIndex]
            : nullptr;
    // The source is set even when no target was found, and a null target replaces the previous
    // one, so the camera does not keep pointing at an aircraft chosen earlier.
    cam->setObjectSource(_playerAircraft);
    cam->setObjectTarget(target ? &target->gameObject() : nullptr);
}

/// The actions of the in-flight UI messages, one per row of the menu table below.
struct VkFlightMenuActions {
    using C = VkFlightSceneControllerBase;
    using PS = VkPlayerSettings;

    // The caption names the mode the next press switches to, not the current one: in tilt mode the
    // button reads "Pad Ctrl".
    static void controlCaption(C& c) {
        setText(c.buttonControlModeText,
                PS::currentControlMode == PS::CONTROL_MODE_TILT ? "Pad Ctrl" : "Tilt Ctrl");
    }
    // Like the control caption, this offers the other layout: with the advanced GUI active the
    // button reads "Std GUI".
    static void guiCaption(C& c) {
        setText(c.buttonGuiModeText, PS::currentGuiMode == PS::GUI_MODE_ADV ? "Std GUI" : "Adv GUI");
    }
    // mainMenu turns the view stick off and closeMenus turns it on again, so a path that opens the
    // main menu has to end in closeMenus for the stick to work.
    static void viewStick(C& c, bool on) {
        if (VkFlightCamera* cam = c.getVkCamera())
            if (engine::VirtualStick* v = cam->getJoystickView()) v->setEnabled(on);
    }
    /// Opens the command line with a chat command typed in.
    static void chat(C& c, const std::string& prefix) {
        // The prefix goes in before the field is shown, and the focus is requested only after its
        // holder has been made active.
        if (c.inputField) c.inputField->setText(prefix);
        show(c.inputFieldHolder, true);
        if (c.inputField) c.inputField->focus();
    }

    // Both ways out start the same return to the hangar; "exit" differs from "back" only in the
    // logExit argument.
    static void back(C& c, const std::string&) { c.startHangarReturn(false); }
    static void exit(C& c, const std::string&) { c.startHangarReturn(true); }
    // Switches between 0, flight data, and 1, mission data; any value other than 0 falls back to
    // 0.
    static void topInfo(C& c, const std::string&) { c.topInfoTextMode = c.topInfoTextMode == 0 ? 1 : 0; }

    static void nextCamera(C& c, const std::string&) {
        VkFlightCamera* cam = c.getVkCamera();
        if (!cam) return;
        cam->NextCombatCameraMode();
        c.Log(cam->GetCameraModeName());
        // Arriving in the padlock view needs a target at once, so one is picked with the index
        // left from the last use instead of waiting for the view button.
        if (cam->GetCameraMode() == CAMERA_MODE_PADLOCK) {
            c.pickPadlockTarget();
            c.Log("PADLOCK_INDEX " + std::to_string(c.currentPadlockTargetIndex));
        }
    }

    /// The view button: pans back in the chase view, looks back from the cockpit, steps the padlock.
    static void cameraView(C& c, const std::string&) {
        VkFlightCamera* cam = c.getVkCamera();
        if (!cam) return;
        const int mode = cam->GetCameraMode();
        if (mode == CAMERA_MODE_CHASE) {
            // Only the forced deflection depends on the view stick being there; the delay starts
            // and the row is logged without it as well.
            if (engine::VirtualStick* v = cam->getJoystickView()) v->setForcedHorizontal(1.0f);
            c.chaseBackDelay.duration = 1500;
            c.chaseBackDelay.Begin();
            c.Log("PAN BACK");
        } else if (mode == CAMERA_MODE_COCKPIT) {
            cam->setLookBack(!cam->getLookBack());
            c.Log(cam->getLookBack() ? "LOOK BACK" : "LOOK FORWARD");
        } else if (mode == CAMERA_MODE_PADLOCK) {
            // Look-back may still be on from the cockpit view, so it is cleared before the padlock
            // moves to its next target.
            cam->setLookBack(false);
            // Cycles 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0. The step must come before
            // pickPadlockTarget, which reads the index.
            c.currentPadlockTargetIndex = (c.currentPadlockTargetIndex + 1) % 3;
            c.Log("PADLOCK_INDEX " + std::to_string(c.currentPadlockTargetIndex));
            c.pickPadlockTarget();
        }
    }

    static void calibrate(C& c, const std::string&) {
        c.Log("CALIBRATE");
        VkDeviceRotation::calibrate();
    }

    // For "input_down", whose row matters only for its touch flag: the message keeps an open menu
    // alive and changes nothing else.
    static void nothing(C&, const std::string&) {}

    // Swaps the flight's own buttons and texts for the top menu bar, with every panel still
    // closed. closeMenus reverses these changes.
    static void openSettings(C& c, const std::string&) {
        // Stick changes count from here on, so closeMenus sends the stick settings only if one of
        // their sliders moves after this point.
        c.stickSettingsChanged = false;
        show(c.settingsButton, false);
        show(c.backButtom, false);
        if (c.leftInfo) c.leftInfo->setEnabled(false);
        show(c.topMenu, true);
        show(c.topInfoText, false);
        show(c.mainMenu, false);
        c.closeAllPanels();
    }

    // The view stick stays off from here until closeMenus enables it again; moving on to a submenu
    // does not bring it back.
    static void mainMenu(C& c, const std::string&) {
        show(c.mainMenu, true);
        c.closeAllPanels();
        viewStick(c, false);
    }

    static void viewMenu(C& c, const std::string&) {
        show(c.mainMenu, false);
        // Has to run before the next line, because viewMenu is itself one of the panels it hides.
        // The other submenus follow the same order.
        c.closeAllPanels();
        show(c.viewMenu, true);
    }

    static void autoMenu(C& c, const std::string&) {
        show(c.mainMenu, false);
        c.closeAllPanels();
        show(c.autoMenu, true);
        // Caption and slider are loaded from the stored mix before the panel appears, so it opens
        // with the current value.
        setText(c.autoPilotMixSliderValue, "Auto Mix " + vknum::F2(PS::autoPilotMix));
        load(c.autoPilotMixSlider, PS::autoPilotMix);
        show(c.autoPilotSettings, true);
    }

    static void settingsMenu(C& c, const std::string&) {
        show(c.mainMenu, false);
        c.closeAllPanels();
        // closeAllPanels leaves the tilt panel open, so it is hidden here by hand.
        show(c.tiltSettings, false);
        show(c.settingsMenu, true);
        // Both captions are rebuilt on opening from the modes in VkPlayerSettings, so they are
        // right even if a mode changed without these buttons.
        controlCaption(c);
        guiCaption(c);
    }

    /// Closes every menu and sends the settings changed while it was open.
    static void closeMenus(C& c, const std::string&) {
        show(c.settingsButton, true);
        show(c.backButtom, true);
        if (c.leftInfo) c.leftInfo->setEnabled(true);
        show(c.topMenu, false);
        show(c.topInfoText, true);
        show(c.mainMenu, false);
        c.closeAllPanels();
        show(c.tiltSettings, false);
        if (c.inputField) c.inputField->blur();
        show(c.inputFieldHolder, false);
        // Counterpart of mainMenu, which turned the stick off.
        viewStick(c, true);
        // Settings are sent only over an authenticated connection. Otherwise the menus still close
        // and nothing is sent, while the values already written to VkPlayerSettings stay in effect
        // for this run.
        if (c.autenticationStatusAccount == net::VkTcpClient::AUT_STATE_OK && c.vkTcpClientAccount) {
            net::VkTcpClient& client = *c.vkTcpClientAccount;
            // Each group has its own flag, so moving a camera slider does not cause the stick or
            // tilt settings to be sent because of it.
            if (c.stickSettingsChanged) PS::storeStickSettings(client);
            if (c.tiltSettingsChanged) PS::storeTiltSettings(client);
            if (c.cameraSettingsChanged) PS::storeCameraSettings(client);
            if (c.autoPilotSettingsChanged) PS::storeAutoPilotSettings(client);
            if (c.controlModeChanged) PS::storeControlModeSetting(client);
            if (c.guiModeChanged) PS::storeGuiModeSetting(client);
        }
    }

    // Goes through the dot commands, whose keys match without regard to case, so a scene that
    // replaced the .HELP action gets its own version here too.
    static void help(C& c, const std::string&) { c.ProcessCommand(".help"); }

    // Unlike chat, this leaves whatever text is already in the field.
    static void commandLine(C& c, const std::string&) {
        show(c.inputFieldHolder, true);
        if (c.inputField) c.inputField->focus();
    }

    // lastChatCommand starts as ".msga", so before another chat command is remembered this types
    // the same ".msga " as chatAll. The trailing blank separates the command from the message.
    static void chatAgain(C& c, const std::string&) { chat(c, c.lastChatCommand + " "); }
    static void chatAll(C& c, const std::string&) { chat(c, ".msga "); }
    static void chatTeam(C& c, const std::string&) { chat(c, ".msgt "); }
    static void chatSquad(C& c, const std::string&) { chat(c, ".msgs "); }

    /// "auto_menu_<mode>": the autopilot command of that mode, then the menu closes.
    static void autoPilot(C& c, const std::string& msg) {
        // For "auto_menu_level" the prefix is cut off, "level" becomes "LEVEL", and the command
        // run is ".AUTO LEVEL". The substr relies on the message having that prefix, which each
        // table row using this action guarantees.
        std::string word = msg.substr(std::string_view("auto_menu_").size());
        // The cast to unsigned char is required because toupper is undefined for negative char
        // values.
        for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        c.ProcessCommand(".AUTO " + word);
        // Sent as a message rather than by calling closeMenus, so the "main_menu_back" row also
        // applies its menu time.
        c.OnMessage("main_menu_back");
    }

    static void toggleControlMode(C& c, const std::string&) {
        // Any mode other than tilt switches to tilt. Calibration happens only on that way in;
        // returning to the pad needs none.
        if (PS::currentControlMode != PS::CONTROL_MODE_TILT) {
            PS::currentControlMode = PS::CONTROL_MODE_TILT;
            VkDeviceRotation::calibrate();
        } else {
            PS::currentControlMode = PS::CONTROL_MODE_PAD;
        }
        show(c.calibrateButton, PS::currentControlMode == PS::CONTROL_MODE_TILT);
        c.controlModeChanged = true;
        controlCaption(c);
        // An open sensitivity panel belongs to the mode just left, so both are hidden;
        // controlSensitivity opens the one for the new mode.
        show(c.stickSettings, false);
        show(c.tiltSettings, false);
        // Comes after the mode has changed, because setGuiState picks the layout from the current
        // control and GUI modes.
        c.setGuiState();
    }

    /// The sensitivity panel of the current control mode, filled from the aircraft's settings.
    static void controlSensitivity(C& c, const std::string&) {
        // The values belong to the current aircraft, so the sliders are refilled on each opening.
        // Loading does not notify, so looking at the panel marks nothing as changed.
        if (PS::currentControlMode != PS::CONTROL_MODE_TILT) {
            const PS::StickSetting s = PS::getStickSetting(PS::CurrentAircraft);
            load(c.throttleSettingSlider, s.throttle);
            load(c.rudderSettingSlider, s.rudder);
            load(c.elevatorSettingSlider, s.elevator);
            load(c.aileronSettingSlider, s.aileron);
            load(c.exponetialSettingSlider, s.exponetial);
            show(c.stickSettings, true);
            show(c.cameraSettings, false);
            show(c.tiltSettings, false);
        } else {
            const PS::TiltSetting t = PS::getTiltSetting(PS::CurrentAircraft);
            load(c.elevatorTiltSettingSlider, t.elevator);
            load(c.aileronTiltSettingSlider, t.aileron);
            // P is the elevator value and R the aileron value, the same form the two tilt slider
            // handlers write.
            setText(c.sliderValueTilt, "P " + vknum::F2(t.elevator) + " R " + vknum::F2(t.aileron));
            show(c.tiltSettings, true);
            show(c.stickSettings, false);
            show(c.cameraSettings, false);
        }
    }

    static void toggleGuiMode(C& c, const std::string&) {
        PS::currentGuiMode = PS::currentGuiMode == PS::GUI_MODE_ADV ? PS::GUI_MODE_STD : PS::GUI_MODE_ADV;
        c.guiModeChanged = true;
        guiCaption(c);
        // The separate fire button is shown in the standard GUI only.
        show(c.fireButton, PS::currentGuiMode == PS::GUI_MODE_STD);
        c.setGuiState();
    }

    /// The camera panel, showing the padlock view's own scale and field of view while it is on.
    static void cameraPanel(C& c, const std::string&) {
        VkFlightCamera* cam = c.getVkCamera();
        // Without a camera the ordinary scale and field of view are shown. The slider handlers
        // make the same test, so a change goes back to the pair that was loaded, provided the view
        // has not changed meanwhile.
        if (cam && cam->GetCameraMode() == CAMERA_MODE_PADLOCK) {
            load(c.cameraScaleSlider, PS::cameraPadlockScale);
            setText(c.scaleSliderValue, "PScale " + vknum::F2(PS::cameraPadlockScale));
            load(c.cameraFovSlider, PS::cameraPadlockFov);
            setText(c.fovSliderValue, "PFOV " + vknum::F2(PS::cameraPadlockFov));
        } else {
            load(c.cameraScaleSlider, PS::cameraScale);
            setText(c.scaleSliderValue, "Scale " + vknum::F2(PS::cameraScale));
            load(c.cameraFovSlider, PS::cameraFov);
            setText(c.fovSliderValue, "FOV " + vknum::F2(PS::cameraFov));
        }
        show(c.cameraSettings, true);
    }

    static void towerOrChase(C& c, const std::string&) {
        VkFlightCamera* cam = c.getVkCamera();
        if (!cam) return;
        // Any other view goes to the tower, but leaving the tower leads to the chase view, even if
        // the cockpit was active before. The caption names the view the next press selects.
        if (cam->GetCameraMode() != CAMERA_MODE_TOWER) {
            cam->SetCameraMode(CAMERA_MODE_TOWER);
            setText(c.buttonCameraModeText, "Chase");
        } else {
            cam->SetCameraMode(CAMERA_MODE_CHASE);
            setText(c.buttonCameraModeText, "Tower");
        }
        c.Log(cam->GetCameraModeName());
    }
};

namespace {

/// One UI message: how long the menu it opens stays up untouched, whether it counts as a touch of the
/// menu, and what it does.
struct MenuRow {
    // Compared as a whole, so "camera" does not catch "camera_view".
    std::string_view message;
    /// Seconds until an untouched menu closes; 0 leaves the timer as it is.
    double menuSeconds;
    // A touch restarts the countdown without altering its length: "input_down" during a 60-second
    // panel gives another 60 seconds.
    bool touches;
    // A plain function pointer rather than std::function, which lets the whole table be constexpr.
    void (*run)(VkFlightSceneControllerBase&, const std::string& message);
};

using A = VkFlightMenuActions;

// Messages are unique and matched exactly, so the order of rows does not matter. The time follows
// the last row used: "setting_control_sens" allows 60 seconds for its sliders, and a following
// "setting_control_mode" cuts that to 10.
constexpr MenuRow kMenuRows[] = {
    {"back", 0, false, A::back},
    {"exit", 0, false, A::exit},
    {"top_info", 0, false, A::topInfo},
    {"camera", 0, false, A::nextCamera},
    {"camera_view", 0, false, A::cameraView},
    {"calibrate", 0, false, A::calibrate},
    {"input_down", 0, true, A::nothing},
    {"setting", 10, true, A::openSettings},
    {"main_menu", 10, true, A::mainMenu},
    {"view_menu", 10, true, A::viewMenu},
    {"auto_menu", 10, true, A::autoMenu},
    {"settings_menu", 60, true, A::settingsMenu},
    {"main_menu_back", 10, false, A::closeMenus},
    {"main_menu_help", 0, false, A::help},
    {"main_menu_cmd", 30, true, A::commandLine},
    {"button_chat", 30, true, A::chatAgain},
    {"main_menu_chat_all", 30, true, A::chatAll},
    {"main_menu_chat_team", 30, true, A::chatTeam},
    {"main_menu_chat_squad", 30, true, A::chatSquad},
    {"auto_menu_off", 10, true, A::autoPilot},
    {"auto_menu_level", 10, true, A::autoPilot},
    {"auto_menu_heading", 10, true, A::autoPilot},
    {"auto_menu_loiter", 10, true, A::autoPilot},
    {"auto_menu_fight", 10, true, A::autoPilot},
    {"setting_control_mode", 10, true, A::toggleControlMode},
    {"setting_control_sens", 60, true, A::controlSensitivity},
    {"setting_gui_mode", 10, true, A::toggleGuiMode},
    {"view_camera", 10, true, A::cameraPanel},
    {"view_camera_mode", 10, true, A::towerOrChase},
};

} // namespace

// Runs the first row whose message matches. A message without a row leaves its debug line and has
// no other effect.
void VkFlightSceneControllerBase::OnMessage(const std::string& msg) {
    engine::debugLog("OnMessage " + msg);
    for (const MenuRow& row : kMenuRows) {
        if (row.message != msg) continue;
        // Time and touch are set before the action runs, so an action that sends another message,
        // as autoPilot does, has the last word on the menu time.
        if (row.menuSeconds > 0) menuTime(row.menuSeconds);
        if (row.touches) touchMenu();
        row.run(*this, msg);
        return;
    }
}

// --- settings sliders ---

namespace {

/// Writes one stick-setting field from its slider and shows "<letter> <value>".
void stickSlider(engine::UiSlider* slider, float VkPlayerSettings::StickSetting::*field, const char* letter,
                 engine::UiText* caption, bool& changed) {
    // The whole setting is read, one field replaced and the whole written back, which keeps the
    // aircraft's other stick values.
    VkPlayerSettings::StickSetting s = VkPlayerSettings::getStickSetting(VkPlayerSettings::CurrentAircraft);
    s.*field = valueOf(slider);
    VkPlayerSettings::setStickSetting(VkPlayerSettings::CurrentAircraft, s);
    // Only marks the group; the sending waits for closeMenus, so dragging a slider does not
    // produce a message per step.
    changed = true;
    setText(caption, std::string(letter) + vknum::F2(valueOf(slider)));
}

} // namespace

// Stores the throttle setting, whatever the name suggests. The five stick handlers share one
// caption, and its letter tells which slider moved last, here T.
void VkFlightSceneControllerBase::OnValueChangedFire() {
    touchMenu();
    stickSlider(throttleSettingSlider, &VkPlayerSettings::StickSetting::throttle, "T ", sliderValue,
                stickSettingsChanged);
}

void VkFlightSceneControllerBase::OnValueChangedRudder() {
    touchMenu();
    stickSlider(rudderSettingSlider, &VkPlayerSettings::StickSetting::rudder, "Y ", sliderValue,
                stickSettingsChanged);
}

void VkFlightSceneControllerBase::OnValueChangedExponential() {
    touchMenu();
    stickSlider(exponetialSettingSlider, &VkPlayerSettings::StickSetting::exponetial, "E ", sliderValue,
                stickSettingsChanged);
}

// R and P mark aileron and elevator here as they do in the tilt caption.
void VkFlightSceneControllerBase::OnValueChangedAileron() {
    touchMenu();
    stickSlider(aileronSettingSlider, &VkPlayerSettings::StickSetting::aileron, "R ", sliderValue,
                stickSettingsChanged);
}

void VkFlightSceneControllerBase::OnValueChangedElevator() {
    touchMenu();
    stickSlider(elevatorSettingSlider, &VkPlayerSettings::StickSetting::elevator, "P ", sliderValue,
                stickSettingsChanged);
}

// The caption shows both tilt values, so both sliders are read, but only the aileron is stored.
void VkFlightSceneControllerBase::OnValueChangedAileronTilt() {
    touchMenu();
    setText(sliderValueTilt, "P " + vknum::F2(valueOf(elevatorTiltSettingSlider)) + " R " +
                                 vknum::F2(valueOf(aileronTiltSettingSlider)));
    // Starting from the stored setting keeps the elevator value as it was.
    VkPlayerSettings::TiltSetting t = VkPlayerSettings::getTiltSetting(VkPlayerSettings::CurrentAircraft);
    t.aileron = valueOf(aileronTiltSettingSlider);
    VkPlayerSettings::setTiltSetting(VkPlayerSettings::CurrentAircraft, t);
    tiltSettingsChanged = true;
}

// Mirror of the aileron handler: the caption is rebuilt from both sliders, and only the elevator
// is stored.
void VkFlightSceneControllerBase::OnValueChangedElevatorTilt() {
    touchMenu();
    setText(sliderValueTilt, "P " + vknum::F2(valueOf(elevatorTiltSettingSlider)) + " R " +
                                 vknum::F2(valueOf(aileronTiltSettingSlider)));
    VkPlayerSettings::TiltSetting t = VkPlayerSettings::getTiltSetting(VkPlayerSettings::CurrentAircraft);
    t.elevator = valueOf(elevatorTiltSettingSlider);
    VkPlayerSettings::setTiltSetting(VkPlayerSettings::CurrentAircraft, t);
    tiltSettingsChanged = true;
}

void VkFlightSceneControllerBase::OnValueChangedScale() {
    touchMenu();
    const float v = valueOf(cameraScaleSlider);
    setText(scaleSliderValue, "Scale " + vknum::F2(v));
    VkFlightCamera* cam = getVkCamera();
    // The padlock view keeps its own scale, so the value goes there while that view is on; in any
    // other view, or without a camera, it goes to the ordinary scale.
    if (cam && cam->GetCameraMode() == CAMERA_MODE_PADLOCK)
        VkPlayerSettings::cameraPadlockScale = v;
    else
        VkPlayerSettings::cameraScale = v;
    cameraSettingsChanged = true;
}

void VkFlightSceneControllerBase::OnValueChangedFov() {
    touchMenu();
    const float v = valueOf(cameraFovSlider);
    setText(fovSliderValue, "FOV " + vknum::F2(v));
    VkFlightCamera* cam = getVkCamera();
    // Same choice as for the scale: the padlock view has its own field of view.
    if (cam && cam->GetCameraMode() == CAMERA_MODE_PADLOCK)
        VkPlayerSettings::cameraPadlockFov = v;
    else
        VkPlayerSettings::cameraFov = v;
    // Applied to the camera directly as well, so the player sees the effect while dragging.
    if (mainCamera) mainCamera->fieldOfView = v;
    cameraSettingsChanged = true;
}

void VkFlightSceneControllerBase::OnValueChangedAutoMix() {
    touchMenu();
    const float v = valueOf(autoPilotMixSlider);
    setText(autoPilotMixSliderValue, "Auto Mix " + vknum::F2(v));
    // One mix value serves all aircraft, unlike the stick and tilt settings, which are kept per
    // aircraft.
    VkPlayerSettings::autoPilotMix = v;
    autoPilotSettingsChanged = true;
}
