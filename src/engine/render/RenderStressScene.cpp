/*
 * Fills a scene with a fixed, repeatable load: sun, camera, terrain, aircraft, clouds and trees.
 * Positions and colours come from loop counters instead of random numbers, so two runs place the
 * same objects and their timings can be compared. Each part is built in its own block and can be
 * dropped through the skip list. The blocks share only the scene and the aircraft meshes made
 * before the aircraft loop.
 */
#include "engine/render/RenderStressScene.hpp"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderPreviewScene.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/TerrainTile.hpp"
#include "engine/render/TextLabel.hpp"
#include "engine/render/TreeInstances.hpp"

namespace engine {

void registerRenderStressScene() {
    // The lambda passes no skip list, so the registered scene gets every part.
    SceneManager::registerScene("RenderStressScene", [](Scene& scene) { buildRenderStressScene(scene); });
}

void buildRenderStressScene(Scene& scene, const char* skipList) {
    // A plain substring search: separators don't matter, and a null list leaves nothing out.
    auto leaveOut = [skipList](const char* part) { return skipList && std::strstr(skipList, part); };

    // Settings are shared by the whole program, so values set by an earlier scene are put back to
    // defaults first.
    RenderSettings::current() = RenderSettings();
    GameObject& sun = scene.createObject("Sun");
    sun.transform().setRotation(eulerToQuat(Vec3(45, 20, 0)));
    sun.addComponent<Light>();
    GameObject& cam = scene.createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().setPosition(Vec3(0, 120, -300));
    cam.transform().setRotation(eulerToQuat(Vec3(8, 0, 0)));
    Camera& camera = cam.addComponent<Camera>();
    camera.nearClipPlane = 0.05f;
    camera.farClipPlane = 2500;

    // One surrounding tile and 4 x 4 detail tiles over +-3766 units.
    auto addTile = [&](const std::string& name, Vec3 corner, float size, int samples) {
        GameObject& g = scene.createObject(name);
        g.transform().setPosition(corner);
        TerrainTile& t = g.addComponent<TerrainTile>();
        // Heights are computed from world position, not from the tile's own grid, so neighbouring
        // detail tiles agree along their shared edge. Dividing by samples - 1 puts the last sample
        // exactly on the far edge.
        std::vector<float> h(samples * samples);
        for (int z = 0; z < samples; ++z)
            for (int x = 0; x < samples; ++x)
                h[z * samples + x] = 15 * std::sin((corner.x + x * size / (samples - 1)) * 0.01f) *
                                     std::cos((corner.z + z * size / (samples - 1)) * 0.008f);
        t.setHeights(samples, Vec2(size, size), std::move(h));
        t.setDiffuseTexture(std::make_shared<Texture>(Image(256, 256, Color(0.3f, 0.5f, 0.2f, 1))));
    };
    // 1883 units per tile: the fourth starts at -3766 + 3 * 1883 = 1883 and ends at 3766.
    const float detail = 7532.0f / 4;
    // Set 5 units lower than the detail tiles, which cover its middle.
    if (!leaveOut("terrain")) addTile("France1_x0_y0", Vec3(-12000, -5, -12000), 24000, 65);
    for (int y = 1; y <= 4 && !leaveOut("terrain"); ++y)
        for (int x = 1; x <= 4; ++x)
            addTile("France0_x" + std::to_string(x) + "_y" + std::to_string(y),
                    Vec3(-3766 + (x - 1) * detail, 0, -3766 + (y - 1) * detail), detail, 129);

    // Nine aircraft types, each with eight parts of its own mesh; 24 aircraft in all.
    std::vector<std::vector<std::shared_ptr<Mesh>>> types(9);
    for (int t = 0; t < 9; ++t)
        for (int p = 0; p < 8; ++p) {
            // The type changes the body colour and the part changes the wings, giving 72 separate
            // meshes with the same shape.
            Mesh m = previewBiplaneMesh(Color(0.3f + 0.05f * t, 0.4f, 0.2f, 1),
                                        Color(0.6f, 0.5f, 0.3f + 0.02f * p, 1));
            types[t].push_back(std::make_shared<Mesh>(std::move(m)));
        }
    for (int i = 0; i < 24 && !leaveOut("aircraft"); ++i) {
        GameObject& ac = scene.createObject("Aircraft");
        // Rows of six, each row higher and further along z: aircraft 23 is column 5, row 3, at
        // (80, 125, -110).
        ac.transform().setPosition(Vec3(-120 + (i % 6) * 40, 80 + (i / 6) * 15, -200 + (i / 6) * 30));
        ac.transform().setRotation(eulerToQuat(Vec3(0, i * 15.0f, 0)));
        // One material per aircraft, shared by its eight parts, so aircraft of the same type still
        // differ in material.
        auto material = Material::colored(Color(1, 1 - 0.02f * i, 1 - 0.01f * i, 1));
        for (int p = 0; p < 8; ++p) {
            GameObject& part = scene.createObject("Part", &ac.transform());
            part.transform().setLocalPosition(Vec3(0, 0, p * 0.01f));
            // Types repeat after nine aircraft, so types 0 to 5 appear three times and 6 to 8
            // twice.
            part.addComponent<MeshRenderer>(types[i % 9][p], material);
        }
        // Labels are children of the aircraft, so leaving out the aircraft drops them too.
        if (leaveOut("labels")) continue;
        GameObject& tag = scene.createObject("textHolder", &ac.transform());
        tag.transform().setLocalPosition(Vec3(0, 3, 0));
        tag.addComponent<TextLabel>("CAM [XYZ] Pilot 200", Color(1, 0.92f, 0.02f, 1), 0.7f);
    }

    // Two layers of cloud groups (70 in all), each a handful of big puffs.
    for (int i = 0; i < 70 && !leaveOut("clouds"); ++i) {
        GameObject& cloud = scene.createObject("CloudGroup");
        // The remainders scatter the groups without random numbers: group 9 gets x = -3000 + 6597
        // % 6000 = -2403. The first 50 form the lower layer.
        cloud.transform().setPosition(
            Vec3(-3000 + (i * 733) % 6000, i < 50 ? 100 : 300, -3000 + (i * 1291) % 6000));
        ParticleSystem& ps = cloud.addComponent<ParticleSystem>();
        ps.worldSpace = false;
        ps.startLifetime = 0;
        ps.emissionRate = 0;
        ps.startSpeed = 0;
        ps.burstCount = 15;
        ps.shapeRadius = 20;
        ps.startSize = 16;
        ps.startColor = Color(1, 1, 1, 0.8f);
    }

    // Returning is enough because trees come last; a part added below would be skipped along with
    // them.
    if (leaveOut("trees")) return;
    GameObject& woods = scene.createObject("Trees");
    Mesh treeMesh;
    treeMesh.appendBox(Vec3(0, 4, 0), Vec3(4, 8, 4), Color(0.2f, 0.35f, 0.15f, 1));
    TreeInstances& trees = woods.addComponent<TreeInstances>(std::make_shared<Mesh>(std::move(treeMesh)),
                                                             Material::colored(Color(1)));
    std::vector<TreeInstances::Tree> placed;
    // 37 and 3000 have no common factor, so no two of the 2000 trees share an x.
    for (int i = 0; i < 2000; ++i)
        placed.push_back({Vec3(-1500 + (i * 37) % 3000, 0, -1500 + (i * 91) % 3000)});
    trees.setTrees(std::move(placed));
}

} // namespace engine
