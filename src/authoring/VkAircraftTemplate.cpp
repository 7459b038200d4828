/*
 * Assembles the physical aircraft as an object tree: a rigid body with its flight component,
 * colliders for wheels and skid, trigger boxes for hits, gun points and empty named children,
 * which buildVkAircraftVisual fills at the end. The type name is resolved once through
 * vkAircraftBodySetting and the name from that row is used from then on, so body, flight class,
 * guns and looks agree even for an unknown name. vkAircraftTemplate wraps this builder in one
 * lasting template per type.
 */
#include "authoring/VkAircraftTemplate.hpp"

#include "authoring/VkAircraftBodySettings.hpp"
#include "authoring/VkAircraftVisual.hpp"
#include "authoring/VkBulletTemplate.hpp"
#include "authoring/VkCollisionLayers.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "flight/CenterOfGravity.hpp"
#include "flight/VkAircraftContact.hpp"
#include "flight/VkAircraft_ALBD3.hpp"
#include "flight/VkAircraft_CAMEL.hpp"
#include "flight/VkAircraft_DH2.hpp"
#include "flight/VkAircraft_FOKKER_D7.hpp"
#include "flight/VkAircraft_FOKKER_DR1.hpp"
#include "flight/VkAircraft_FOKKER_E.hpp"
#include "flight/VkAircraft_PUP.hpp"
#include "flight/VkAircraft_PUP_TRN.hpp"
#include "flight/VkAircraft_SE5A.hpp"
#include "flight/model/VkAircraftModel.hpp"

#include <array>
#include <string>

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr float WHEEL_RADIUS = 0.25f;
// Wheel centres: ahead of the centre of mass, so the aircraft sits on them and its tail skid.
constexpr Vec3 PORT_WHEEL{-0.5f, -0.55f, 0.3f};
constexpr Vec3 STARBOARD_WHEEL{0.5f, -0.55f, 0.3f};
constexpr Vec3 TAIL_SKID{0.0f, -0.3f, -3.8f};
constexpr float TAIL_SKID_RADIUS = 0.15f;

GameObject& child(GameObject& parent, const char* name, Vec3 localPosition = Vec3(0.0f)) {
    GameObject& o = parent.scene().createObject(name, &parent.transform());
    o.transform().setLocalPosition(localPosition);
    return o;
}

// The same string serves as object name and tag. The box is a trigger, so it reports overlaps
// without pushing the body.
void hitZone(GameObject& root, const char* tag, Vec3 centre, Vec3 size) {
    GameObject& zone = child(root, tag, centre);
    zone.tag = tag;
    zone.layer = VkCollisionLayers::HIT_ZONE;
    zone.addComponent<engine::BoxCollider>(size).setTrigger(true);
}

GameObject& wheel(GameObject& root, const char* name, const char* dustName, Vec3 at) {
    GameObject& w = child(root, name, at);
    w.addComponent<engine::SphereCollider>(WHEEL_RADIUS);
    // The dust effect sits where the wheel meets the ground: the contact rule adds its height.
    child(w, dustName, Vec3(0.0f, -WHEEL_RADIUS, 0.0f)).setActive(false);
    return w;
}

// A name not listed here counts as twin-gunned and gets an active Gun2.
bool singleGun(std::string_view type) {
    return type == "PUP_TRN" || type == "PUP" || type == "FOKE" || type == "DH2";
}

// The last line serves both PUP_TRN and names not matched above.
VkAircraft& addTypeComponent(GameObject& root, std::string_view type) {
    if (type == "PUP") return root.addComponent<VkAircraft_PUP>();
    if (type == "FOKE") return root.addComponent<VkAircraft_FOKKER_E>();
    if (type == "DH2") return root.addComponent<VkAircraft_DH2>();
    if (type == "ALBD3") return root.addComponent<VkAircraft_ALBD3>();
    if (type == "SE5A") return root.addComponent<VkAircraft_SE5A>();
    if (type == "FOKD7") return root.addComponent<VkAircraft_FOKKER_D7>();
    if (type == "CAMEL") return root.addComponent<VkAircraft_CAMEL>();
    if (type == "FOKDR1") return root.addComponent<VkAircraft_FOKKER_DR1>();
    return root.addComponent<VkAircraft_PUP_TRN>();
}

} // namespace

void buildVkAircraft(GameObject& root, std::string_view type) {
    const VkAircraftBodySetting& body = vkAircraftBodySetting(type);
    // Built just to read the type's pilotPosition.
    const VkAircraftModel model(body.type, nullptr);
    VkCollisionLayers::use(root.scene());

    auto& rb = root.addComponent<engine::RigidBody>();
    rb.setMass(body.mass);
    rb.setDrag(body.drag);
    rb.setAngularDrag(AIRCRAFT_ANGULAR_DRAG);
    // For PUP_TRN this is 358 x (5, 6, 3) = (1790, 2148, 1074). It is stored here and applied in
    // start().
    root.addComponent<VkAircraftBodyTuning>().inertia = AIRCRAFT_INERTIA_PER_MASS * body.mass;
    addTypeComponent(root, body.type).bullitPrefab = vkBulletTemplate();

    GameObject& cog = child(root, "CenterOfGravity", AIRCRAFT_CENTER_OF_MASS);
    root.addComponent<CenterOfGravity>().centerOfGravity = &cog.transform();

    wheel(root, "portGear", "portGearSmoke", PORT_WHEEL);
    wheel(root, "starboardGear", "starboardGearSmoke", STARBOARD_WHEEL);
    GameObject& skid = child(root, "tailSkid", TAIL_SKID);
    auto& skidCollider = skid.addComponent<engine::SphereCollider>(TAIL_SKID_RADIUS);
    skidCollider.material().dynamicFriction = 0.3f;
    skidCollider.material().staticFriction = 0.3f;

    hitZone(root, "ac_pwing", Vec3(-1.9f, 0.1f, -0.3f), Vec3(3.2f, 0.4f, 1.3f));
    hitZone(root, "ac_swing", Vec3(1.9f, 0.1f, -0.3f), Vec3(3.2f, 0.4f, 1.3f));
    hitZone(root, "ac_tail", Vec3(0.0f, 0.2f, -3.7f), Vec3(2.6f, 1.2f, 0.9f));
    hitZone(root, "ac_body", Vec3(0.0f, 0.05f, -1.4f), Vec3(0.7f, 0.7f, 3.4f));
    // This zone begins at z 0.65 - 0.35 = 0.3, exactly where ac_body ends (-1.4 + 1.7), so the two
    // meet without overlapping.
    hitZone(root, "ac_engine", Vec3(0.0f, 0.05f, 0.65f), Vec3(0.8f, 0.8f, 0.7f));
    // The main trigger covers the airframe but stays clear of the ground when resting.
    GameObject& main = child(root, "aircraftTrigger", Vec3(0.0f, 0.1f, -1.2f));
    main.tag = "aircraft";
    // The box spans z -3.5 to 1.1, which leaves the gun points at z 1.4 a gap of 0.3, and its
    // underside is at y -0.3, about half a unit above the ground at rest.
    main.addComponent<engine::BoxCollider>(Vec3(7.0f, 0.8f, 4.6f)).setTrigger(true);
    main.addComponent<VkAircraftContact>();

    // Gun points ahead of the main trigger, so a new bullet starts clear of its own aircraft.
    child(root, "Gun1", Vec3(-0.12f, 0.35f, 1.4f));
    child(root, "Gun2", Vec3(0.12f, 0.35f, 1.4f)).setActive(!singleGun(body.type));

    for (const char* name :
         {"textHolder", "graphicsScale", "Lod1", "Lod2", "Lod3", "g_body", "g_cockpit", "g_prop", "g_disc",
          "g_pilot", "ElevatorPivot", "RudderPivot", "UpAileronPivot", "UsAileronPivot"})
        child(root, name);
    // The monoplane has no lower wing.
    if (std::string_view(body.type) != "FOKE") {
        // The visual builder skips aileron pivots that it cannot find, so leaving these two out is
        // enough.
        child(root, "LpAileronPivot");
        child(root, "LsAileronPivot");
    }
    child(root, "smoke").setActive(false);
    child(root, "fire").setActive(false);
    // Must come before the visual, which takes the pilot's eye from this object.
    child(root, "pilotPosition", model.pilotPosition);
    buildVkAircraftVisual(root, body.type);
}

const engine::Template& vkAircraftTemplate(std::string_view type) {
    // Built on the first call and kept for the program's life, so the returned references stay
    // valid.
    static const std::array<engine::Template, 9> templates = [] {
        std::array<engine::Template, 9> t;
        const char* names[] = {"PUP_TRN", "PUP", "FOKE", "DH2", "ALBD3", "SE5A", "FOKD7", "CAMEL", "FOKDR1"};
        for (int i = 0; i < 9; ++i) {
            const std::string name = names[i];
            // The lambda keeps its own copy of the name, because the loop's string is gone when
            // the template is used.
            t[i] = engine::Template{name, [name](GameObject& root) { buildVkAircraft(root, name); }};
        }
        return t;
    }();
    for (const engine::Template& t : templates)
        if (t.name == type) return t;
    return templates[0];
}
