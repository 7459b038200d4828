/*
 * Creates the in-flight interface in one pass on three canvases: 0 for the flight display, 1 for
 * the cog-wheel menu and 2 for the dialog. Pointers to the widgets the controller has to reach
 * later go into its fields. Input comes back by two routes: buttons carry a command string, while
 * the settings sliders, the fire button and the input line call the controller through listeners
 * that hold it by reference. The controller must therefore already sit on a game object and
 * outlive these widgets. Menus and other optional parts are built at once and merely set inactive.
 */
#include "authoring/FlightSceneInterface.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/ui/InstrumentPanel.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/VirtualStick.hpp"
#include "scenes/flight/VkCombatSight.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "scenes/flight/VkIndicatorArrowController.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::UiLayout;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

const Vec4 kPanel{0.08f, 0.09f, 0.1f, 0.82f};
const Vec4 kButton{0.35f, 0.3f, 0.22f, 0.95f};
const Vec4 kWarning{1.0f, 0.25f, 0.2f, 1.0f};

// ax and ay pick the point of the parent that the element hangs from; x and y shift it from there,
// with y growing upwards. (0, 1) is the top left corner, so rows there go down with negative y,
// while (1, 0) is the bottom right and takes a negative x.
UiLayout at(float ax, float ay, float x, float y, float w, float h) {
    return UiLayout::at(Vec2(ax, ay), Vec2(x, y), Vec2(w, h));
}

// Lays the buttons out from left to right, starting 20 units in and leaving 12 between them. At
// the default width they start at 20, 182, 344 and so on; the seven tabs of the top menu end at 20
// + 6 * 162 + 150 = 1142, inside its 1240. Nothing wraps, so a longer row needs a wider panel or
// narrower buttons.
void buttonRow(engine::UiBuilder& ui, engine::Transform& parent, float y,
               const std::vector<std::pair<std::string, std::string>>& buttons, float width = 150.0f) {
    float x = 20.0f;
    for (const auto& [caption, command] : buttons) {
        ui.button(parent, "Button_" + command, at(0, 1, x, y, width, 48), caption, command, kButton);
        x += width + 12.0f;
    }
}

// The label takes x 20 to 220 and the slider 230 to 750, which leaves the space from 790 on for
// the value texts that the caller places.
engine::UiSlider& sliderRow(engine::UiBuilder& ui, engine::Transform& parent, const std::string& name,
                            const std::string& label, float y, float lo, float hi, float value,
                            std::function<void()> onChange) {
    ui.text(parent, name + "Label", at(0, 1, 20, y, 200, 36), label, 24);
    engine::UiSlider& s = ui.slider(parent, name, at(0, 1, 230, y, 520, 36), lo, hi, value);
    // The new value is dropped, so the handler has to read it from the slider itself. The listener
    // is added after the slider has received its starting value, so building the row calls no
    // handler.
    s.onValueChanged.addListener([onChange = std::move(onChange)](float) { onChange(); });
    return s;
}

} // namespace

// Has to run before a controller's start() that touches the widgets: the flight test controller
// sets its throttle slider there only if the pointer is already filled. The control and GUI modes
// are read once, during the build, so a later change of mode has to switch the Calibrate and FIRE
// buttons through the pointers kept in c.
VkDialogController& buildFlightSceneInterface(engine::Scene& scene, VkFlightSceneControllerBase& c,
                                              engine::VirtualStick*& viewStick) {
    engine::UiBuilder ui(scene);
    engine::Transform& hud = ui.canvas("FlightGui", 0);

    // The aiming aids and name tags, under every control.
    auto& sight = ui.panel(hud, "CombatSight", UiLayout::fill(), Vec4(0, 0, 0, 0));
    // The panel fills the screen; as a touch target it would catch presses that hit no control.
    sight.raycastTarget = false;
    // Turns off just the panel's image. The object stays active for the VkCombatSight added to it
    // next.
    sight.setEnabled(false);
    VkCombatSight& combatSight = sight.gameObject().addComponent<VkCombatSight>();

    // Status line, log, score panel and the top texts.
    c.hudTextInfo = &ui.text(hud, "HudTextInfo", at(0, 1, 12, -8, 420, 24), "", 18);
    c.leftInfo = &ui.text(hud, "LeftInfo", at(0, 1, 12, -40, 560, 300), "", 20);
    c.rightInfo = &ui.text(hud, "RightInfo", at(1, 1, -12, -70, 300, 200), "", 20);
    c.gamePlayInfoText = &ui.text(hud, "GamePlayInfoText", at(0.5f, 1, 0, -70, 700, 28), "", 24);
    c.gamePlayInfoTextRows = &ui.text(hud, "GamePlayInfoTextRows", at(0.5f, 1, 0, -100, 700, 28), "", 22);
    engine::GameObject& topInfo =
        ui.panel(hud, "TopInfoText", at(0.5f, 1, 0, -8, 640, 40), Vec4(0, 0, 0, 0.35f)).gameObject();
    c.topInfoText = &topInfo;
    // Addresses of the four pointers, so that the loop can fill differently named fields. The
    // texts start at 10, 170, 330 and 490, and the last one ends at 640, exactly the width of the
    // panel.
    engine::UiText** tops[] = {&c.topInfoText1, &c.topInfoText2, &c.topInfoText3, &c.topInfoText4};
    for (int i = 0; i < 4; ++i)
        *tops[i] = &ui.text(topInfo.transform(), "TopInfoText" + std::to_string(i + 1),
                            at(0, 0.5f, 10.0f + 160.0f * i, 0, 150, 30), "", 22);
    ui.button(topInfo.transform(), "TopInfoButton", UiLayout::fill(), "", "top_info", Vec4(0, 0, 0, 0));
    auto& outside = ui.text(hud, "OutsideText", at(0.5f, 0.5f, 0, 120, 700, 40), "Return to the mission area",
                            32, kWarning);
    outside.align = engine::TextAlign::Center;
    // The text component is disabled, not its object, so it has to be shown again with setEnabled.
    outside.setEnabled(false);
    c.outsideText = &outside;

    // The camera's view stick: a drag anywhere in the middle of the screen pans the view.
    auto& view = ui.stick(hud, "JoystickView", at(0.5f, 0.5f, 0, 20, 560, 300));
    // Alpha zero hides the stick but leaves it in place as a drag area; deactivating it would take
    // the drag away too.
    view.color = Vec4(1, 1, 1, 0.0f);
    viewStick = &view;

    // Buttons along the right edge.
    c.settingsButton =
        &ui.button(hud, "SettingsButton", at(1, 1, -12, -8, 110, 48), "Menu", "setting", kButton)
             .gameObject();
    c.backButtom =
        &ui.button(hud, "BackButton", at(1, 1, -130, -8, 110, 48), "Back", "back", kButton).gameObject();
    ui.button(hud, "ChatButton", at(1, 1, -248, -8, 110, 48), "Chat", "button_chat", kButton);
    ui.button(hud, "CameraButton", at(1, 0.5f, -12, 100, 110, 48), "View", "camera", kButton);
    ui.button(hud, "CameraViewButton", at(1, 0.5f, -12, 40, 110, 48), "Look", "camera_view", kButton);
    engine::GameObject& calibrate =
        ui.button(hud, "CalibrateButton", at(1, 0.5f, -12, -20, 110, 48), "Calibrate", "calibrate", kButton)
            .gameObject();
    calibrate.setActive(VkPlayerSettings::currentControlMode == VkPlayerSettings::CONTROL_MODE_TILT);
    c.calibrateButton = &calibrate;

    // Throttle and trim.
    engine::GameObject& throttleTrim =
        ui.panel(hud, "TrottleTrim", at(0, 0.5f, 12, 10, 130, 330), Vec4(0, 0, 0, 0.3f)).gameObject();
    c.trottleTrimObject = &throttleTrim;
    ui.text(throttleTrim.transform(), "ThrottleLabel", at(0, 1, 4, -2, 60, 24), "Thr", 20);
    ui.text(throttleTrim.transform(), "TrimLabel", at(1, 1, -4, -2, 60, 24), "Trim", 20);
    // Both sliders reach from 8 to 298 in a panel 330 high, and so stay below their labels, which
    // hang from 328 down to 304.
    c.throttleSlider =
        &ui.slider(throttleTrim.transform(), "ThrottleSlider", at(0, 0, 12, 8, 44, 290), 0.0f, 1.0f, 0.0f);
    c.throttleSlider->vertical = true;
    // The trim starts a little nose-down: at the three-quarter throttle a flight starts with, the
    // trainer then cruises hands-off near 70 mph instead of climbing slowly into a stall.
    c.trimSlider =
        &ui.slider(throttleTrim.transform(), "TrimSlider", at(1, 0, -12, 8, 44, 290), -1.0f, 1.0f, 0.2f);
    c.trimSlider->vertical = true;

    // Sticks: rudder (and fire when pushed forward) on the left, the flight stick on the right. The
    // flight stick also follows the arrow keys and a gamepad's left stick (axes 2 and 3); the rudder
    // stick follows the gamepad's second stick (axes 0 and 1).
    c.joystickLeft = &ui.stick(hud, "JoystickLeft", at(0, 0, 160, 20, 220, 220), 0, 1, false);
    // The holders PadStdGui, PadAdvGui, TiltStdGui and TiltAdvGui share the bottom right corner,
    // so a whole arrangement can be switched through one object. None of them is switched off in
    // this function.
    c.padStdGui = &ui.panel(hud, "PadStdGui", at(1, 0, -20, 20, 240, 240), Vec4(0, 0, 0, 0)).gameObject();
    // The holder is an invisible rectangle; touches are left to the stick that fills it.
    c.padStdGui->getComponent<engine::UiImage>()->raycastTarget = false;
    c.joystickRightStd =
        &ui.stick(c.padStdGui->transform(), "JoystickRightStd", UiLayout::fill(), 2, 3, true);
    // Held arrow keys move the flight stick over a third of a second, as a hand would.
    c.joystickRightStd->keyRampSeconds = 0.3f;
    c.padAdvGui = &ui.panel(hud, "PadAdvGui", at(1, 0, -20, 20, 280, 280), Vec4(0, 0, 0, 0)).gameObject();
    c.padAdvGui->getComponent<engine::UiImage>()->raycastTarget = false;
    c.joystickRightAdv =
        &ui.stick(c.padAdvGui->transform(), "JoystickRightAdv", UiLayout::fill(), 2, 3, true);
    c.joystickRightAdv->keyRampSeconds = 0.3f;
    c.tiltStdGui = &ui.panel(hud, "TiltStdGui", at(1, 0, -20, 20, 10, 10), Vec4(0, 0, 0, 0)).gameObject();
    c.tiltAdvGui = &ui.panel(hud, "TiltAdvGui", at(1, 0, -20, 20, 240, 240), Vec4(0, 0, 0, 0)).gameObject();
    c.tiltAdvGui->getComponent<engine::UiImage>()->raycastTarget = false;
    // This stick reads axes 0 and 1, as the left stick does, and not 2 and 3 like the two pad
    // sticks, and it does not follow the arrow keys.
    c.joystickRightTiltAdv =
        &ui.stick(c.tiltAdvGui->transform(), "JoystickRightTiltAdv", UiLayout::fill(), 0, 1, false);
    auto& fire = ui.button(hud, "FireButton", at(0, 0, 400, 40, 120, 120), "FIRE", "",
                           Vec4(0.55f, 0.12f, 0.1f, 0.85f));
    // Press and release are wired separately, so the controller can tell how long fire is held; a
    // single click event would not show that.
    fire.onPressed.addListener([&c] { c.onFireButtonDown(); });
    fire.onReleased.addListener([&c] { c.onFireButtonUp(); });
    fire.gameObject().setActive(VkPlayerSettings::currentGuiMode == VkPlayerSettings::GUI_MODE_STD);
    c.fireButton = &fire.gameObject();

    // The arrow to the closest enemy, above the instrument strip.
    auto& arrow = ui.panel(hud, "IndicatorArrow", at(0.5f, 0, 0, 150, 26, 38), Vec4(0, 0, 0, 0));
    arrow.raycastTarget = false;
    arrow.setEnabled(false);
    arrow.gameObject().addComponent<VkArrowGlyph>();
    arrow.gameObject().addComponent<VkIndicatorArrowController>().vkPlayerDataProvider = &c.gameObject();

    // Instruments, shown in the cockpit and padlock views, in the gap between the FIRE button and
    // the flight stick so they cover no control.
    c.instrumentsGui =
        &ui.panel(hud, "InstrumentsGui", at(0.5f, 0, 130, 10, 470, 110), Vec4(0, 0, 0, 0.4f)).gameObject();
    ui.instrumentPanel(c.instrumentsGui->transform(), "AnalogAdvanced", UiLayout::fill(4));
    c.instrumentsGui->setActive(false);
    // The list can be filled only here, since the instrument panel did not exist when the sight
    // was created. It includes that panel although it is hidden for now.
    combatSight.coveringPanels = {&throttleTrim, c.instrumentsGui};

    // The command and chat line.
    engine::GameObject& entry =
        ui.panel(hud, "InputFieldHolder", at(0.5f, 0, 0, 200, 760, 60), kPanel).gameObject();
    c.inputFieldHolder = &entry;
    c.inputField = &ui.inputField(entry.transform(), "InputField", UiLayout::fill(8), "command or chat");
    c.inputField->onSubmit.addListener([&c](const std::string& text) { c.OnEndEdit(text); });
    entry.setActive(false);

    // The cog-wheel menu: a tab row and one panel at a time under it.
    engine::Transform& menuCanvas = ui.canvas("MenuGui", 1);
    // The height has to hold three levels: tabs from -12 to -60, a menu row from -76 to -148, and
    // settings panels from -160 down. The tallest of these, StickSettings, ends at -490, inside
    // the 560.
    auto& top = ui.panel(menuCanvas, "TopMenu", at(0.5f, 1, 0, -6, 1240, 560), kPanel);
    top.gameObject().addComponent<engine::UiButton>("input_down");
    engine::Transform& topT = top.gameObject().transform();
    c.topMenu = &top.gameObject();
    buttonRow(ui, topT, -12,
              {{"Main", "main_menu"},
               {"Views", "view_menu"},
               {"Autopilot", "auto_menu"},
               {"Settings", "settings_menu"},
               {"Help", "main_menu_help"},
               {"Command", "main_menu_cmd"},
               {"Close", "main_menu_back"}});
    // Panels start inactive, and so does topMenu at the end, so a panel appears only when both
    // have been activated. Menu rows share y -76 and settings panels y -160; two of the same group
    // would overlap if active together.
    auto panel = [&](const std::string& name, float y, float h) -> engine::GameObject& {
        engine::GameObject& p =
            ui.panel(topT, name, at(0.5f, 1, 0, y, 1200, h), Vec4(0.15f, 0.15f, 0.17f, 0.9f)).gameObject();
        p.setActive(false);
        return p;
    };
    c.mainMenu = &panel("MainMenu", -76, 72);
    buttonRow(ui, c.mainMenu->transform(), -12,
              {{"Chat all", "main_menu_chat_all"},
               {"Chat team", "main_menu_chat_team"},
               {"Chat squad", "main_menu_chat_squad"},
               {"Command", "main_menu_cmd"},
               {"Top info", "top_info"},
               {"Exit flight", "exit"}});
    c.viewMenu = &panel("ViewMenu", -76, 72);
    buttonRow(ui, c.viewMenu->transform(), -12,
              {{"Next view", "camera"},
               {"Look back", "camera_view"},
               {"Camera", "view_camera"},
               {"Tower", "view_camera_mode"}});
    // buttonRow returns nothing, so the caption is looked up by name: Button_ plus the command,
    // then the child Text. Changing the command view_camera_mode in the row above means changing
    // it here too. The same holds for the two captions of the settings menu below.
    c.buttonCameraModeText =
        c.viewMenu->findChild("Button_view_camera_mode")->findChild("Text")->getComponent<engine::UiText>();
    c.autoMenu = &panel("AutoMenu", -76, 72);
    buttonRow(ui, c.autoMenu->transform(), -12,
              {{"Off", "auto_menu_off"},
               {"Level", "auto_menu_level"},
               {"Heading", "auto_menu_heading"},
               {"Loiter", "auto_menu_loiter"},
               {"Fight", "auto_menu_fight"}});
    c.settingsMenu = &panel("SettingsMenu", -76, 72);
    buttonRow(ui, c.settingsMenu->transform(), -12,
              {{"Tilt Ctrl", "setting_control_mode"},
               {"Sensitivity", "setting_control_sens"},
               {"Adv GUI", "setting_gui_mode"}},
              200.0f);
    c.buttonControlModeText = c.settingsMenu->findChild("Button_setting_control_mode")
                                  ->findChild("Text")
                                  ->getComponent<engine::UiText>();
    c.buttonGuiModeText = c.settingsMenu->findChild("Button_setting_gui_mode")
                              ->findChild("Text")
                              ->getComponent<engine::UiText>();

    // Settings panels with their sliders.
    engine::GameObject& stick = panel("StickSettings", -160, 330);
    c.stickSettings = &stick;
    engine::Transform& st = stick.transform();
    // The rows go down in steps of 54, from -16 to -232, which leaves 18 between rows 36 high. The
    // first four ranges begin at 0.1 and so exclude zero, while the exponential one includes it.
    c.throttleSettingSlider = &sliderRow(ui, st, "ThrottleSettingSlider", "Throttle", -16, 0.1f, 2.0f, 1.0f,
                                         [&c] { c.OnValueChangedFire(); });
    c.rudderSettingSlider = &sliderRow(ui, st, "RudderSettingSlider", "Rudder", -70, 0.1f, 2.0f, 1.0f,
                                       [&c] { c.OnValueChangedRudder(); });
    c.aileronSettingSlider = &sliderRow(ui, st, "AileronSettingSlider", "Roll", -124, 0.1f, 2.0f, 1.0f,
                                        [&c] { c.OnValueChangedAileron(); });
    c.elevatorSettingSlider = &sliderRow(ui, st, "ElevatorSettingSlider", "Pitch", -178, 0.1f, 2.0f, 1.0f,
                                         [&c] { c.OnValueChangedElevator(); });
    c.exponetialSettingSlider = &sliderRow(ui, st, "ExponetialSettingSlider", "Exponential", -232, 0.0f, 1.0f,
                                           0.5f, [&c] { c.OnValueChangedExponential(); });
    // One text beside the first row serves all five sliders, so it can show one value at a time.
    // The camera panel has a text for each slider instead.
    c.sliderValue = &ui.text(st, "SliderValue", at(0, 1, 790, -16, 300, 36), "", 26);

    engine::GameObject& tilt = panel("TiltSettings", -160, 170);
    c.tiltSettings = &tilt;
    c.aileronTiltSettingSlider = &sliderRow(ui, tilt.transform(), "AileronTiltSettingSlider", "Roll", -16,
                                            0.1f, 2.0f, 0.6f, [&c] { c.OnValueChangedAileronTilt(); });
    c.elevatorTiltSettingSlider = &sliderRow(ui, tilt.transform(), "ElevatorTiltSettingSlider", "Pitch", -70,
                                             0.1f, 2.0f, 0.6f, [&c] { c.OnValueChangedElevatorTilt(); });
    c.sliderValueTilt = &ui.text(tilt.transform(), "SliderValueTilt", at(0, 1, 790, -16, 300, 36), "", 26);

    engine::GameObject& cam = panel("CameraSettings", -160, 170);
    c.cameraSettings = &cam;
    c.cameraScaleSlider = &sliderRow(ui, cam.transform(), "CameraScaleSlider", "Scale", -16, 0.5f, 3.0f, 1.0f,
                                     [&c] { c.OnValueChangedScale(); });
    c.scaleSliderValue = &ui.text(cam.transform(), "ScaleSliderValue", at(0, 1, 790, -16, 300, 36), "", 26);
    // Starts at 60, the field of view that FriendlyArenaScene gives its camera; change both
    // together so that slider and picture agree at the start.
    c.cameraFovSlider = &sliderRow(ui, cam.transform(), "CameraFovSlider", "Field of view", -70, 20.0f,
                                   120.0f, 60.0f, [&c] { c.OnValueChangedFov(); });
    c.fovSliderValue = &ui.text(cam.transform(), "FovSliderValue", at(0, 1, 790, -70, 300, 36), "", 26);

    engine::GameObject& autoPanel = panel("AutoPilotSettings", -160, 110);
    c.autoPilotSettings = &autoPanel;
    c.autoPilotMixSlider = &sliderRow(ui, autoPanel.transform(), "AutoPilotMixSlider", "Auto mix", -16, 0.0f,
                                      1.0f, 0.5f, [&c] { c.OnValueChangedAutoMix(); });
    c.autoPilotMixSliderValue =
        &ui.text(autoPanel.transform(), "AutoPilotMixSliderValue", at(0, 1, 790, -16, 300, 36), "", 26);
    top.gameObject().setActive(false);

    // The dialog, over everything.
    engine::Transform& dialogCanvas = ui.canvas("DialogGui", 2);
    auto& dialogPanel =
        ui.panel(dialogCanvas, "Dialog", at(0.5f, 0.5f, 0, 0, 760, 560), Vec4(0.05f, 0.05f, 0.06f, 0.95f));
    auto& dialog = dialogPanel.gameObject().addComponent<VkDialogController>();
    engine::Transform& dt = dialogPanel.gameObject().transform();
    dialog.titleText = &ui.text(dt, "Title", at(0.5f, 1, 0, -12, 720, 36), "", 30);
    dialog.titleText->align = engine::TextAlign::Center;
    // The text reaches from -60 to -480 and the buttons' upper edge lies at -560 + 68 = -492, so a
    // full text stops 12 units short of them.
    dialog.panelText = &ui.text(dt, "PanelText", at(0.5f, 1, 0, -60, 720, 420), "", 20);
    dialog.leftButton = &ui.button(dt, "LeftButton", at(0.5f, 0, -180, 16, 200, 52), "", "", kButton);
    dialog.centerButton = &ui.button(dt, "CenterButton", at(0.5f, 0, 0, 16, 200, 52), "", "", kButton);
    dialog.rightButton = &ui.button(dt, "RightButton", at(0.5f, 0, 180, 16, 200, 52), "", "", kButton);
    dialogPanel.gameObject().setActive(false);
    return dialog;
}
