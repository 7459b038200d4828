/*
 * Builds a test scene of the ground war and flies the player's aircraft in a fixed circle above
 * it. The scene builder starts from the flight test scene, swaps in the real map and environment,
 * places the airfields and adds the circuit component. Positions come from airfieldPlaces;
 * buildAirfields then creates each tower with its controller and hangs the guns and balloon into
 * that controller's slots. While the scene runs, update assigns the teams once and logs new
 * damage, and fixedUpdate moves the aircraft. Both find the player through
 * VkSessionState::currentScene and leave the aircraft alone until there is one.
 */
#include "authoring/WorldTestScene.hpp"

#include <functional>

#include "authoring/FlightTestScene.hpp"
#include "authoring/VkAirfieldTable.hpp"
#include "authoring/VkBulletTemplate.hpp"
#include "authoring/VkWorldLayout.hpp"
#include "authoring/VkWorldTemplates.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/TextLabel.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkDamageController.hpp"
#include "flight/model/VkAircraftModel.hpp"
#include "maps/VkInFlightMapLayout.hpp"
#include "maps/VkMapController.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkAAAGunController.hpp"
#include "world/VkARTYGunController.hpp"
#include "world/VkCloudController.hpp"
#include "world/VkCloudGroupController.hpp"
#include "world/VkEnvironmentController.hpp"
#include "world/VkLodController.hpp"
#include "world/VkObsBallonController.hpp"
#include "world/VkTowerControllerAF.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {
using engine::Vec3;
using engine::Vec4;

constexpr int GAME_MODE_ADVANCED = 3;

// The colour goes into the box's vertices while the material stays white, so boxes of different
// colours need no materials of their own kind. The centre is in the object's local space.
void visual(engine::GameObject& g, Vec3 size, Vec4 colour, Vec3 centre = Vec3(0.0f)) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->appendBox(centre, size, colour);
    g.addComponent<engine::MeshRenderer>(mesh, engine::Material::colored(Vec4(1.0f)));
}

/// The object's look, built from a visual template into a child "Visual"; returns the child.
engine::GameObject& look(engine::Scene& scene, engine::GameObject& parent, const engine::Template& tmpl) {
    // The template builds into this child, so its parts, such as "Lod1", lie one level deeper than
    // the gameplay object that carries the collider and controller.
    engine::GameObject& v = scene.createObject("Visual", &parent.transform());
    tmpl.build(v);
    return v;
}

engine::GameObject& label(engine::Scene& scene, engine::GameObject& parent, float height) {
    engine::GameObject& l = scene.createObject("Label", &parent.transform());
    l.transform().setLocalPosition(Vec3(0.0f, height, 0.0f));
    l.addComponent<engine::TextLabel>("", Vec4(1.0f), 2.5f);
    return l;
}

/// Three detail levels under `g`, each a box of the same size.
void lods(engine::Scene& scene, engine::GameObject& g, Vec3 size, Vec4 colour, Vec3 centre) {
    // The names match the detail levels of the visual templates. All three boxes are equal, so
    // switching levels does not change the look.
    for (int i = 1; i <= 3; ++i)
        visual(scene.createObject("Lod" + std::to_string(i), &g.transform()), size, colour, centre);
}

// Collider, tag and controller sit on the root, the look in a child. The collider is 2 units high
// with its centre at y = 1, so it spans 0 to 2 and rests on the ground at `at`. The caller
// replaces the name and sets vkName.
engine::GameObject& aaaGun(engine::Scene& scene, Vec3 at) {
    engine::GameObject& g = scene.createObject("AAA", nullptr);
    g.transform().setPosition(at);
    g.tag = "aaa_gun";
    g.addComponent<engine::BoxCollider>(Vec3(4.0f, 2.0f, 4.0f), Vec3(0.0f, 1.0f, 0.0f));
    engine::GameObject& v = look(scene, g, vkAaaGunTemplate());
    auto& gun = g.addComponent<VkAAAGunController>();
    gun.bullitPrefab = vkBulletTemplate();
    gun.barrelPivot = v.findChild("Turret");
    return g;
}

// Built like the anti-aircraft gun: the root stands on the ground, with a collider from y = 0 to 2
// that is narrower in x (3 units) than it is long in z (4 units).
engine::GameObject& artillery(engine::Scene& scene, Vec3 at) {
    engine::GameObject& g = scene.createObject("ARTY");
    g.transform().setPosition(at);
    g.tag = "arty_gun";
    g.addComponent<engine::BoxCollider>(Vec3(3.0f, 2.0f, 4.0f), Vec3(0.0f, 1.0f, 0.0f));
    engine::GameObject& v = look(scene, g, vkArtilleryTemplate());
    auto& gun = g.addComponent<VkARTYGunController>();
    gun.bullitPrefab = vkBulletTemplate();
    gun.barrelPivot = v.findChild("Barrel");
    return g;
}

// The balloon has a physics body, unlike the two guns. Gravity is off so that it does not fall,
// and the drag values damp any push or spin it receives.
engine::GameObject& balloon(engine::Scene& scene, Vec3 at) {
    engine::GameObject& g = scene.createObject("OBB");
    g.transform().setPosition(at);
    g.tag = "obs_ball";
    auto& body = g.addComponent<engine::RigidBody>();
    body.setMass(1.0f);
    body.setUseGravity(false);
    body.setDrag(1.0f);
    body.setAngularDrag(2.0f);
    // The sphere is smaller than the look along the hull: the box below is 16 long, so its ends
    // lie 8 units from the centre, 2 beyond the sphere's radius of 6.
    g.addComponent<engine::SphereCollider>(6.0f);
    // The levels hang directly below this object, which also carries VkLodController, and not
    // below a "Visual" child as with the guns.
    lods(scene, g, Vec3(7.0f, 7.0f, 16.0f), Vec4(0.78f, 0.74f, 0.62f, 1.0f), Vec3(0.0f));
    g.addComponent<VkDamageController>();
    g.addComponent<VkLodController>();
    g.addComponent<VkObsBallonController>();
    return g;
}

// Makes one plain function per tower type. The type's number must be known at compile time, so
// buildAirfields picks among these functions by a run-time index instead. Returning the base lets
// them all share one signature.
template <int N> VkTowerControllerBase& addTower(engine::GameObject& g) {
    return g.addComponent<VkTowerControllerAF<N>>();
}

/// The airfields as the world layout file places them; the built-in table when the file has not
/// all ten.
std::vector<VkAirfieldPlaces> airfieldPlaces() {
    // The fallback works airfield by airfield: each entry starts as a copy of the built-in one and
    // is overwritten only if the layout knows its name. The result keeps the table's order and
    // length whatever the file holds, and buildAirfields and the scene builder rely on that order.
    const VkWorldLayout& layout = vkWorldLayout();
    std::vector<VkAirfieldPlaces> out;
    for (const VkAirfieldPlaces& fallback : vkAirfieldTable()) {
        VkAirfieldPlaces p = fallback;
        if (const VkAirfieldLayout* af = layout.airfield(fallback.name)) {
            p.tower = af->tower;
            p.balloon = af->balloon.position;
            // Copies at most three places. If the file lists two guns, the third keeps its
            // built-in place, so all three slots are filled either way.
            for (std::size_t k = 0; k < 3 && k < af->artillery.size(); ++k)
                p.artillery[k] = af->artillery[k].position;
            for (std::size_t k = 0; k < 3 && k < af->aaa.size(); ++k) p.aaa[k] = af->aaa[k].position;
        }
        out.push_back(p);
    }
    return out;
}

// For each airfield the tower comes first, because the guns and the balloon are stored in fields
// of its controller. An empty `groundHeight` puts everything at y = 0.
void buildAirfields(engine::Scene& scene, const std::vector<VkAirfieldPlaces>& places,
                    const std::function<float(float, float)>& groundHeight = {}) {
    using Adder = VkTowerControllerBase& (*)(engine::GameObject&);
    // Entry i creates the controller type numbered i + 1, so `places` must be in airfield order
    // and hold no more than these ten entries.
    const Adder adders[] = {addTower<1>, addTower<2>, addTower<3>, addTower<4>, addTower<5>,
                            addTower<6>, addTower<7>, addTower<8>, addTower<9>, addTower<10>};
    // Only x and z of a place are used; its own y is replaced by the ground height. This goes for
    // the balloon too, which therefore starts at ground level.
    auto ground = [&](Vec3 p) { return Vec3(p.x, groundHeight ? groundHeight(p.x, p.z) : 0.0f, p.z); };
    for (std::size_t i = 0; i < places.size(); ++i) {
        const VkAirfieldPlaces& af = places[i];
        engine::GameObject& t = scene.createObject(std::string("Tower") + af.name);
        t.transform().setPosition(ground(af.tower));
        look(scene, t, vkControlTowerTemplate());
        // The strip is a child of the tower and moves with it. Its centre lies 50 units along the
        // tower's x axis, so with a width of 46 it runs from x = 27 to 73, clear of the tower. It
        // spans y = 0.025 to 0.075, just above the ground.
        visual(scene.createObject("Strip", &t.transform()), Vec3(46.0f, 0.05f, 420.0f),
               Vec4(0.36f, 0.5f, 0.27f, 1.0f), Vec3(50.0f, 0.05f, 0.0f));
        VkTowerControllerBase& tower = adders[i](t);
        // Addresses of the controller's fields, so that the loop can fill the separately named
        // slots by index.
        engine::GameObject** aaaSlots[] = {&tower.aaa_01, &tower.aaa_02, &tower.aaa_03};
        engine::GameObject** artySlots[] = {&tower.arty_01, &tower.arty_02, &tower.arty_03};
        for (int k = 0; k < 3; ++k) {
            engine::GameObject& a = aaaGun(scene, ground(af.aaa[k]));
            // The object's name carries the airfield, the controller's vkName does not: for k = 0
            // at AF03 they are "AF03.AAA01" and "AAA01".
            a.name = std::string(af.name) + ".AAA0" + std::to_string(k + 1);
            a.getComponent<VkAAAGunController>()->vkName = "AAA0" + std::to_string(k + 1);
            *aaaSlots[k] = &a;
            engine::GameObject& r = artillery(scene, ground(af.artillery[k]));
            r.name = std::string(af.name) + ".ARTY0" + std::to_string(k + 1);
            r.getComponent<VkARTYGunController>()->vkName = "ARTY0" + std::to_string(k + 1);
            *artySlots[k] = &r;
        }
        engine::GameObject& b = balloon(scene, ground(af.balloon));
        b.name = std::string(af.name) + ".OBB01";
        b.getComponent<VkObsBallonController>()->vkName = "OBB01";
        tower.obb_01 = &b;
    }
}

// The template object is made once and shared, but its build function creates a new cloud, mesh
// and particle system for each group.
const engine::Template& cloudGroupTemplate() {
    static const engine::Template t{
        "CloudGroup", [](engine::GameObject& root) {
            engine::Scene& scene = root.scene();
            auto& group = root.addComponent<VkCloudGroupController>();
            engine::GameObject& cloud = scene.createObject("Cloud01", &root.transform());
            group.cloud01 = &cloud;
            const Vec3 puffs[] = {Vec3(0, 0, 0), Vec3(18, 4, 6), Vec3(-16, 2, -8), Vec3(6, 8, -14),
                                  Vec3(-6, 5, 15)};
            // Five overlapping boxes go into one mesh, so the cloud needs a single renderer. Along
            // x they reach from -16 - 13 = -29 to 18 + 13 = 31.
            auto mesh = std::make_shared<engine::Mesh>();
            for (const Vec3& p : puffs)
                mesh->appendBox(p, Vec3(26.0f, 12.0f, 22.0f), Vec4(0.96f, 0.96f, 0.98f, 1.0f));
            cloud.addComponent<engine::MeshRenderer>(mesh, engine::Material::colored(Vec4(1.0f)));
            auto& ps = cloud.addComponent<engine::ParticleSystem>();
            // Two particles a second living 12 seconds make about 24 at a time, below the limit of
            // 30. Raising the rate or the lifetime means raising maxParticles as well.
            ps.emissionRate = 2.0f;
            ps.startLifetime = 12.0f;
            ps.startSpeed = 0.3f;
            ps.startSize = 20.0f;
            ps.endSize = 30.0f;
            ps.shapeRadius = 20.0f;
            ps.maxParticles = 30;
            cloud.addComponent<VkCloudController>();
        }};
    return t;
}
} // namespace

// Creates the objects but assigns no teams; in the test scene the circuit's first update does
// that.
void vkBuildGroundWar(engine::Scene& scene, const std::function<float(float, float)>& groundHeight) {
    buildAirfields(scene, airfieldPlaces(), groundHeight);
}

void VkWorldTestCircuit::update() {
    // Comes before the player check, so the teams are assigned even while there is no aircraft.
    if (!teamsAssigned_) {
        teamsAssigned_ = true;
        VkTowerControllerBase::updateTowerControllers(scene(), GAME_MODE_ADVANCED);
    }
    VkFlightSceneControllerBase* flight = VkSessionState::currentScene;
    VkAircraft* player = flight ? flight->getPlayerVkAircraft() : nullptr;
    if (!player) return;
    // Handed over only while the map has no aircraft, so one that is already set is not replaced.
    if (map && !map->_playerVkAircraft) map->setPlayerVkAircraft(player);
    // An unchanged total skips the walk through the attackers. Otherwise each attacker's amount is
    // compared with the one last logged and only the difference is written: 10 rising to 25 logs
    // 15. A new attacker starts from 0, the value the map gives a new key.
    if (player->totalDamage != lastDamage_) {
        for (const auto& [from, item] : player->damageItems) {
            int& seen = seenDamage_[from];
            if (item.amount == seen) continue;
            engine::debugLog("WORLD HIT " + from + " " + std::to_string(item.amount - seen) + " total " +
                             std::to_string(player->totalDamage));
            seen = item.amount;
        }
        lastDamage_ = player->totalDamage;
    }
}

// Sets the pose from the angle alone, so the physics cannot push the aircraft off the circle.
// Kinematic mode is checked at each step and restored if something switched it off.
void VkWorldTestCircuit::fixedUpdate() {
    VkFlightSceneControllerBase* flight = VkSessionState::currentScene;
    VkAircraft* player = flight ? flight->getPlayerVkAircraft() : nullptr;
    if (!player || !player->rigidBody) return;
    engine::RigidBody& body = *player->rigidBody;
    if (!body.isKinematic()) body.setKinematic(true);
    // Speed divided by radius is the turn rate in radians: with the defaults 6 / 60 = 0.1 per
    // second, about 63 seconds a lap.
    angle_ += speed / radius * engine::Time::fixedDeltaTime();
    const float h = heightFeet / VkAircraftModel::UNITS_2_FEET;
    const Vec3 p = circuitCentre + Vec3(radius * std::sin(angle_), h, radius * std::cos(angle_));
    // The direction of travel, with length 1. At angle 0 the aircraft is at +z of the centre and
    // heads along +x.
    const Vec3 tangent(std::cos(angle_), 0.0f, -std::sin(angle_));
    // The heading is applied outside the 25 degree bank, so the bank turns about the aircraft's
    // own nose axis wherever it is on the circle.
    const engine::Quat r =
        engine::lookRotation(tangent, engine::kUp) * engine::eulerToQuat(Vec3(0, 0, -25.0f));
    // The pose goes to the body and to the transform, so code reading either one sees the same
    // place within this step.
    body.setPosition(p);
    body.setRotation(r);
    // The guns lead their aim by the body's velocity.
    body.setVelocity(tangent * speed);
    player->transform().setPosition(p);
    player->transform().setRotation(r);
}

void buildWorldTestScene(engine::Scene& scene) {
    // Counted in minutes from midnight: 420 is 07:00, one hour after the sunrise set below.
    VkSessionState::currentTimeMinutes = 7 * 60;
    buildFlightTestScene(scene);
    auto* controller = scene.find("FlightSceneController")->getComponent<VkFlightTestSceneController>();
    controller->droneCount = 0;

    // The stand-ins of the flight test scene give way to the real map and environment.
    scene.find("MapImageController")->name = "MapStandIn";
    VkMapController& map = vkBuildInFlightMap(scene);
    // Two opposite corners of a square centred on the origin, 7531.8 units on a side.
    map.setSceneULLR(engine::Vec2(-3765.9f, 3765.9f), engine::Vec2(3765.9f, -3765.9f));
    controller->_vkMissionAreaProvider = &map;

    engine::GameObject& sun = scene.createObject("Sun");
    auto& light = sun.addComponent<engine::Light>();
    engine::GameObject& envObject = scene.createObject("Environment");
    auto& env = envObject.addComponent<VkEnvironmentController>();
    env.sunriseHour = 6.0f;
    env.sunsetHour = 20.0f;
    env.timeMultiplier = 1.0f;
    env.sunLight = &light;
    env.cloudGroupPrefab = cloudGroupTemplate();
    controller->environmentController = &envObject;

    const std::vector<VkAirfieldPlaces> places = airfieldPlaces();
    buildAirfields(scene, places);

    // Index 7 is the eighth airfield of the table. Its first anti-aircraft gun marks the centre of
    // the circuit, with y set to 0 so that the flying height counts from the ground.
    const VkAirfieldPlaces& af08 = places[7];
    const Vec3 centre(af08.aaa[0].x, 0.0f, af08.aaa[0].z);
    engine::GameObject* spawn = scene.find("PlayerSpawnPosition");
    // The spawn point is the circuit's position at angle 0: 60 units along +z and 800 ft up. Both
    // numbers repeat the defaults of VkWorldTestCircuit, so change them together or the aircraft
    // jumps at its first physics step.
    spawn->transform().setPosition(centre + Vec3(0.0f, 800.0f / VkAircraftModel::UNITS_2_FEET, 60.0f));
    // Two authored cloud groups east of the circuit, where the camera looks with the morning sun.
    scene.instantiate(cloudGroupTemplate(), centre + Vec3(320.0f, 100.0f, -60.0f));
    scene.instantiate(cloudGroupTemplate(), centre + Vec3(420.0f, 140.0f, 120.0f));
    auto& circuit = scene.createObject("WorldTestCircuit").addComponent<VkWorldTestCircuit>();
    circuit.circuitCentre = centre;
    circuit.map = &map;
}

void registerWorldTestScene() {
    engine::SceneManager::registerScene("WorldTestScene", buildWorldTestScene);
}
