/*
 * Builds the world's objects out of boxes, beams, cylinders and particles, and places most of them
 * in a scene. Each template function returns a static template whose builder fills a fresh root
 * object, with meshes on the root or on named children. vkBuildWorldObjects walks the layout,
 * instantiates the templates at its positions and gives the objects their layout names, then adds
 * windmills and clouds at fixed places. Apart from the buildings, the mesh builders keep their
 * meshes in static pointers, so copies share geometry.
 */
#include "authoring/VkWorldTemplates.hpp"

#include "authoring/MeshKit.hpp"
#include "authoring/VkTerrain.hpp"
#include "authoring/VkWorldLayout.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/TextLabel.hpp"

#include <cmath>
#include <memory>

namespace {

using engine::Color;
using engine::GameObject;
using engine::Mesh;
using engine::Vec3;
using namespace meshkit;

// Shared palette, baked into the mesh vertices, so that parts of different colours can live in one
// mesh with one material.
const Color TIMBER(0.45f, 0.33f, 0.20f, 1), DARK_TIMBER(0.30f, 0.22f, 0.14f, 1), ROOF(0.30f, 0.30f, 0.32f, 1),
    CANVAS(0.62f, 0.58f, 0.46f, 1), GUN(0.22f, 0.24f, 0.20f, 1), SAND(0.62f, 0.56f, 0.42f, 1),
    WHITE(0.92f, 0.92f, 0.90f, 1), RED(0.72f, 0.10f, 0.08f, 1), WALL(0.80f, 0.76f, 0.66f, 1),
    TILE(0.55f, 0.27f, 0.19f, 1);

using MeshPtr = std::shared_ptr<Mesh>;

// Last step for a mesh: the bounds are computed here, so geometry added afterwards could lie
// outside them.
MeshPtr finish(Mesh m) {
    m.recalculateBounds();
    return std::make_shared<Mesh>(std::move(m));
}

// Adds a named child at a position relative to its parent. Without a mesh it is a bare node, as
// used for muzzles and labels.
GameObject& part(GameObject& parent, const char* name, Vec3 at, const MeshPtr& mesh = nullptr) {
    GameObject& o = parent.scene().createObject(name, &parent.transform());
    o.transform().setLocalPosition(at);
    if (mesh) o.addComponent<engine::MeshRenderer>(mesh, vertexColored());
    return o;
}

/// The three detail levels of a world object as children "Lod1", "Lod2", "Lod3" (the farther
/// ones start hidden; the object's detail controller switches them).
void lods(GameObject& root, const MeshPtr& lod1, const MeshPtr& lod2, const MeshPtr& lod3) {
    // The levels share the root's origin, so a switch does not shift the object. Parts added
    // directly to the root, such as a flag or a barrel, belong to no level and are not hidden with
    // one.
    part(root, "Lod1", Vec3(0), lod1);
    part(root, "Lod2", Vec3(0), lod2).setActive(false);
    part(root, "Lod3", Vec3(0), lod3).setActive(false);
}

MeshPtr block(Vec3 center, Vec3 size, Color color) {
    Mesh m;
    addBox(m, center, size, color);
    return finish(std::move(m));
}

// The text starts empty; vkBuildWorldObjects finds the tower's child by the name "Label" and
// writes the airfield name into it.
void label(GameObject& root, float height) {
    GameObject& l = part(root, "Label", Vec3(0, height, 0));
    l.addComponent<engine::TextLabel>("", Color(1, 1, 1, 1), 2.0f);
}

MeshPtr towerMesh() {
    Mesh m;
    for (float x : {-2.0f, 2.0f})
        for (float z : {-2.0f, 2.0f}) addBeam(m, Vec3(x, 0, z), Vec3(x * 0.75f, 8, z * 0.75f), 0.3f, TIMBER);
    addBeam(m, Vec3(-2, 1, -2), Vec3(1.5f, 7, -1.5f), 0.15f, DARK_TIMBER);
    addBeam(m, Vec3(2, 1, 2), Vec3(-1.5f, 7, 1.5f), 0.15f, DARK_TIMBER);
    addBox(m, Vec3(0, 9.2f, 0), Vec3(4.2f, 2.4f, 4.2f), TIMBER);
    // The pane's outer face is at z 2.12, just clear of the cabin wall at 2.1, since coinciding
    // faces would flicker.
    addBox(m, Vec3(0, 9.6f, 2.11f), Vec3(3.4f, 0.9f, 0.02f), Color(0.15f, 0.18f, 0.22f, 1));
    addBox(m, Vec3(0, 10.7f, 0), Vec3(4.8f, 0.4f, 4.8f), ROOF);
    addBeam(m, Vec3(2.2f, 10.8f, 2.2f), Vec3(2.2f, 15.5f, 2.2f), 0.12f, WHITE);
    // Windsock.
    addCylinder(m, Vec3(2.2f, 15.2f, 2.2f), Vec3(4.2f, 15.0f, 2.2f), 0.35f, 0.18f,
                Color(0.95f, 0.55f, 0.15f, 1), 8);
    // A hut at the foot.
    addBox(m, Vec3(-5, 1.4f, 0), Vec3(4, 2.8f, 3), WALL);
    addBox(m, Vec3(-5, 3.0f, 0), Vec3(4.4f, 0.4f, 3.4f), ROOF);
    return finish(std::move(m));
}

MeshPtr flagMesh() {
    Mesh m;
    addBox(m, Vec3(0.7f, 0, 0), Vec3(1.4f, 0.9f, 0.03f), WHITE);
    return finish(std::move(m));
}

MeshPtr sandbagsMesh(float radius) {
    Mesh m;
    for (int i = 0; i < 14; ++i) {
        const float a = 6.2831853f * i / 14.0f;
        // Turns each bag's long side along the ring. At a = 0 the bag lies at +x and turns 90
        // degrees, so its length runs along z. The angle is negated because a positive turn about
        // y goes from x toward -z.
        addBox(m, Vec3(radius * std::cos(a), 0.45f, radius * std::sin(a)), Vec3(1.3f, 0.9f, 0.7f), SAND,
               engine::angleAxis(-glm::degrees(a) + 90.0f, Vec3(0, 1, 0)));
    }
    return finish(std::move(m));
}

} // namespace

// The template is made on the first call and lives for the whole run, so callers may keep the
// reference. Its meshes are made at the first instantiation and shared by later towers, so
// changing one at run time would affect them all.
const engine::Template& vkControlTowerTemplate() {
    static const engine::Template t{
        "ControlTower", [](GameObject& root) {
            static const MeshPtr mesh = towerMesh(), flag = flagMesh();
            static const MeshPtr simple = [] {
                Mesh m;
                addBox(m, Vec3(0, 4, 0), Vec3(3.2f, 8, 3.2f), TIMBER);
                addBox(m, Vec3(0, 9.4f, 0), Vec3(4.4f, 2.8f, 4.4f), TIMBER);
                addBox(m, Vec3(-5, 1.5f, 0), Vec3(4, 3, 3), WALL);
                return finish(std::move(m));
            }();
            static const MeshPtr far = block(Vec3(0, 5.5f, 0), Vec3(4.4f, 11, 4.4f), TIMBER);
            lods(root, mesh, simple, far);
            // At 0.9 high around y 15, the flag ends at 15.45, just under the mast's top at 15.5.
            GameObject& f = part(root, "Flag", Vec3(2.3f, 15.0f, 2.2f));
            f.addComponent<engine::MeshRenderer>(flag, engine::Material::colored(WHITE));
            label(root, 18.0f);
        }};
    return t;
}

const engine::Template& vkAaaGunTemplate() {
    static const engine::Template t{
        "AAAGun", [](GameObject& root) {
            static const MeshPtr base = [] {
                // Copies the finished sandbag ring and adds to it, so finish must run again for
                // the bounds to cover the mount.
                Mesh m = *sandbagsMesh(3.2f);
                addCylinder(m, Vec3(0, 0, 0), Vec3(0, 1.2f, 0), 0.9f, 0.7f, GUN, 10);
                addBox(m, Vec3(0, 1.5f, 0), Vec3(1.6f, 0.6f, 1.2f), GUN);
                addBox(m, Vec3(-0.9f, 1.6f, 0), Vec3(0.1f, 1.0f, 1.2f), GUN);
                return finish(std::move(m));
            }();
            static const MeshPtr simple = [] {
                Mesh m;
                addCylinder(m, Vec3(0, 0, 0), Vec3(0, 0.9f, 0), 3.6f, 3.4f, SAND, 8);
                addBox(m, Vec3(0, 1.4f, 0), Vec3(1.6f, 1.4f, 1.2f), GUN);
                return finish(std::move(m));
            }();
            static const MeshPtr far = block(Vec3(0, 0.8f, 0), Vec3(6, 1.6f, 6), SAND);
            static const MeshPtr barrel = [] {
                Mesh m;
                // Modelled along +z around the pivot's origin, so that turning the pivot object
                // swings the barrel about the mount.
                addCylinder(m, Vec3(0, 0, -0.6f), Vec3(0, 0, 3.0f), 0.14f, 0.1f,
                            Color(0.16f, 0.17f, 0.15f, 1), 10);
                addBox(m, Vec3(0, 0, 0), Vec3(0.5f, 0.5f, 1.0f), GUN);
                return finish(std::move(m));
            }();
            lods(root, base, simple, far);
            GameObject& bar = part(root, "BarrelPivot", Vec3(0, 1.7f, 0.2f), barrel);
            // A negative turn about x lifts +z, so the gun starts 55 degrees up. The muzzle is a
            // child of the pivot and follows: 3.1 units along the barrel puts it about 4.2 above
            // and 2.0 in front of the root.
            bar.transform().setLocalEulerAngles(Vec3(-55, 0, 0));
            part(bar, "Muzzle", Vec3(0, 0, 3.1f));
            label(root, 6.0f);
        }};
    return t;
}

const engine::Template& vkArtilleryTemplate() {
    static const engine::Template t{
        "Artillery", [](GameObject& root) {
            static const MeshPtr carriage = [] {
                Mesh m;
                for (float s : {-1.0f, 1.0f}) {
                    addCylinder(m, Vec3(s * 0.8f, 0.7f, 0), Vec3(s * 0.95f, 0.7f, 0), 0.7f, 0.7f, DARK_TIMBER,
                                12);
                    addBeam(m, Vec3(s * 0.3f, 0.6f, 0), Vec3(s * 0.1f, 0.15f, -2.8f), 0.18f, GUN);
                }
                addBeam(m, Vec3(-0.85f, 0.7f, 0), Vec3(0.85f, 0.7f, 0), 0.12f, GUN);
                addBox(m, Vec3(0, 1.3f, 0.2f), Vec3(1.3f, 1.0f, 0.08f), GUN);
                return finish(std::move(m));
            }();
            static const MeshPtr simple = [] {
                Mesh m;
                for (float s : {-1.0f, 1.0f})
                    addBox(m, Vec3(s * 0.9f, 0.7f, 0), Vec3(0.2f, 1.4f, 1.4f), DARK_TIMBER);
                addBox(m, Vec3(0, 0.5f, -1.4f), Vec3(0.4f, 0.3f, 2.8f), GUN);
                return finish(std::move(m));
            }();
            // Centred behind the axle so that the box covers the trail as well: it spans z from
            // -2.35 to 1.15.
            static const MeshPtr far = block(Vec3(0, 0.7f, -0.6f), Vec3(2, 1.4f, 3.5f), GUN);
            static const MeshPtr barrel = [] {
                Mesh m;
                addCylinder(m, Vec3(0, 0, -1.0f), Vec3(0, 0, 2.2f), 0.16f, 0.12f, GUN, 10);
                addBox(m, Vec3(0, -0.12f, -0.3f), Vec3(0.4f, 0.3f, 1.6f), GUN);
                return finish(std::move(m));
            }();
            lods(root, carriage, simple, far);
            GameObject& bar = part(root, "BarrelPivot", Vec3(0, 1.1f, 0.1f), barrel);
            // Raised 20 degrees, by the same sign rule as the AAA gun. The muzzle lies at 2.3,
            // just past the barrel's end at 2.2.
            bar.transform().setLocalEulerAngles(Vec3(-20, 0, 0));
            GameObject& muzzle = part(bar, "Muzzle", Vec3(0, 0, 2.3f));
            // Hanging under the muzzle, the flash follows the barrel's turn. Its steady emission
            // is 0, which leaves the burst of 20 particles, and it starts inactive so that nothing
            // shows until it is switched on.
            GameObject& flash = part(muzzle, "Flash", Vec3(0));
            auto& ps = flash.addComponent<engine::ParticleSystem>();
            ps.blend = engine::ParticleSystem::Blend::Additive;
            ps.startColor = Color(1, 0.8f, 0.4f, 1);
            ps.endColor = Color(0.5f, 0.5f, 0.5f, 0);
            ps.emissionRate = 0;
            ps.burstCount = 20;
            ps.startLifetime = 0.5f;
            ps.startSpeed = 4;
            ps.direction = Vec3(0, 0, 1);
            flash.setActive(false);
        }};
    return t;
}

const engine::Template& vkBalloonTemplate() {
    static const engine::Template t{
        "ObservationBalloon", [](GameObject& root) {
            // The balloon's own controller holds it at its height; the cable hangs down to the winch.
            constexpr float CABLE = 70.0f;
            const Color skin(0.66f, 0.62f, 0.50f, 1);
            // The hull is three sections along z whose radii match where they meet: 4.0 at z -2
            // and 3.6 at z 5.
            static const MeshPtr envelope = [skin] {
                Mesh m;
                addCylinder(m, Vec3(0, 0, -7.0f), Vec3(0, 0, -2.0f), 1.2f, 4.0f, skin, 14);
                addCylinder(m, Vec3(0, 0, -2.0f), Vec3(0, 0, 5.0f), 4.0f, 3.6f, skin, 14);
                addCylinder(m, Vec3(0, 0, 5.0f), Vec3(0, 0, 8.0f), 3.6f, 0.4f, skin, 14);
                // Three stabilising lobes at the tail.
                for (float a : {0.0f, 120.0f, 240.0f}) {
                    // Spreads the lobes evenly around the hull's axis, starting from straight up:
                    // one stands on top and two point down to the sides.
                    const Vec3 dir = engine::angleAxis(a, Vec3(0, 0, 1)) * Vec3(0, 1, 0);
                    addCylinder(m, dir * 1.6f + Vec3(0, 0, -7.5f), dir * 3.2f + Vec3(0, 0, -3.5f), 0.5f, 1.3f,
                                skin, 8);
                }
                // Rigging down to the basket.
                for (float x : {-1.0f, 1.0f})
                    addBeam(m, Vec3(x, -3.6f, 0), Vec3(0, -9.0f, 0), 0.05f, DARK_TIMBER);
                addBox(m, Vec3(0, -9.6f, 0), Vec3(1.2f, 1.2f, 1.2f), TIMBER);
                return finish(std::move(m));
            }();
            static const MeshPtr simple = [skin] {
                Mesh m;
                addCylinder(m, Vec3(0, 0, -7.0f), Vec3(0, 0, 0), 1.5f, 4.0f, skin, 8);
                addCylinder(m, Vec3(0, 0, 0), Vec3(0, 0, 8.0f), 4.0f, 0.5f, skin, 8);
                return finish(std::move(m));
            }();
            static const MeshPtr far = block(Vec3(0), Vec3(7, 7, 14), skin);
            static const MeshPtr cable = [] {
                Mesh m;
                // CABLE needs no capture because it is a compile-time constant. The length counts
                // from the balloon's origin, so at the height of 90 set in vkBuildWorldObjects the
                // cable ends at y 20; change the two together.
                addBeam(m, Vec3(0, -10.0f, 0), Vec3(0, -CABLE, 0), 0.08f, Color(0.12f, 0.12f, 0.12f, 1));
                return finish(std::move(m));
            }();
            lods(root, envelope, simple, far);
            part(root, "Cable", Vec3(0), cable);
            // Starts inactive. At 60 particles a second, each living 1.5 seconds, about 90 are
            // alive at once when it burns.
            GameObject& fire = part(root, "Fire", Vec3(0, 2, 0));
            auto& ps = fire.addComponent<engine::ParticleSystem>();
            ps.blend = engine::ParticleSystem::Blend::Additive;
            ps.startColor = Color(1, 0.7f, 0.25f, 1);
            ps.endColor = Color(0.3f, 0.3f, 0.3f, 0);
            ps.emissionRate = 60;
            ps.startLifetime = 1.5f;
            ps.startSize = 2;
            ps.endSize = 5;
            ps.shapeRadius = 4;
            fire.setActive(false);
        }};
    return t;
}

const engine::Template& vkBuildingTemplate(VkBuildingKind kind) {
    // Makes the builder for one kind. The inner lambda copies k, because the outer call has ended
    // by the time a building is instantiated.
    auto build = [](VkBuildingKind k) {
        return [k](GameObject& root) {
            // Not static, unlike the meshes of the other templates: all four kinds run this same
            // lambda body, so a static mesh would keep the first kind built and give it to the
            // others. Each building therefore makes its own geometry.
            Mesh detail, block;
            // (the plain block is the second level)
            switch (k) {
            case VkBuildingKind::Hangar:
                addBox(detail, Vec3(0, 3.5f, 0), Vec3(18, 7, 14), CANVAS);
                addCylinder(detail, Vec3(0, 7, -7), Vec3(0, 7, 7), 9.2f, 9.2f, Color(0.55f, 0.52f, 0.42f, 1),
                            6);
                addBox(detail, Vec3(0, 3.2f, 7.02f), Vec3(12, 6.4f, 0.05f), Color(0.2f, 0.18f, 0.15f, 1));
                addBox(block, Vec3(0, 5, 0), Vec3(18, 10, 14), CANVAS);
                break;
            case VkBuildingKind::Farmhouse:
                addBox(detail, Vec3(0, 2.5f, 0), Vec3(10, 5, 7), WALL);
                addBox(detail, Vec3(0, 6.0f, 0), Vec3(10.6f, 2.2f, 5.0f), TILE);
                addBox(detail, Vec3(0, 1.1f, 3.52f), Vec3(1.2f, 2.2f, 0.04f), DARK_TIMBER);
                for (float x : {-3.0f, 3.0f})
                    addBox(detail, Vec3(x, 3.0f, 3.52f), Vec3(1.0f, 1.0f, 0.04f),
                           Color(0.2f, 0.25f, 0.3f, 1));
                addBox(block, Vec3(0, 3.5f, 0), Vec3(10, 7, 7), WALL);
                break;
            case VkBuildingKind::Barn:
                addBox(detail, Vec3(0, 3, 0), Vec3(14, 6, 8), DARK_TIMBER);
                addBox(detail, Vec3(0, 7.0f, 0), Vec3(14.6f, 2.4f, 6.0f), ROOF);
                addBox(detail, Vec3(0, 2.2f, 4.02f), Vec3(4, 4.4f, 0.05f), TIMBER);
                addBox(block, Vec3(0, 4, 0), Vec3(14, 8, 8), DARK_TIMBER);
                break;
            case VkBuildingKind::Church:
                addBox(detail, Vec3(0, 4, 0), Vec3(8, 8, 18), WALL);
                addBox(detail, Vec3(0, 9, 0), Vec3(8.4f, 2.5f, 18.4f), ROOF);
                addBox(detail, Vec3(0, 9, 10), Vec3(4.5f, 18, 4.5f), WALL);
                // Four sides make this a pyramid, from the tower's top at 18 up to 26. The plain
                // block below replaces tower and spire by one box 22 high.
                addCylinder(detail, Vec3(0, 18, 10), Vec3(0, 26, 10), 3.2f, 0.1f, ROOF, 4);
                addBox(block, Vec3(0, 5, 0), Vec3(8, 10, 18), WALL);
                addBox(block, Vec3(0, 11, 10), Vec3(4.5f, 22, 4.5f), WALL);
                break;
            }
            Mesh far;
            // One box serves all four kinds, so at this level a church and a hangar look the same.
            addBox(far, Vec3(0, 3, 0), Vec3(10, 6, 10), WALL);
            lods(root, finish(std::move(detail)), finish(std::move(block)), finish(std::move(far)));
        };
    };
    static const engine::Template hangar{"Hangar", build(VkBuildingKind::Hangar)},
        farmhouse{"Farmhouse", build(VkBuildingKind::Farmhouse)}, barn{"Barn", build(VkBuildingKind::Barn)},
        church{"Church", build(VkBuildingKind::Church)};
    switch (kind) {
    case VkBuildingKind::Hangar:
        return hangar;
    case VkBuildingKind::Farmhouse:
        return farmhouse;
    case VkBuildingKind::Barn:
        return barn;
    case VkBuildingKind::Church:
        break;
    }
    // Church leaves the switch by break, so this return also covers a value outside the enum and
    // no path ends without a result.
    return church;
}

const engine::Template& vkWindmillTemplate() {
    static const engine::Template t{
        "Windmill", [](GameObject& root) {
            static const MeshPtr body = [] {
                Mesh m;
                addBeam(m, Vec3(0, 0, 0), Vec3(0, 4, 0), 0.6f, DARK_TIMBER);
                addBox(m, Vec3(0, 7.5f, 0), Vec3(4.5f, 7, 5), TIMBER);
                addBox(m, Vec3(0, 11.6f, 0), Vec3(4.9f, 1.2f, 5.4f), ROOF);
                return finish(std::move(m));
            }();
            // The sails lie across the mill's x axis, about which they turn.
            static const MeshPtr sails = [] {
                Mesh m;
                for (float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
                    const engine::Quat q = engine::angleAxis(a, Vec3(1, 0, 0));
                    // The spar's centre is half its length from the hub, so it runs from 0 to 9.
                    // Using q for both centre and orientation turns the whole sail about x, which
                    // keeps each cloth on the same side of its spar.
                    addBox(m, q * Vec3(0, 4.5f, 0), Vec3(0.2f, 9.0f, 0.25f), DARK_TIMBER, q);
                    addBox(m, q * Vec3(0.05f, 5.2f, 0.9f), Vec3(0.05f, 7.0f, 1.5f), CANVAS, q);
                }
                return finish(std::move(m));
            }();
            root.addComponent<engine::MeshRenderer>(body, vertexColored());
            // The child's origin is the hub, so turning it about x spins the sails in place. At
            // height 9 the 9-unit spars just reach the root's ground level, and x 2.55 keeps them
            // clear of the body's side at 2.25.
            part(root, "Sails", Vec3(2.55f, 9, 0), sails);
        }};
    return t;
}

const engine::Template& vkTreeTemplate() {
    static const engine::Template t{"Tree", [](GameObject& root) {
                                        static const MeshPtr tree = [] {
                                            Mesh m;
                                            addBox(m, Vec3(0, 1.5f, 0), Vec3(0.5f, 3, 0.5f),
                                                   Color(0.35f, 0.25f, 0.15f, 1));
                                            // The crown starts at 2.5, below the trunk's top at 3,
                                            // so no gap shows between them.
                                            addCylinder(m, Vec3(0, 2.5f, 0), Vec3(0, 14, 0), 2.2f, 0.3f,
                                                        Color(0.18f, 0.34f, 0.14f, 1), 7);
                                            return finish(std::move(m));
                                        }();
                                        root.addComponent<engine::MeshRenderer>(tree, vertexColored());
                                    }};
    return t;
}

const engine::Template& vkCloudTemplate() {
    static const engine::Template t{"CloudGroup", [](GameObject& root) {
                                        auto& ps = root.addComponent<engine::ParticleSystem>();
                                        // Particles are kept relative to the object, so the cloud
                                        // moves with it. Steady emission and start speed are 0, so
                                        // the burst of 14 large particles forms the cloud.
                                        ps.worldSpace = false;
                                        ps.startLifetime = 0;
                                        ps.emissionRate = 0;
                                        ps.startSpeed = 0;
                                        ps.burstCount = 14;
                                        ps.shapeRadius = 28;
                                        ps.startSize = 22;
                                        ps.sizeVariation = 0.35f;
                                        ps.startColor = Color(1, 1, 1, 0.85f);
                                    }};
    return t;
}

const engine::Template& vkRaceGateTemplate() {
    static const engine::Template t{
        "RaceGate", [](GameObject& root) {
            static const MeshPtr gate = [] {
                Mesh m;
                // Each post is six 5-unit pieces centred from 2.5 to 27.5, 30 units in all, with
                // red at the foot. The posts stand 40 apart, the layout's default gate width;
                // another width or height there does not resize this mesh.
                for (float x : {-20.0f, 20.0f})
                    for (int i = 0; i < 6; ++i)
                        addBox(m, Vec3(x, 2.5f + i * 5.0f, 0), Vec3(1.2f, 5.0f, 1.2f), i % 2 ? WHITE : RED);
                addBox(m, Vec3(0, 29, 0), Vec3(40, 2.5f, 0.2f), Color(0.95f, 0.85f, 0.2f, 1));
                return finish(std::move(m));
            }();
            root.addComponent<engine::MeshRenderer>(gate, vertexColored());
        }};
    return t;
}

// Towers, guns and gates use the heights stored in the layout, while windmills take theirs from
// the terrain. A layout without airfields and gates still gives the windmills and clouds.
void vkBuildWorldObjects(engine::Scene& scene, const VkWorldLayout& layout) {
    auto ground = [](Vec3 p) { return Vec3(p.x, vkterrain::height(p.x, p.z), p.z); };
    for (const VkAirfieldLayout& af : layout.airfields) {
        GameObject& tower = scene.instantiate(vkControlTowerTemplate(), af.tower, engine::Quat(1, 0, 0, 0));
        // The tower carries the bare airfield name, and the airfield's other objects use it as a
        // prefix, as in AF03 and AF03.AAA01.
        tower.name = af.name;
        if (auto* l = tower.findChild("Label"))
            if (auto* text = l->getComponent<engine::TextLabel>()) text->text = af.name;
        for (const VkWorldPlace& p : af.aaa)
            scene.instantiate(vkAaaGunTemplate(), p.position, engine::Quat(1, 0, 0, 0)).name =
                af.fullName(p.name);
        // The 90-degree turn about y points the barrel's +z side to +x, which is east.
        for (const VkWorldPlace& p : af.artillery)
            scene.instantiate(vkArtilleryTemplate(), p.position, engine::angleAxis(90, Vec3(0, 1, 0))).name =
                af.fullName(p.name);
        // Only x and z come from the layout; the height is fixed at 90, which the cable's length
        // relies on.
        const Vec3 balloonAt(af.balloon.position.x, 90.0f, af.balloon.position.z);
        scene.instantiate(vkBalloonTemplate(), balloonAt, engine::Quat(1, 0, 0, 0)).name =
            af.fullName(af.balloon.name);
        // East of the strip's centre by half its width plus 22, so 42 for a width of 40. The
        // offset follows the world axes, not the runway's heading. The -90 turn makes the door
        // face west, toward the strip.
        const Vec3 hangar = af.runway.center + Vec3(af.runway.width * 0.5f + 22.0f, 0, 60.0f);
        scene
            .instantiate(vkBuildingTemplate(VkBuildingKind::Hangar), Vec3(hangar.x, af.tower.y, hangar.z),
                         engine::angleAxis(-90, Vec3(0, 1, 0)))
            .name = af.name + ".Hangar";
    }
    // The gate's origin is at its foot and its posts are 30 high, so lowering it by 15 puts their
    // middle at the layout's position. A heading of 90 turns its +z side to +x, as on a compass.
    for (const VkRaceGateLayout& g : layout.raceGates)
        scene
            .instantiate(vkRaceGateTemplate(), g.position - Vec3(0, 15, 0),
                         engine::angleAxis(g.heading, Vec3(0, 1, 0)))
            .name = g.name;
    // The y values are not used: ground() replaces them with the terrain height.
    const Vec3 mills[] = {{-800, 0, 400}, {300, 0, -300}, {-1300, 0, -300}, {900, 0, 700}, {-300, 0, 1100}};
    for (const Vec3& m : mills)
        scene.instantiate(vkWindmillTemplate(), ground(m), engine::angleAxis(35, Vec3(0, 1, 0)));
    for (int i = 0; i < 70; ++i) {
        // Wrapping multiples into 4400 scatters the clouds over -2200 to 2200 without a random
        // generator, so each run gives the same sky. For i = 7, 5131 wraps to 731 and x is -1469;
        // z is -1963 and the height 380 + 99 = 479.
        const float x = std::fmod(i * 733.0f, 4400.0f) - 2200.0f,
                    z = std::fmod(i * 1291.0f, 4400.0f) - 2200.0f;
        scene.instantiate(vkCloudTemplate(), Vec3(x, 380.0f + std::fmod(i * 37.0f, 160.0f), z),
                          engine::Quat(1, 0, 0, 0));
    }
}
