/*
 * Assembles the friendly arena scene, in which lessons point the player to the controls. The world
 * comes first, because the race gates are found by name among its objects. The flight controller
 * follows, then the interface, which fills that controller's slider and pad pointers; the
 * highlight frames are attached to those controls, so they come last. The game play controller and
 * VkControlHighlights share the same four flashes.
 */
#include "authoring/FriendlyArenaScene.hpp"

#include "authoring/FlightSceneInterface.hpp"
#include "authoring/FlightTestScene.hpp"
#include "authoring/PractiseScenes.hpp"
#include "authoring/VkAircraftTemplate.hpp"
#include "authoring/VkWorldLayout.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiSlider.hpp"
#include "maps/VkInFlightMapLayout.hpp"
#include "maps/VkMapController.hpp"
#include "scenes/flight/VkCamera.hpp"
#include "scenes/friendly/VkControlHighlights.hpp"
#include "scenes/friendly/VkFriendlyArenaGamePlayController.hpp"
#include "scenes/friendly/VkFriendlyLocalSceneController.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "world/VkObjectFlash.hpp"
#include "world/VkRaceController.hpp"

#include <array>
#include <string>

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Kept in the order of the slots array in buildFriendlyArenaScene; both are read with the same
// index.
constexpr std::array<const char*, 9> kTypes{"ALBD3", "PUP",   "FOKE",  "DH2",   "PUP_TRN",
                                            "SE5A",  "FOKD7", "CAMEL", "FOKDR1"};

/// The lessons start in the air south of AF01, heading north towards it.
constexpr Vec3 kLessonSpawn{520.0f, 120.0f, -350.0f};

/// A lit frame laid over an interface control, blinked by its own flash while a lesson points at
/// the control.
VkObjectFlash& highlight(engine::Scene& scene, engine::GameObject* control, const std::string& name) {
    // The flash sits on an object of its own, which stays active while the frame is inactive and
    // exists even when there is no control to frame.
    engine::GameObject& flashObject = scene.createObject(name + "Flash");
    auto& flash = flashObject.addComponent<VkObjectFlash>();
    flash.hideWhenOff = true;
    flash.onTime = 450.0f;
    flash.offTime = 250.0f;
    // Without a control the caller still gets a flash, just with no frame to blink, so the
    // pointers it stores are never null.
    if (!control) return flash;
    engine::GameObject& frame = scene.createObject(name + "Highlight", &control->transform());
    // The negative margin lets the frame stand out by 8 units on every side: around a slider of 44
    // by 290 it is 60 by 306.
    frame.addComponent<engine::UiRect>(engine::UiLayout::fill(-8.0f));
    // The frame covers the control, so touches must pass through it.
    frame.addComponent<engine::UiImage>(Vec4(1.0f, 0.82f, 0.1f, 0.45f)).raycastTarget = false;
    frame.setActive(false);
    flash.parent = &frame;
    return flash;
}

/// The course's gates (built with the world) become triggers that report to the race controller.
VkRaceController& buildRaceCourse(engine::Scene& scene, const VkWorldLayout& layout) {
    auto& race = scene.createObject("RaceController").addComponent<VkRaceController>();
    for (const VkRaceGateLayout& g : layout.raceGates) {
        engine::GameObject* gate = scene.find(g.name);
        // A gate named in the layout but absent from the scene is left out of the race.
        if (!gate) continue;
        // The gate's object stands on the pylons' feet, 15 units below the gate's centre.
        gate->addComponent<engine::BoxCollider>(Vec3(g.width, g.height, 6.0f), Vec3(0.0f, 15.0f, 0.0f))
            .setTrigger(true);
        auto& controller = gate->addComponent<VkRaceGateController>();
        controller.vkName = g.name;
        controller.vkRaceController = &race;
    }
    return race;
}

} // namespace

void buildFriendlyArenaScene(engine::Scene& scene) {
    vkBuildFlightWorld(scene, false);
    const VkWorldLayout& layout = vkWorldLayout();

    engine::GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform().setPosition(kLessonSpawn + Vec3(0.0f, 0.0f, -10.0f));
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.fieldOfView = 60.0f;
    camera.farClipPlane = 2200.0f;
    auto& flightCamera = cameraObject.addComponent<VkCamera>();
    // On unless the stored value is 0; with nothing stored, the default 1 turns it on.
    flightCamera.aimFraming = engine::Prefs::getInt("ChaseAimFraming", 1) != 0;

    engine::GameObject& environment = scene.createObject("EnvironmentController");
    environment.addComponent<VkEnvironmentStandIn>();
    VkMapController& map = vkBuildInFlightMap(scene);

    engine::GameObject& spawn = scene.createObject("PlayerSpawnPosition");
    spawn.transform().setPosition(kLessonSpawn);

    engine::GameObject& controllerObject = scene.createObject("FlightSceneController");
    auto& c = controllerObject.addComponent<VkFriendlyLocalSceneController>();
    c.mainCamera = &camera;
    c.playerSpawnPosition = &spawn;
    c.environmentController = &environment;
    c._mapController = &map.gameObject();
    c._vkMapController = &map;
    const engine::Template** slots[] = {&c.ALBD3, &c.PUP,   &c.FOKE,  &c.DH2,   &c.PUP_TRN,
                                        &c.SE5A,  &c.FOKD7, &c.CAMEL, &c.FOKDR1};
    for (std::size_t i = 0; i < kTypes.size(); ++i) *slots[i] = &vkAircraftTemplate(kTypes[i]);
    // The view stick argument is the camera's own pointer, passed by reference, so the camera is
    // connected as soon as the interface is built.
    VkDialogController& dialog = buildFlightSceneInterface(scene, c, flightCamera.joystickView);

    engine::GameObject& playObject = scene.createObject("FriendlyArenaGamePlayController");
    auto& play = playObject.addComponent<VkFriendlyArenaGamePlayController>();
    play.sceneController = &c;
    play.vkDialogController = &dialog;
    play.dialogPanel = &dialog.gameObject();
    for (std::size_t n = 0; n < play.afSpawns.size(); ++n) {
        // Numbers are padded to two digits: n = 0 gives AF01, n = 8 gives AF09 and n = 9 gives
        // AF10.
        const std::string name = (n < 9 ? "AF0" : "AF") + std::to_string(n + 1);
        const VkAirfieldLayout* af = layout.airfield(name);
        const VkWorldPlace* ground = af ? af->spawnPoint("GROUND") : nullptr;
        // An airfield without a GROUND point gets no spawn object. Its entry in afSpawns stays as
        // it was, so the index remains the airfield number less one.
        if (!ground) continue;
        engine::GameObject& s = scene.createObject(name + "_Spawn");
        s.transform().setPosition(ground->position);
        s.transform().setRotation(engine::angleAxis(ground->heading, Vec3(0, 1, 0)));
        play.afSpawns[n] = &s;
    }
    play.vkRaceController = &buildRaceCourse(scene, layout);

    play.throttleFlash =
        &highlight(scene, c.throttleSlider ? &c.throttleSlider->gameObject() : nullptr, "Throttle");
    play.trimFlash = &highlight(scene, c.trimSlider ? &c.trimSlider->gameObject() : nullptr, "Trim");
    play.padFlash = &highlight(scene, c.padStdGui, "Pad");
    play.mapFlash = &highlight(scene, scene.find("MapWindow"), "Map");
    auto& highlights = playObject.addComponent<VkControlHighlights>();
    highlights.throttleFlash = play.throttleFlash;
    highlights.trimFlash = play.trimFlash;
    highlights.padFlash = play.padFlash;
    highlights.mapFlash = play.mapFlash;
    highlights.watchSliders(c.throttleSlider, c.trimSlider);
    // Passes the address of a member of the controller, so c must live as long as the highlights
    // watch it.
    highlights.watchPilot(&c.pilot);
    // The lambda holds a Ref and not a bare pointer, so it can still be called after the map is
    // gone; it then reports zoom level 0.
    highlights.watchMapZoom([mapRef = engine::Ref<VkMapController>(&map)] {
        const VkMapController* m = mapRef.get();
        return m ? m->zoomLevel : 0;
    });
}

void registerFriendlyArenaScene() {
    engine::SceneManager::registerScene("FriendlyArenaScene", buildFriendlyArenaScene);
}
