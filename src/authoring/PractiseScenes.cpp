#include "authoring/PractiseScenes.hpp"

#include "authoring/FlightSceneInterface.hpp"
#include "authoring/FlightTestScene.hpp"
#include "authoring/VkAircraftTemplate.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/physics/HeightfieldCollider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "scenes/flight/VkCameraStandIn.hpp"
#include "scenes/flight/VkExSceneController.hpp"
#include "scenes/flight/VkTargetDronesSceneController.hpp"
#include "scenes/menu/VkDialogController.hpp"

#include <array>
#include <vector>

namespace {

using engine::Vec3;
using engine::Vec4;

constexpr std::array<const char*, 9> kTypes{"ALBD3", "PUP",   "FOKE",  "DH2",   "PUP_TRN",
                                            "SE5A",  "FOKD7", "CAMEL", "FOKDR1"};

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

/// Everything both practice scenes share, around a controller of type T.
template <class T> T& buildPractiseWorld(engine::Scene& scene, Vec3 spawnAt) {
    buildGround(scene);

    engine::GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform().setPosition(spawnAt + Vec3(0.0f, 0.0f, -10.0f));
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.farClipPlane = 4000.0f;
    auto& flightCamera = cameraObject.addComponent<VkCameraStandIn>();

    engine::GameObject& environment = scene.createObject("EnvironmentController");
    environment.addComponent<VkEnvironmentStandIn>();
    engine::GameObject& map = scene.createObject("MapImageController");
    auto& mapStandIn = map.addComponent<VkMapStandIn>();
    mapStandIn.halfSize = 3765.9f;

    engine::GameObject& spawn = scene.createObject("PlayerSpawnPosition");
    spawn.transform().setPosition(spawnAt);

    engine::GameObject& controllerObject = scene.createObject("FlightSceneController");
    auto& c = controllerObject.addComponent<T>();
    c.mainCamera = &camera;
    c.playerSpawnPosition = &spawn;
    c.environmentController = &environment;
    c._mapController = &map;
    c._vkMapController = &mapStandIn;
    const engine::Template** slots[] = {&c.ALBD3, &c.PUP,   &c.FOKE,  &c.DH2,   &c.PUP_TRN,
                                        &c.SE5A,  &c.FOKD7, &c.CAMEL, &c.FOKDR1};
    for (std::size_t i = 0; i < kTypes.size(); ++i) *slots[i] = &vkAircraftTemplate(kTypes[i]);

    VkDialogController& dialog = buildFlightSceneInterface(scene, c, flightCamera.joystickView);
    c.vkDialogController = &dialog;
    c.dialogPanel = &dialog.gameObject();
    return c;
}

/// The hangar's place until the hangar exists: it starts the next practice flight.
class VkPractiseRestart : public engine::Component {
public:
    void start() override {
        engine::debugLog("new practice flight");
        engine::SceneManager::loadSceneAsync("TargetDronesScene");
    }
};

} // namespace

void buildTargetDronesScene(engine::Scene& scene) {
    buildPractiseWorld<VkTargetDronesSceneController>(scene, Vec3(100.0f, 120.0f, -600.0f));
}

void buildExScene(engine::Scene& scene) {
    auto& c = buildPractiseWorld<VkExSceneController>(scene, Vec3(0.0f, 150.0f, 0.0f));
    c.mainCamera->farClipPlane = 4000.0f;
}

void registerPractiseScenes() {
    engine::SceneManager::registerScene("TargetDronesScene", buildTargetDronesScene);
    engine::SceneManager::registerScene("ExScene", buildExScene);
    if (!engine::SceneRegistry::has("HangarScene"))
        engine::SceneManager::registerScene("HangarScene", [](engine::Scene& scene) {
            scene.createObject("PractiseRestart").addComponent<VkPractiseRestart>();
        });
}
