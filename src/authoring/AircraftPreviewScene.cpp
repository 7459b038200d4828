/*
 * Builds scenes that show aircraft in the authored world: a still group in the air, a single
 * parked aircraft with an orbiting camera, and a chase view of a moving one. Each builder first
 * calls setupWorld for light, fog, terrain and objects, then places kinematic aircraft with
 * displayAircraft and a camera with mainCamera. Positions are taken relative to airfield AF04,
 * with a fixed point as fallback. The builders also write to the static player settings, which
 * outlive the scene they were set for.
 */
#include "authoring/AircraftPreviewScene.hpp"

#include "authoring/VkAircraftTemplate.hpp"
#include "authoring/VkTerrain.hpp"
#include "authoring/VkWorldLayout.hpp"
#include "authoring/VkWorldTemplates.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/UiRect.hpp"
#include "flight/VkAircraft.hpp"
#include "scenes/flight/VkCamera.hpp"
#include "session/VkPlayerSettings.hpp"

#include <string>

namespace {

using engine::Vec3;

/// Carries a display aircraft straight ahead at a steady speed (its body is kinematic).
class VkPreviewGlide : public engine::Component {
public:
    float speed = 40.0f;
    // The body is kinematic, so forces do not carry it and each step moves it by hand. The path
    // follows the nose: at speed 40 it covers 40 units in a second of fixed steps. An object
    // without a body stays where it is.
    void fixedUpdate() override {
        auto* body = gameObject().getComponent<engine::RigidBody>();
        if (body)
            body->setPosition(body->position() +
                              transform().forward() * speed * engine::Time::fixedDeltaTime());
    }
};

// Each name serves both as the template to instantiate and as the ending of an orbit scene's name,
// so it must be one that vkAircraftTemplate accepts.
const char* const TYPES[] = {"PUP_TRN", "PUP", "FOKE", "DH2", "ALBD3", "SE5A", "FOKD7", "CAMEL", "FOKDR1"};

void setupWorld(engine::Scene& scene) {
    engine::RenderSettings& settings = engine::RenderSettings::current();
    // The settings are shared, not owned by the scene, so they go back to their defaults first;
    // otherwise values left by an earlier scene would show through here.
    settings = engine::RenderSettings();
    settings.fogStart = 350;
    settings.fogEnd = 1900;
    engine::GameObject& sun = scene.createObject("Directional Light");
    sun.transform().setRotation(engine::eulerToQuat(Vec3(45, 35, 0)));
    sun.addComponent<engine::Light>().intensity = 0.95f;
    vkterrain::buildTerrain(scene);
    vkBuildWorldObjects(scene, vkWorldLayout());
}

// Places one aircraft for display. The euler angles are in degrees, and the type becomes the
// object's name while the name parameter goes to the aircraft itself. The throttle also decides
// the engine: 0.35 queues "engine 1", 0 queues "engine 0".
engine::GameObject& displayAircraft(engine::Scene& scene, std::string_view type, const std::string& name,
                                    const std::string& team, Vec3 at, Vec3 euler, float throttle,
                                    bool flying) {
    engine::GameObject& o = scene.instantiate(vkAircraftTemplate(type), at, engine::eulerToQuat(euler));
    o.name = std::string(type);
    // Kinematic, so that gravity does not pull down an aircraft that nobody flies.
    if (auto* body = o.getComponent<engine::RigidBody>()) body->setKinematic(true);
    if (auto* ac = o.getComponent<VkAircraft>()) {
        ac->vkName = name;
        ac->vkTeam = team;
        ac->staticDisplay = !flying;
        ac->throttleInput = throttle;
        ac->commands.push_back(throttle > 0 ? "engine 1" : "engine 0");
        ac->currentAirState = flying ? VkAircraft::STATE_AIR_AIRBORNE : VkAircraft::STATE_AIR_ONGROUND;
    }
    return o;
}

engine::GameObject& mainCamera(engine::Scene& scene, Vec3 at, Vec3 euler) {
    engine::GameObject& cam = scene.createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().setPosition(at);
    cam.transform().setRotation(engine::eulerToQuat(euler));
    auto& camera = cam.addComponent<engine::Camera>();
    camera.fieldOfView = 60;
    // The far plane lies beyond the fog's end at 1900, so the ground is fully fogged before it is
    // cut off.
    camera.farClipPlane = 2200;
    return cam;
}

} // namespace

void buildAircraftPreviewScene(engine::Scene& scene) {
    setupWorld(scene);
    VkPlayerSettings::PlayerName = "Preview";
    VkPlayerSettings::CurrentTeam = VkPlayerSettings::TEAM_ALPHA;
    // The lookup can give null, in which case the scene is built around (0, 20, 0).
    const VkAirfieldLayout* af = vkWorldLayout().airfield("AF04");
    const Vec3 base = af ? af->tower : Vec3(0, 20, 0);
    // The camera hangs south-west of the strip, looking north-east over it.
    const Vec3 eye = base + Vec3(-60, 48, -140);
    engine::GameObject& cam = mainCamera(scene, eye, Vec3(8, 28, 0));
    // The mode is set and the component then disabled, because this picture is framed from the
    // fixed pose given to mainCamera.
    cam.addComponent<VkCamera>().SetCameraMode(VkCamera::CAMERA_MODE_TOWER);
    cam.getComponent<VkCamera>()->setEnabled(false);
    const engine::Transform& view = cam.transform();
    // Turns distances along the camera's own axes into a world position, so the aircraft can be
    // composed by where they appear in the picture. ahead(24, -5, -1.5f) is 24 units in front of
    // the eye, 5 to the left and 1.5 below the line of sight.
    auto ahead = [&](float forward, float right, float up) {
        return eye + view.forward() * forward + view.right() * right + view.up() * up;
    };
    displayAircraft(scene, "CAMEL", "Preview", "ALPHA", ahead(24, -5, -1.5f), Vec3(-3, 60, -18), 0.9f, true);
    displayAircraft(scene, "FOKDR1", "SYSTEM.DRONE", "BRAVO", ahead(38, 9, 2.5f), Vec3(2, -20, 22), 0.35f,
                    true);
    displayAircraft(scene, "SE5A", "Biggles", "ALPHA", ahead(55, -16, 5), Vec3(-2, 10, -8), 1.0f, true);
    engine::GameObject& far = displayAircraft(scene, "ALBD3", "SYSTEM.DRONE", "BRAVO", ahead(120, 18, 0),
                                              Vec3(0, 100, 0), 0.8f, true);
    far.getComponent<VkAircraft>()->vkSquadronTag = "JG2";

    engine::UiBuilder ui(scene);
    engine::Transform& canvas = ui.canvas("Canvas");
    // The figures are fixed text and are not read from any of the aircraft.
    ui.text(canvas, "StatusText",
            engine::UiLayout::at(engine::Vec2(0, 1), engine::Vec2(20, -20), engine::Vec2(700, 40)),
            "AF04  <color=#FFEB04>CAMERA_MODE_TOWER</color>  ALT 160 FT  SPEED 95 MPH", 22.0f);
}

// Parks one aircraft beside the runway centre. Throttle 0 and flying false make it a static
// display, on the ground, with its engine commanded off.
void buildAircraftOrbitScene(engine::Scene& scene, std::string_view type) {
    setupWorld(scene);
    VkPlayerSettings::PlayerName = "Preview";
    const VkAirfieldLayout* af = vkWorldLayout().airfield("AF04");
    const Vec3 spot = (af ? af->runway.center : Vec3(0, 20, 0)) + Vec3(-12, 0, -40);
    // The aircraft's origin sits above the ground when it rests, so the spot is raised by that
    // height.
    displayAircraft(scene, type, "Hangar", "ALPHA", spot + Vec3(0, VkAircraftGeometry::RESTING_HEIGHT, 0),
                    Vec3(-5, 10, 0), 0.0f, false);
    engine::GameObject& cam = mainCamera(scene, spot + Vec3(6.0f, 4.2f, 6.0f), Vec3(0));
    auto& vkCamera = cam.addComponent<VkCamera>();
    vkCamera.SetCameraModeOrbit(spot + Vec3(0, 0.6f, 0), 10, 1);
    // The camera is aimed at the same point it orbits, 0.6 above the spot. From its place at (6,
    // 4.2, 6) relative to the spot, that is the direction (-6, -3.6, -6).
    cam.transform().setRotation(engine::lookRotation(spot + Vec3(0, 0.6f, 0) - cam.transform().position()));
}

void buildAircraftChaseScene(engine::Scene& scene) {
    setupWorld(scene);
    VkPlayerSettings::PlayerName = "Preview";
    VkPlayerSettings::CurrentTeam = VkPlayerSettings::TEAM_ALPHA;
    const VkAirfieldLayout* af = vkWorldLayout().airfield("AF04");
    const Vec3 start = (af ? af->tower : Vec3(0, 20, 0)) + Vec3(-200, 70, -420);
    engine::GameObject& own =
        displayAircraft(scene, "CAMEL", "Preview", "ALPHA", start, Vec3(0, 20, 0), 0.9f, true);
    own.addComponent<VkPreviewGlide>();
    // The offset is turned by the first aircraft's heading of 20 degrees, so the second starts 150
    // ahead of it, 8 to the right and 6 above. It flies at the same speed but on heading 25, so
    // the two drift apart sideways by about 3.5 units a second.
    engine::GameObject& foe = displayAircraft(scene, "FOKDR1", "SYSTEM.DRONE", "BRAVO",
                                              start + engine::eulerToQuat(Vec3(0, 20, 0)) * Vec3(8, 6, 150),
                                              Vec3(0, 25, -8), 0.8f, true);
    foe.addComponent<VkPreviewGlide>();
    const engine::Transform& t = own.transform();
    // Starts the camera 10 units behind the aircraft and 1 above it, already facing along its
    // heading.
    engine::GameObject& cam =
        mainCamera(scene, t.position() - t.forward() * 10.0f + Vec3(0, 1, 0), Vec3(0, 20, 0));
    auto& vkCamera = cam.addComponent<VkCamera>();
    // The camera is told which aircraft to follow before chase mode is chosen.
    vkCamera.setObjectSource(&own);
    vkCamera.SetCameraMode(VkCamera::CAMERA_MODE_CHASE);
}

void registerAircraftPreviewScenes() {
    engine::SceneManager::registerScene("AircraftPreviewScene", buildAircraftPreviewScene);
    engine::SceneManager::registerScene("AircraftChaseScene", buildAircraftChaseScene);
    for (const char* type : TYPES) {
        // The builder runs after this loop has ended, so the lambda keeps its own copy of the type
        // name.
        const std::string t = type;
        engine::SceneManager::registerScene("AircraftOrbitScene." + t,
                                            [t](engine::Scene& scene) { buildAircraftOrbitScene(scene, t); });
    }
}
