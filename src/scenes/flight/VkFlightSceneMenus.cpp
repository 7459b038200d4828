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

namespace {

void show(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

void setText(engine::UiText* t, std::string s) {
    if (t) t->setText(std::move(s));
}

void load(engine::UiSlider* s, float v) {
    if (s) s->setValueWithoutNotify(v);
}

float valueOf(engine::UiSlider* s) {
    return s ? s->value() : 0.0f;
}

} // namespace

void VkFlightSceneControllerBase::touchMenu() {
    lastMenuTouch = engine::Time::wallMillis();
}

void VkFlightSceneControllerBase::closeAllPanels() {
    show(viewMenu, false);
    show(autoMenu, false);
    show(settingsMenu, false);
    show(stickSettings, false);
    show(cameraSettings, false);
    show(autoPilotSettings, false);
}

void VkFlightSceneControllerBase::pickPadlockTarget() {
    VkFlightCamera* cam = getVkCamera();
    if (!cam) return;
    const std::vector<VkAircraft*> enemies = getCloseEnemyAircrafts(3);
    VkAircraft* target =
        currentPadlockTargetIndex >= 0 && currentPadlockTargetIndex < static_cast<int>(enemies.size())
            ? enemies[currentPadlockTargetIndex]
            : nullptr;
    cam->setObjectSource(_playerAircraft);
    cam->setObjectTarget(target ? &target->gameObject() : nullptr);
}

void VkFlightSceneControllerBase::OnMessage(const std::string& msg) {
    engine::debugLog("OnMessage " + msg);
    using PS = VkPlayerSettings;
    const bool tilt = PS::currentControlMode == PS::CONTROL_MODE_TILT;
    auto controlCaption = [&] {
        setText(buttonControlModeText,
                PS::currentControlMode == PS::CONTROL_MODE_TILT ? "Pad Ctrl" : "Tilt Ctrl");
    };
    auto guiCaption = [&] {
        setText(buttonGuiModeText, PS::currentGuiMode == PS::GUI_MODE_ADV ? "Std GUI" : "Adv GUI");
    };
    auto viewStick = [&](bool on) {
        if (VkFlightCamera* cam = getVkCamera())
            if (engine::VirtualStick* v = cam->getJoystickView()) v->setEnabled(on);
    };
    auto chat = [&](const std::string& prefix) {
        menuTime(30);
        touchMenu();
        if (inputField) inputField->setText(prefix);
        show(inputFieldHolder, true);
        if (inputField) inputField->focus();
    };

    if (msg == "back") {
        startHangarReturn(false);
    } else if (msg == "exit") {
        startHangarReturn(true);
    } else if (msg == "top_info") {
        topInfoTextMode = topInfoTextMode == 0 ? 1 : 0;
    } else if (msg == "camera") {
        VkFlightCamera* cam = getVkCamera();
        if (!cam) return;
        cam->NextCombatCameraMode();
        Log(cam->GetCameraModeName());
        if (cam->GetCameraMode() == CAMERA_MODE_PADLOCK) {
            pickPadlockTarget();
            Log("PADLOCK_INDEX " + std::to_string(currentPadlockTargetIndex));
        }
    } else if (msg == "camera_view") {
        VkFlightCamera* cam = getVkCamera();
        if (!cam) return;
        const int mode = cam->GetCameraMode();
        if (mode == CAMERA_MODE_CHASE) {
            if (engine::VirtualStick* v = cam->getJoystickView()) v->setForcedHorizontal(1.0f);
            chaseBackDelay.duration = 1500;
            chaseBackDelay.Begin();
            Log("PAN BACK");
        } else if (mode == CAMERA_MODE_COCKPIT) {
            cam->setLookBack(!cam->getLookBack());
            Log(cam->getLookBack() ? "LOOK BACK" : "LOOK FORWARD");
        } else if (mode == CAMERA_MODE_PADLOCK) {
            cam->setLookBack(false);
            currentPadlockTargetIndex = (currentPadlockTargetIndex + 1) % 3;
            Log("PADLOCK_INDEX " + std::to_string(currentPadlockTargetIndex));
            pickPadlockTarget();
        }
    } else if (msg == "calibrate") {
        Log("CALIBRATE");
        VkDeviceRotation::calibrate();
    } else if (msg == "input_down") {
        touchMenu();
    } else if (msg == "setting") {
        menuTime(10);
        touchMenu();
        stickSettingsChanged = false;
        show(settingsButton, false);
        show(backButtom, false);
        if (leftInfo) leftInfo->setEnabled(false);
        show(topMenu, true);
        show(topInfoText, false);
        show(mainMenu, false);
        closeAllPanels();
    } else if (msg == "main_menu") {
        menuTime(10);
        touchMenu();
        show(mainMenu, true);
        closeAllPanels();
        viewStick(false);
    } else if (msg == "view_menu") {
        menuTime(10);
        touchMenu();
        show(mainMenu, false);
        closeAllPanels();
        show(viewMenu, true);
    } else if (msg == "auto_menu") {
        menuTime(10);
        touchMenu();
        show(mainMenu, false);
        closeAllPanels();
        show(autoMenu, true);
        setText(autoPilotMixSliderValue, "Auto Mix " + vknum::F2(PS::autoPilotMix));
        load(autoPilotMixSlider, PS::autoPilotMix);
        show(autoPilotSettings, true);
    } else if (msg == "settings_menu") {
        menuTime(60);
        touchMenu();
        show(mainMenu, false);
        closeAllPanels();
        show(tiltSettings, false);
        show(settingsMenu, true);
        controlCaption();
        guiCaption();
    } else if (msg == "main_menu_back") {
        menuTime(10);
        show(settingsButton, true);
        show(backButtom, true);
        if (leftInfo) leftInfo->setEnabled(true);
        show(topMenu, false);
        show(topInfoText, true);
        show(mainMenu, false);
        closeAllPanels();
        show(tiltSettings, false);
        if (inputField) inputField->blur();
        show(inputFieldHolder, false);
        viewStick(true);
        if (autenticationStatusAccount == net::VkTcpClient::AUT_STATE_OK && vkTcpClientAccount) {
            net::VkTcpClient& c = *vkTcpClientAccount;
            if (stickSettingsChanged) PS::storeStickSettings(c);
            if (tiltSettingsChanged) PS::storeTiltSettings(c);
            if (cameraSettingsChanged) PS::storeCameraSettings(c);
            if (autoPilotSettingsChanged) PS::storeAutoPilotSettings(c);
            if (controlModeChanged) PS::storeControlModeSetting(c);
            if (guiModeChanged) PS::storeGuiModeSetting(c);
        }
    } else if (msg == "main_menu_help") {
        ProcessCommand(".help");
    } else if (msg == "main_menu_cmd") {
        menuTime(30);
        touchMenu();
        show(inputFieldHolder, true);
        if (inputField) inputField->focus();
    } else if (msg == "button_chat") {
        chat(lastChatCommand + " ");
    } else if (msg == "main_menu_chat_all") {
        chat(".msga ");
    } else if (msg == "main_menu_chat_team") {
        chat(".msgt ");
    } else if (msg == "main_menu_chat_squad") {
        chat(".msgs ");
    } else if (msg == "auto_menu_off" || msg == "auto_menu_level" || msg == "auto_menu_heading" ||
               msg == "auto_menu_loiter" || msg == "auto_menu_fight") {
        menuTime(10);
        touchMenu();
        std::string word = msg.substr(std::string("auto_menu_").size());
        for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        ProcessCommand(".AUTO " + word);
        OnMessage("main_menu_back");
    } else if (msg == "setting_control_mode") {
        menuTime(10);
        touchMenu();
        if (!tilt) {
            PS::currentControlMode = PS::CONTROL_MODE_TILT;
            VkDeviceRotation::calibrate();
        } else {
            PS::currentControlMode = PS::CONTROL_MODE_PAD;
        }
        show(calibrateButton, PS::currentControlMode == PS::CONTROL_MODE_TILT);
        controlModeChanged = true;
        controlCaption();
        show(stickSettings, false);
        show(tiltSettings, false);
        setGuiState();
    } else if (msg == "setting_control_sens") {
        menuTime(60);
        touchMenu();
        if (!tilt) {
            const PS::StickSetting s = PS::getStickSetting(PS::CurrentAircraft);
            load(throttleSettingSlider, s.throttle);
            load(rudderSettingSlider, s.rudder);
            load(elevatorSettingSlider, s.elevator);
            load(aileronSettingSlider, s.aileron);
            load(exponetialSettingSlider, s.exponetial);
            show(stickSettings, true);
            show(cameraSettings, false);
            show(tiltSettings, false);
        } else {
            const PS::TiltSetting t = PS::getTiltSetting(PS::CurrentAircraft);
            load(elevatorTiltSettingSlider, t.elevator);
            load(aileronTiltSettingSlider, t.aileron);
            setText(sliderValueTilt, "P " + vknum::F2(t.elevator) + " R " + vknum::F2(t.aileron));
            show(tiltSettings, true);
            show(stickSettings, false);
            show(cameraSettings, false);
        }
    } else if (msg == "setting_gui_mode") {
        menuTime(10);
        touchMenu();
        PS::currentGuiMode = PS::currentGuiMode == PS::GUI_MODE_ADV ? PS::GUI_MODE_STD : PS::GUI_MODE_ADV;
        guiModeChanged = true;
        guiCaption();
        show(fireButton, PS::currentGuiMode == PS::GUI_MODE_STD);
        setGuiState();
    } else if (msg == "view_camera") {
        menuTime(10);
        touchMenu();
        VkFlightCamera* cam = getVkCamera();
        if (cam && cam->GetCameraMode() == CAMERA_MODE_PADLOCK) {
            load(cameraScaleSlider, PS::cameraPadlockScale);
            setText(scaleSliderValue, "PScale " + vknum::F2(PS::cameraPadlockScale));
            load(cameraFovSlider, PS::cameraPadlockFov);
            setText(fovSliderValue, "PFOV " + vknum::F2(PS::cameraPadlockFov));
        } else {
            load(cameraScaleSlider, PS::cameraScale);
            setText(scaleSliderValue, "Scale " + vknum::F2(PS::cameraScale));
            load(cameraFovSlider, PS::cameraFov);
            setText(fovSliderValue, "FOV " + vknum::F2(PS::cameraFov));
        }
        show(cameraSettings, true);
    } else if (msg == "view_camera_mode") {
        menuTime(10);
        touchMenu();
        VkFlightCamera* cam = getVkCamera();
        if (!cam) return;
        if (cam->GetCameraMode() != CAMERA_MODE_TOWER) {
            cam->SetCameraMode(CAMERA_MODE_TOWER);
            setText(buttonCameraModeText, "Chase");
        } else {
            cam->SetCameraMode(CAMERA_MODE_CHASE);
            setText(buttonCameraModeText, "Tower");
        }
        Log(cam->GetCameraModeName());
    }
}

// --- settings sliders ---

namespace {

/// Writes one stick-setting field from its slider and shows "<letter> <value>".
void stickSlider(engine::UiSlider* slider, float VkPlayerSettings::StickSetting::*field, const char* letter,
                 engine::UiText* caption, bool& changed) {
    VkPlayerSettings::StickSetting s = VkPlayerSettings::getStickSetting(VkPlayerSettings::CurrentAircraft);
    s.*field = valueOf(slider);
    VkPlayerSettings::setStickSetting(VkPlayerSettings::CurrentAircraft, s);
    changed = true;
    setText(caption, std::string(letter) + vknum::F2(valueOf(slider)));
}

} // namespace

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

void VkFlightSceneControllerBase::OnValueChangedAileronTilt() {
    touchMenu();
    setText(sliderValueTilt, "P " + vknum::F2(valueOf(elevatorTiltSettingSlider)) + " R " +
                                 vknum::F2(valueOf(aileronTiltSettingSlider)));
    VkPlayerSettings::TiltSetting t = VkPlayerSettings::getTiltSetting(VkPlayerSettings::CurrentAircraft);
    t.aileron = valueOf(aileronTiltSettingSlider);
    VkPlayerSettings::setTiltSetting(VkPlayerSettings::CurrentAircraft, t);
    tiltSettingsChanged = true;
}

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
    if (cam && cam->GetCameraMode() == CAMERA_MODE_PADLOCK)
        VkPlayerSettings::cameraPadlockFov = v;
    else
        VkPlayerSettings::cameraFov = v;
    if (mainCamera) mainCamera->fieldOfView = v;
    cameraSettingsChanged = true;
}

void VkFlightSceneControllerBase::OnValueChangedAutoMix() {
    touchMenu();
    const float v = valueOf(autoPilotMixSlider);
    setText(autoPilotMixSliderValue, "Auto Mix " + vknum::F2(v));
    VkPlayerSettings::autoPilotMix = v;
    autoPilotSettingsChanged = true;
}
