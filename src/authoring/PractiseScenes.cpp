/*
 * Builds the practice flight scenes around a shared world and registers them. A function template
 * sets up what the scenes have in common (world, camera, map, spawn point, controller, interface)
 * and takes the controller type and the spawn position from the scene's own builder. The world
 * part is also open to other scene files. Where no hangar scene is registered, a small substitute
 * sends whoever loads "HangarScene" straight into the target drones flight.
 */
#include "authoring/PractiseScenes.hpp"

#include "authoring/FlightSceneInterface.hpp"
#include "authoring/FlightTestScene.hpp"
#include "authoring/VkAircraftTemplate.hpp"
#include "authoring/VkTerrain.hpp"
#include "authoring/VkWorldLayout.hpp"
#include "authoring/VkWorldTemplates.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "maps/VkInFlightMapLayout.hpp"
#include "maps/VkMapController.hpp"
#include "scenes/flight/VkCamera.hpp"
#include "scenes/flight/VkExSceneController.hpp"
#include "scenes/flight/VkTargetDronesSceneController.hpp"
#include "scenes/menu/VkDialogController.hpp"

#include <array>
#include <vector>

namespace {

using engine::Vec3;
using engine::Vec4;

// Paired by index with the slots array in buildPractiseWorld, so both lists must change together:
// entry 4, "PUP_TRN", fills c.PUP_TRN.
constexpr std::array<const char*, 9> kTypes{"ALBD3", "PUP",   "FOKE",  "DH2",   "PUP_TRN",
                                            "SE5A",  "FOKD7", "CAMEL", "FOKDR1"};

/// Everything both practice scenes share, around a controller of type T.
template <class T> T& buildPractiseWorld(engine::Scene& scene, Vec3 spawnAt, bool fetchInScene = false) {
    vkBuildFlightWorld(scene, fetchInScene);

    engine::GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.tag = "MainCamera";
    // Starts 10 units back along z at the spawn height: a spawn at (100, 120, -600) puts the
    // camera at (100, 120, -610).
    cameraObject.transform().setPosition(spawnAt + Vec3(0.0f, 0.0f, -10.0f));
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.fieldOfView = 60.0f;
    camera.farClipPlane = 2200.0f;
    auto& flightCamera = cameraObject.addComponent<VkCamera>();
    // The chase view frames the aim point above the aircraft unless the player chose the plain view.
    flightCamera.aimFraming = engine::Prefs::getInt("ChaseAimFraming", 1) != 0;

    engine::GameObject& environment = scene.createObject("EnvironmentController");
    environment.addComponent<VkEnvironmentStandIn>();
    VkMapController& mapController = vkBuildInFlightMap(scene);
    engine::GameObject& map = mapController.gameObject();

    // Carries just the position; its rotation keeps the default.
    engine::GameObject& spawn = scene.createObject("PlayerSpawnPosition");
    spawn.transform().setPosition(spawnAt);

    engine::GameObject& controllerObject = scene.createObject("FlightSceneController");
    auto& c = controllerObject.addComponent<T>();
    c.mainCamera = &camera;
    c.playerSpawnPosition = &spawn;
    c.environmentController = &environment;
    c._mapController = &map;
    c._vkMapController = &mapController;
    // Addresses of the controller's template fields, in the order of kTypes, so that one loop can
    // fill them.
    const engine::Template** slots[] = {&c.ALBD3, &c.PUP,   &c.FOKE,  &c.DH2,   &c.PUP_TRN,
                                        &c.SE5A,  &c.FOKD7, &c.CAMEL, &c.FOKDR1};
    for (std::size_t i = 0; i < kTypes.size(); ++i) *slots[i] = &vkAircraftTemplate(kTypes[i]);

    // Comes after the controller and the camera because it is given both the controller and the
    // camera's joystick view.
    VkDialogController& dialog = buildFlightSceneInterface(scene, c, flightCamera.joystickView);
    c.vkDialogController = &dialog;
    c.dialogPanel = &dialog.gameObject();
    return c;
}

/// The hangar's place until the hangar exists: it starts the next practice flight.
class VkPractiseRestart : public engine::Component {
public:
    // Leads to the target drones whichever scene was flown before, the experimental one included.
    void start() override {
        engine::debugLog("new practice flight");
        engine::SceneManager::loadSceneAsync("TargetDronesScene");
    }
};

} // namespace

void vkBuildFlightWorld(engine::Scene& scene, bool fetchInScene) {
    engine::RenderSettings& settings = engine::RenderSettings::current();
    // Replaces the shared settings as a whole, so that values left by the previous scene do not
    // mix with the fog set here.
    settings = engine::RenderSettings();
    settings.fogStart = 350;
    settings.fogEnd = 1900;
    engine::GameObject& sun = scene.createObject("Directional Light");
    sun.transform().setRotation(engine::eulerToQuat(Vec3(45, 35, 0)));
    sun.addComponent<engine::Light>().intensity = 0.95f;
    vkterrain::Options terrain;
    terrain.fetchInScene = fetchInScene;
    // Headless runs draw nothing: the tiles keep their default texture.
    if (engine::Application::option("headless")) terrain.textures = false;
    vkterrain::buildTerrain(scene, terrain);
    vkBuildWorldObjects(scene, vkWorldLayout());
}

void buildTargetDronesScene(engine::Scene& scene) {
    buildPractiseWorld<VkTargetDronesSceneController>(scene, Vec3(100.0f, 120.0f, -600.0f));
}

void buildExScene(engine::Scene& scene) {
    // The experimental scene fetches its terrain textures itself.
    buildPractiseWorld<VkExSceneController>(scene, Vec3(0.0f, 150.0f, 0.0f), true);
}

void registerPractiseScenes() {
    engine::SceneManager::registerScene("TargetDronesScene", buildTargetDronesScene);
    engine::SceneManager::registerScene("ExScene", buildExScene);
    // The check sees what is registered at this moment, so a hangar has to be registered before
    // this function runs for the substitute to be left out.
    if (!engine::SceneRegistry::has("HangarScene"))
        engine::SceneManager::registerScene("HangarScene", [](engine::Scene& scene) {
            scene.createObject("PractiseRestart").addComponent<VkPractiseRestart>();
        });
}
