#include "authoring/FlightTestScene.hpp"

#include "authoring/VkAircraftTemplate.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/physics/HeightfieldCollider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/InstrumentPanel.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/VirtualStick.hpp"
#include "flight/VkAircraft.hpp"
#include "scenes/flight/VkCameraStandIn.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>
#include <array>

namespace {

using engine::UiLayout;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

/// World units per second for one mph of the flight model's speed.
constexpr float MPH_PER_UNIT_PER_SECOND = engine::InstrumentPanel::kMphPerUnitPerSecond;

constexpr std::array<const char*, 9> kTypes{"ALBD3", "PUP",   "FOKE",  "DH2",   "PUP_TRN",
                                            "SE5A",  "FOKD7", "CAMEL", "FOKDR1"};

const Vec4 kPanel{0.08f, 0.09f, 0.1f, 0.82f};
const Vec4 kButton{0.35f, 0.3f, 0.22f, 0.95f};
const Vec4 kWarning{1.0f, 0.25f, 0.2f, 1.0f};

UiLayout at(float ax, float ay, float x, float y, float w, float h) {
    return UiLayout::at(Vec2(ax, ay), Vec2(x, y), Vec2(w, h));
}

/// A row of buttons, left to right, inside `parent`, starting at the top-left corner.
void buttonRow(engine::UiBuilder& ui, engine::Transform& parent, float y,
               const std::vector<std::pair<std::string, std::string>>& buttons, float width = 150.0f) {
    float x = 20.0f;
    for (const auto& [caption, command] : buttons) {
        ui.button(parent, "Button_" + command, at(0, 1, x, y, width, 48), caption, command, kButton);
        x += width + 12.0f;
    }
}

/// A labelled slider row inside a settings panel; its handler runs on every change.
engine::UiSlider& sliderRow(engine::UiBuilder& ui, engine::Transform& parent, const std::string& name,
                            const std::string& label, float y, float lo, float hi, float value,
                            std::function<void()> onChange) {
    ui.text(parent, name + "Label", at(0, 1, 20, y, 200, 36), label, 24);
    engine::UiSlider& s = ui.slider(parent, name, at(0, 1, 230, y, 520, 36), lo, hi, value);
    s.onValueChanged.addListener([onChange = std::move(onChange)](float) { onChange(); });
    return s;
}

void buildGround(engine::Scene& scene) {
    engine::GameObject& ground = scene.createObject("Terrain");
    ground.tag = "terrain";
    constexpr int CELLS = 65;
    constexpr float CELL = 200.0f;
    ground.transform().setPosition(Vec3(-CELL * (CELLS - 1) / 2, 0.0f, -CELL * (CELLS - 1) / 2));
    ground.addComponent<engine::HeightfieldCollider>().setHeights(
        CELLS, CELLS, std::vector<float>(CELLS * CELLS, 0.0f), CELL, CELL);
    engine::GameObject& look = scene.createObject("TerrainSurface");
    look.transform().setPosition(Vec3(0.0f, -0.5f, 0.0f));
    look.addComponent<engine::MeshRenderer>(
        engine::Mesh::box(Vec3(CELL * (CELLS - 1), 1.0f, CELL * (CELLS - 1))),
        engine::Material::colored(Vec4(0.33f, 0.45f, 0.25f, 1.0f)));
}

} // namespace

void VkEnvironmentStandIn::SetCurrentTimeMinutes(int t) {
    VkSessionState::currentTimeMinutes = ((t % 1440) + 1440) % 1440;
    VkSessionState::useCurrentTime = true;
}

// --- the controller ---

engine::GameObject& VkFlightTestSceneController::spawnAircraft(const std::string& type, Vec3 position,
                                                               float speedMph) {
    const engine::Template* tmpl = templateFor(type);
    engine::GameObject& o = scene().instantiate(tmpl ? *tmpl : vkAircraftTemplate(type), position);
    if (auto* ac = o.getComponent<VkAircraft>()) {
        ac->staticDisplay = false;
        ac->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
        ac->commands.push_back("engine 1");
        ac->throttleInput = 0.8f;
        if (ac->rigidBody) ac->rigidBody->setVelocity(Vec3(0.0f, 0.0f, speedMph / MPH_PER_UNIT_PER_SECOND));
    }
    return o;
}

void VkFlightTestSceneController::start() {
    StartBase();
    setCurrentTimeBlocked = false;
    VkSessionState::vkMissionLogg = std::make_shared<VkMissionLogg>();
    VkSessionState::vkMissionLogg->scene = "TARGET_DRONES";
    VkSessionState::vkMissionLogg->aircraft = VkPlayerSettings::CurrentAircraft;

    const Vec3 spawn =
        playerSpawnPosition ? playerSpawnPosition->transform().position() : Vec3(0, startHeight, 0);
    engine::GameObject& player = spawnAircraft(VkPlayerSettings::CurrentAircraft, spawn, startSpeedMph);
    setPlayerAircraft(&player);
    if (auto* ac = player.getComponent<VkAircraft>()) {
        ac->vkName = VkPlayerSettings::PlayerName;
        ac->vkTeam = VkPlayerSettings::CurrentTeam;
        ac->eventListeners.push_back(this);
        setPlayerVkAircraft(ac);
    }
    if (throttleSlider) throttleSlider->setValueWithoutNotify(0.8f);
    for (int i = 0; i < droneCount; ++i) {
        const Vec3 at =
            spawn + Vec3((i % 2 == 0 ? 1.0f : -1.0f) * 60.0f * (i + 1), 20.0f * i, 300.0f + 250.0f * i);
        engine::GameObject& drone = spawnAircraft("PUP_TRN", at, startSpeedMph);
        if (auto* ac = drone.getComponent<VkAircraft>()) {
            ac->vkName = "SYSTEM.DRONE";
            ac->vkTeam = VkPlayerSettings::CurrentTeam == VkPlayerSettings::TEAM_ALPHA
                             ? VkPlayerSettings::TEAM_BRAVO
                             : VkPlayerSettings::TEAM_ALPHA;
            ac->setInputType(VkAircraft::INPUT_TYPE_AUTO);
            ac->setAutoPilot(VkAircraft::AUTO_LEVEL);
        }
        drones.emplace_back(&drone);
    }
    if (VkFlightCamera* cam = getVkCamera()) cam->setObjectSource(&player);
}

void VkFlightTestSceneController::onDestroy() {
    if (auto& mission = VkSessionState::vkMissionLogg; mission && _playerVkAircraft)
        mission->finish(_playerVkAircraft->currentAirState, _playerVkAircraft->currentDmgState,
                        _playerVkAircraft->currentLandedState);
    OnDestroyBase();
}

std::vector<VkAircraft*> VkFlightTestSceneController::getCloseEnemyAircrafts(int n) {
    const Vec3 from = mainCamera ? mainCamera->transform().position()
                                 : (_playerAircraft ? _playerAircraft->transform().position() : Vec3(0.0f));
    std::vector<std::pair<float, VkAircraft*>> found;
    for (const auto& ref : drones) {
        engine::GameObject* o = ref.get();
        if (!o || o->destroyPending()) continue;
        auto* ac = o->getComponent<VkAircraft>();
        if (!ac || ac->isExploded()) continue;
        found.emplace_back(glm::length(o->transform().position() - from), ac);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<VkAircraft*> out;
    for (const auto& [distance, ac] : found) {
        if (static_cast<int>(out.size()) >= n) break;
        out.push_back(ac);
    }
    return out;
}

std::string VkFlightTestSceneController::GetHelp() {
    return VkFlightSceneControllerBase::GetHelp() + ".HELP shows this text\n";
}

bool VkFlightTestSceneController::ProcessCommand(const std::string& cmd) {
    if (VkFlightSceneControllerBase::ProcessCommand(cmd)) return true;
    std::string key = cmd.substr(0, cmd.find(' '));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key == ".HELP") {
        const std::string help = GetHelp();
        std::size_t from = 0;
        for (auto at = help.find('\n'); at != std::string::npos; from = at + 1, at = help.find('\n', from))
            engine::debugLog(help.substr(from, at - from));
        if (dialog)
            dialog->Show(
                "Help", help, "OK", [d = dialog] { d->Hide(); }, nullptr);
        return true;
    }
    return false;
}

// --- the scene ---

void buildFlightTestScene(engine::Scene& scene) {
    buildGround(scene);

    engine::GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform().setPosition(Vec3(0.0f, 151.0f, -10.0f));
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.farClipPlane = 4000.0f;
    auto& flightCamera = cameraObject.addComponent<VkCameraStandIn>();

    engine::GameObject& environment = scene.createObject("EnvironmentController");
    environment.addComponent<VkEnvironmentStandIn>();
    engine::GameObject& map = scene.createObject("MapImageController");
    auto& mapStandIn = map.addComponent<VkMapStandIn>();

    engine::GameObject& spawn = scene.createObject("PlayerSpawnPosition");
    spawn.transform().setPosition(Vec3(0.0f, 150.0f, 0.0f));

    engine::GameObject& controllerObject = scene.createObject("FlightSceneController");
    auto& c = controllerObject.addComponent<VkFlightTestSceneController>();
    c.playerSpawnPosition = &spawn;
    c.environmentController = &environment;
    c._vkMissionAreaProvider = &mapStandIn;
    const engine::Template** slots[] = {&c.ALBD3, &c.PUP,   &c.FOKE,  &c.DH2,   &c.PUP_TRN,
                                        &c.SE5A,  &c.FOKD7, &c.CAMEL, &c.FOKDR1};
    for (std::size_t i = 0; i < kTypes.size(); ++i) *slots[i] = &vkAircraftTemplate(kTypes[i]);

    engine::UiBuilder ui(scene);
    engine::Transform& hud = ui.canvas("FlightGui", 0);

    // Status line, log, score panel and the top texts.
    c.hudTextInfo = &ui.text(hud, "HudTextInfo", at(0, 1, 12, -8, 420, 24), "", 18);
    c.leftInfo = &ui.text(hud, "LeftInfo", at(0, 1, 12, -40, 560, 300), "", 20);
    c.rightInfo = &ui.text(hud, "RightInfo", at(1, 1, -12, -70, 300, 200), "", 20);
    c.gamePlayInfoText = &ui.text(hud, "GamePlayInfoText", at(0.5f, 1, 0, -70, 700, 28), "", 24);
    c.gamePlayInfoTextRows = &ui.text(hud, "GamePlayInfoTextRows", at(0.5f, 1, 0, -100, 700, 28), "", 22);
    engine::GameObject& topInfo =
        ui.panel(hud, "TopInfoText", at(0.5f, 1, 0, -8, 640, 40), Vec4(0, 0, 0, 0.35f)).gameObject();
    c.topInfoText = &topInfo;
    engine::UiText** tops[] = {&c.topInfoText1, &c.topInfoText2, &c.topInfoText3, &c.topInfoText4};
    for (int i = 0; i < 4; ++i)
        *tops[i] = &ui.text(topInfo.transform(), "TopInfoText" + std::to_string(i + 1),
                            at(0, 0.5f, 10.0f + 160.0f * i, 0, 150, 30), "", 22);
    ui.button(topInfo.transform(), "TopInfoButton", UiLayout::fill(), "", "top_info", Vec4(0, 0, 0, 0));
    auto& outside = ui.text(hud, "OutsideText", at(0.5f, 0.5f, 0, 120, 700, 40), "Return to the mission area",
                            32, kWarning);
    outside.align = engine::TextAlign::Center;
    outside.setEnabled(false);
    c.outsideText = &outside;

    // The camera's view stick: a drag anywhere in the middle of the screen pans the view.
    auto& view = ui.stick(hud, "JoystickView", at(0.5f, 0.5f, 0, 20, 560, 300));
    view.color = Vec4(1, 1, 1, 0.0f);
    flightCamera.joystickView = &view;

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
    c.throttleSlider =
        &ui.slider(throttleTrim.transform(), "ThrottleSlider", at(0, 0, 12, 8, 44, 290), 0.0f, 1.0f, 0.0f);
    c.throttleSlider->vertical = true;
    c.trimSlider =
        &ui.slider(throttleTrim.transform(), "TrimSlider", at(1, 0, -12, 8, 44, 290), -1.0f, 1.0f, 0.0f);
    c.trimSlider->vertical = true;

    // Sticks: rudder (and fire when pushed forward) on the left, the flight stick on the right. The
    // flight stick also follows the arrow keys and a gamepad's left stick (axes 2 and 3); the rudder
    // stick follows the gamepad's second stick (axes 0 and 1).
    c.joystickLeft = &ui.stick(hud, "JoystickLeft", at(0, 0, 160, 20, 220, 220), 0, 1, false);
    c.padStdGui = &ui.panel(hud, "PadStdGui", at(1, 0, -20, 20, 240, 240), Vec4(0, 0, 0, 0)).gameObject();
    c.padStdGui->getComponent<engine::UiImage>()->raycastTarget = false;
    c.joystickRightStd =
        &ui.stick(c.padStdGui->transform(), "JoystickRightStd", UiLayout::fill(), 2, 3, true);
    c.padAdvGui = &ui.panel(hud, "PadAdvGui", at(1, 0, -20, 20, 280, 280), Vec4(0, 0, 0, 0)).gameObject();
    c.padAdvGui->getComponent<engine::UiImage>()->raycastTarget = false;
    c.joystickRightAdv =
        &ui.stick(c.padAdvGui->transform(), "JoystickRightAdv", UiLayout::fill(), 2, 3, true);
    c.tiltStdGui = &ui.panel(hud, "TiltStdGui", at(1, 0, -20, 20, 10, 10), Vec4(0, 0, 0, 0)).gameObject();
    c.tiltAdvGui = &ui.panel(hud, "TiltAdvGui", at(1, 0, -20, 20, 240, 240), Vec4(0, 0, 0, 0)).gameObject();
    c.tiltAdvGui->getComponent<engine::UiImage>()->raycastTarget = false;
    c.joystickRightTiltAdv =
        &ui.stick(c.tiltAdvGui->transform(), "JoystickRightTiltAdv", UiLayout::fill(), 0, 1, false);
    auto& fire = ui.button(hud, "FireButton", at(0, 0, 400, 40, 120, 120), "FIRE", "",
                           Vec4(0.55f, 0.12f, 0.1f, 0.85f));
    fire.onPressed.addListener([&c] { c.onFireButtonDown(); });
    fire.onReleased.addListener([&c] { c.onFireButtonUp(); });
    fire.gameObject().setActive(VkPlayerSettings::currentGuiMode == VkPlayerSettings::GUI_MODE_STD);
    c.fireButton = &fire.gameObject();

    // Instruments, shown in the cockpit and padlock views.
    c.instrumentsGui =
        &ui.panel(hud, "InstrumentsGui", at(0.5f, 0, 0, 10, 620, 130), Vec4(0, 0, 0, 0.4f)).gameObject();
    ui.instrumentPanel(c.instrumentsGui->transform(), "AnalogAdvanced", UiLayout::fill(4));
    c.instrumentsGui->setActive(false);

    // The command and chat line.
    engine::GameObject& entry =
        ui.panel(hud, "InputFieldHolder", at(0.5f, 0, 0, 200, 760, 60), kPanel).gameObject();
    c.inputFieldHolder = &entry;
    c.inputField = &ui.inputField(entry.transform(), "InputField", UiLayout::fill(8), "command or chat");
    c.inputField->onSubmit.addListener([&c](const std::string& text) { c.OnEndEdit(text); });
    entry.setActive(false);

    // The cog-wheel menu: a tab row and one panel at a time under it.
    engine::Transform& menuCanvas = ui.canvas("MenuGui", 1);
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
    dialog.panelText = &ui.text(dt, "PanelText", at(0.5f, 1, 0, -60, 720, 420), "", 20);
    dialog.leftButton = &ui.button(dt, "LeftButton", at(0.5f, 0, -180, 16, 200, 52), "", "", kButton);
    dialog.centerButton = &ui.button(dt, "CenterButton", at(0.5f, 0, 0, 16, 200, 52), "", "", kButton);
    dialog.rightButton = &ui.button(dt, "RightButton", at(0.5f, 0, 180, 16, 200, 52), "", "", kButton);
    dialogPanel.gameObject().setActive(false);
    c.dialog = &dialog;
}

void registerFlightTestScene() {
    engine::SceneManager::registerScene("FlightTestScene", buildFlightTestScene);
}
