/*
 * Sets up and runs an offline test flight over flat ground. buildFlightTestScene creates the fixed
 * objects, fills the controller's pointers and templates and has the interface built into it; the
 * aircraft appear later, when start() places the player and the drones through spawnAircraft.
 * getCloseEnemyAircrafts then picks from the drones list, and onDestroy closes the mission log
 * that start() opened. The log and the time of day live in VkSessionState, outside the scene's
 * objects.
 */
#include "authoring/FlightTestScene.hpp"

#include "authoring/FlightSceneInterface.hpp"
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
#include "engine/ui/UiSlider.hpp"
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

using engine::Vec3;
using engine::Vec4;

/// World units per second for one mph of the flight model's speed.
constexpr float MPH_PER_UNIT_PER_SECOND = engine::InstrumentPanel::kMphPerUnitPerSecond;

// The order must match the slots array in buildFlightTestScene, which pairs name i with template
// field i.
constexpr std::array<const char*, 9> kTypes{"ALBD3", "PUP",   "FOKE",  "DH2",   "PUP_TRN",
                                            "SE5A",  "FOKD7", "CAMEL", "FOKDR1"};

void buildGround(engine::Scene& scene) {
    engine::GameObject& ground = scene.createObject("Terrain");
    ground.tag = "terrain";
    constexpr int CELLS = 65;
    constexpr float CELL = 200.0f;
    // CELLS counts height samples along a side, so 65 of them span 64 steps of 200, which is 12800
    // units. Moving the object by half of that, to -6400 on x and z, puts the middle of the field
    // at the origin.
    ground.transform().setPosition(Vec3(-CELL * (CELLS - 1) / 2, 0.0f, -CELL * (CELLS - 1) / 2));
    ground.addComponent<engine::HeightfieldCollider>().setHeights(
        CELLS, CELLS, std::vector<float>(CELLS * CELLS, 0.0f), CELL, CELL);
    engine::GameObject& look = scene.createObject("TerrainSurface");
    // This box gives the ground its look, as the collider's object has no renderer. It is 1 unit
    // thick and lowered by 0.5, which puts its top face at height 0, level with the collider.
    look.transform().setPosition(Vec3(0.0f, -0.5f, 0.0f));
    look.addComponent<engine::MeshRenderer>(
        engine::Mesh::box(Vec3(CELL * (CELLS - 1), 1.0f, CELL * (CELLS - 1))),
        engine::Material::colored(Vec4(0.33f, 0.45f, 0.25f, 1.0f)));
}

} // namespace

void VkEnvironmentStandIn::SetCurrentTimeMinutes(int t) {
    // The remainder of a negative number is negative in C++, hence the second step: -30 stays -30
    // and then becomes 1410, half an hour before midnight, while 1500 gives 60.
    VkSessionState::currentTimeMinutes = ((t % 1440) + 1440) % 1440;
    VkSessionState::useCurrentTime = true;
}

// --- the controller ---

engine::GameObject& VkFlightTestSceneController::spawnAircraft(const std::string& type, Vec3 position,
                                                               float speedMph) {
    const engine::Template* tmpl = templateFor(type);
    // If templateFor has no template for the type, vkAircraftTemplate supplies one directly.
    engine::GameObject& o = scene().instantiate(tmpl ? *tmpl : vkAircraftTemplate(type), position);
    if (auto* ac = o.getComponent<VkAircraft>()) {
        ac->staticDisplay = false;
        ac->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
        ac->commands.push_back("engine 1");
        ac->throttleInput = 0.8f;
        // The mph value is turned into world units per second, and the aircraft starts moving
        // along world +z, the direction in which the drones are placed ahead of the player.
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
    // Matches the throttleInput that spawnAircraft has set. No listener is told, as the aircraft
    // already has this value.
    if (throttleSlider) throttleSlider->setValueWithoutNotify(0.8f);
    for (int i = 0; i < droneCount; ++i) {
        // Drones alternate between the two sides, each farther out, higher and farther ahead than
        // the last: the offsets are (60, 0, 300), (-120, 20, 550) and (180, 40, 800).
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
    // The log receives the aircraft's last states before the base class cleans up. Without a log
    // or a player aircraft this step is skipped.
    if (auto& mission = VkSessionState::vkMissionLogg; mission && _playerVkAircraft)
        mission->finish(_playerVkAircraft->currentAirState, _playerVkAircraft->currentDmgState,
                        _playerVkAircraft->currentLandedState);
    OnDestroyBase();
}

// Measures from the camera, or from the player's aircraft if there is no camera, or from the
// origin without either. The result is nearest first and may hold fewer than n. Its pointers are
// raw, so use them at once, as a drone can be destroyed later.
std::vector<VkAircraft*> VkFlightTestSceneController::getCloseEnemyAircrafts(int n) {
    const Vec3 from = mainCamera ? mainCamera->transform().position()
                                 : (_playerAircraft ? _playerAircraft->transform().position() : Vec3(0.0f));
    std::vector<std::pair<float, VkAircraft*>> found;
    for (const auto& ref : drones) {
        engine::GameObject* o = ref.get();
        // The list keeps its entries when drones are lost, so they are skipped here; an object
        // marked for destruction still exists but no longer counts.
        if (!o || o->destroyPending()) continue;
        auto* ac = o->getComponent<VkAircraft>();
        if (!ac || ac->isExploded()) continue;
        found.emplace_back(glm::length(o->transform().position() - from), ac);
    }
    // Compares distance alone, so drones equally far away stay in creation order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<VkAircraft*> out;
    for (const auto& [distance, ac] : found) {
        // The signed comparison makes an n of zero or less return an empty list.
        if (static_cast<int>(out.size()) >= n) break;
        out.push_back(ac);
    }
    return out;
}

VkFlightTestSceneController::VkFlightTestSceneController() {
    using Args = std::vector<std::string>;
    setDotCommandAction(".HELP", [this](const Args&, const std::string&) {
        const std::string help = GetHelp();
        std::size_t from = 0;
        for (auto at = help.find('\n'); at != std::string::npos; from = at + 1, at = help.find('\n', from))
            engine::debugLog(help.substr(from, at - from));
        // The dialog pointer is set after construction, so it is read when the command runs and
        // not when the action is registered.
        if (dialog)
            dialog->Show(
                "Help", help, "OK", [d = dialog] { d->Hide(); }, nullptr);
        return true;
    });
    addDotCommand({.help = ".HELP shows this text"});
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

    engine::VirtualStick* viewStick = nullptr;
    c.dialog = &buildFlightSceneInterface(scene, c, viewStick);
    flightCamera.joystickView = viewStick;
}

void registerFlightTestScene() {
    engine::SceneManager::registerScene("FlightTestScene", buildFlightTestScene);
}
