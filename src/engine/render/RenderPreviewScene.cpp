/*
 * Builds a fixed showcase scene that exercises the renderer's component kinds together: sun,
 * camera, terrain, trees, aircraft, a text label, particles, a trail and clouds. Heights, field
 * colours and tree placement come from sines and an integer hash instead of a random generator, so
 * each build lays them out the same way. The builder is registered by name with the scene manager,
 * and it resets the shared render settings before it adds objects. The ground must have its
 * heights before the trees are placed, because each tree asks the tile for its height.
 */
#include "engine/render/RenderPreviewScene.hpp"

#include <cmath>

#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/TerrainTile.hpp"
#include "engine/render/TextLabel.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/render/TreeInstances.hpp"

namespace engine {

namespace {

constexpr float kTileSize = 2400;
// 97 samples a side make 96 steps of 2400 / 96 = 25 world units.
constexpr int kSamples = 97;

// The waves add at most 18 + 7 around a base of 20, so heights stay within -5..45.
float hillHeight(float x, float z) {
    return 18 * std::sin(x * 0.004f) * std::cos(z * 0.003f) + 7 * std::sin(x * 0.011f + z * 0.007f) + 20;
}

// Mixes two integers into repeatable, scattered bits. The arithmetic is unsigned because its
// overflow then wraps in a defined way.
std::uint32_t hash(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

/// Fields in patches of greens and yellows, a road and a mown strip in the middle.
Image fieldsImage() {
    const int size = 512;
    Image image(size, size);
    const Color palette[] = {{0.36f, 0.52f, 0.22f, 1}, {0.45f, 0.56f, 0.25f, 1}, {0.62f, 0.58f, 0.30f, 1},
                             {0.30f, 0.44f, 0.20f, 1}, {0.52f, 0.46f, 0.28f, 1}, {0.40f, 0.60f, 0.28f, 1}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Fields are cells 32 wide and 28 high. Each band of 40 rows is shifted by 0 to 22
            // pixels, so the borders between fields do not line up across the whole picture.
            int fx = (x + static_cast<int>(hash(y / 40, 7) % 23)) / 32, fy = y / 28;
            Color c = palette[hash(fx, fy) % 6];
            // Per-pixel noise between -0.03 and +0.03, added equally to red, green and blue so it
            // changes brightness rather than hue.
            float grain = static_cast<float>(hash(x, y) & 0xff) / 255.0f * 0.06f - 0.03f;
            c += Color(grain, grain, grain, 0);
            // The road is 3 pixels wide and swings up to 18 pixels either side of the middle
            // column.
            if (std::abs(x - size / 2 - static_cast<int>(18 * std::sin(y * 0.02f))) < 2)
                c = {0.55f, 0.50f, 0.42f, 1};
            // Tested after the road, so the strip wins where both match. It covers x 211..221 and
            // y 197..315.
            if (std::abs(x - size / 2 + 40) < 6 && std::abs(y - size / 2) < 60) c = {0.42f, 0.66f, 0.30f, 1};
            // Here y counts from the bottom, while image rows run from the top: y = 0 is written
            // to row 511.
            image.setPixel(x, size - 1 - y, c);
        }
    return image;
}

// The origin is at the foot of the trunk, so a tree can be placed directly at ground height. The
// trunk spans y 0..3 and the crown 2.5..7.5, overlapping so no gap shows.
Mesh treeMesh() {
    Mesh m;
    m.appendBox(Vec3(0, 1.5f, 0), Vec3(0.6f, 3, 0.6f), Color(0.35f, 0.25f, 0.15f, 1));
    m.appendBox(Vec3(0, 5, 0), Vec3(4, 5, 4), Color(0.16f, 0.34f, 0.14f, 1), angleAxis(45, Vec3(0, 1, 0)));
    return m;
}

void addAircraft(Scene& scene, const char* name, Vec3 position, Vec3 euler, Color body, Color wings) {
    GameObject& aircraft = scene.createObject(name);
    aircraft.tag = "aircraft";
    aircraft.transform().setPosition(position);
    aircraft.transform().setRotation(eulerToQuat(euler));
    // The colours are in the vertices; the white material multiplies them by 1 and leaves them
    // unchanged.
    aircraft.addComponent<MeshRenderer>(std::make_shared<Mesh>(previewBiplaneMesh(body, wings)),
                                        Material::colored(Color(1)));
}

void addCloud(Scene& scene, Vec3 position, int puffs, float size) {
    GameObject& cloud = scene.createObject("CloudGroup");
    cloud.transform().setPosition(position);
    ParticleSystem& ps = cloud.addComponent<ParticleSystem>();
    // Puffs are stored relative to the cloud object, so moving it moves the whole cloud.
    ps.worldSpace = false;
    // With no lifetime and no emission rate, the cloud consists of its opening burst alone, and
    // those puffs never expire. Their age fraction stays 0, so the end size and end colour never
    // come into play.
    ps.startLifetime = 0;
    ps.emissionRate = 0;
    ps.startSpeed = 0;
    ps.burstCount = puffs;
    ps.shapeRadius = size;
    ps.startSize = size * 0.8f;
    ps.sizeVariation = 0.3f;
    ps.startColor = Color(1, 1, 1, 0.85f);
}

} // namespace

// Assembles the aircraft from boxes with its nose along +z, the forward axis, and the origin in
// the middle of the fuselage.
Mesh previewBiplaneMesh(Color body, Color wings) {
    Mesh m;
    m.appendBox(Vec3(0, 0, 0), Vec3(0.9f, 0.9f, 4.5f), body);
    m.appendBox(Vec3(0, 0.1f, 2.45f), Vec3(0.95f, 0.95f, 0.4f), Color(0.25f, 0.25f, 0.25f, 1));
    // The propeller starts at z = 2.69, just in front of the engine block, which ends at 2.65.
    m.appendBox(Vec3(0, 0, 2.72f), Vec3(0.12f, 2.2f, 0.06f), Color(0.45f, 0.30f, 0.15f, 1));
    m.appendBox(Vec3(0, -0.4f, 0.8f), Vec3(8, 0.1f, 1.1f), wings);
    m.appendBox(Vec3(0, 1.1f, 1.0f), Vec3(8.4f, 0.1f, 1.1f), wings);
    // Struts 1.5 high centred at y = 0.35 reach from -0.4 to 1.1, the heights of the lower and
    // upper wing.
    for (float x : {-2.8f, 2.8f}) m.appendBox(Vec3(x, 0.35f, 0.9f), Vec3(0.06f, 1.5f, 0.06f), body);
    m.appendBox(Vec3(0, 0.1f, -2.4f), Vec3(2.6f, 0.08f, 0.8f), wings);
    m.appendBox(Vec3(0, 0.55f, -2.5f), Vec3(0.08f, 0.9f, 0.7f), body);
    m.appendBox(Vec3(0, 0.55f, 0.1f), Vec3(0.5f, 0.3f, 0.6f), Color(0.15f, 0.12f, 0.1f, 1));
    for (float x : {-0.6f, 0.6f})
        m.appendBox(Vec3(x, -1.0f, 1.2f), Vec3(0.15f, 0.6f, 0.6f), Color(0.1f, 0.1f, 0.1f, 1));
    m.recalculateBounds();
    return m;
}

void registerRenderPreviewScene() {
    SceneManager::registerScene("RenderPreviewScene", buildRenderPreviewScene);
}

void buildRenderPreviewScene(Scene& scene) {
    RenderSettings& settings = RenderSettings::current();
    // The settings are shared, so defaults are restored first; otherwise values left by an earlier
    // scene would show here.
    settings = RenderSettings();
    settings.fogStart = 250;
    settings.fogEnd = 1100;

    GameObject& sun = scene.createObject("Directional Light");
    sun.transform().setRotation(eulerToQuat(Vec3(40, 30, 0)));
    sun.addComponent<Light>().intensity = 0.95f;

    GameObject& cam = scene.createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().setPosition(Vec3(-6, 68, -48));
    cam.transform().setRotation(eulerToQuat(Vec3(10, 8, 0)));
    Camera& camera = cam.addComponent<Camera>();
    camera.fieldOfView = 60;
    camera.nearClipPlane = 0.3f;
    // Beyond the fog's end at 1100, so surfaces that take fog are fully fogged before the far
    // plane cuts them off.
    camera.farClipPlane = 1300;

    GameObject& ground = scene.createObject("France1_x0_y0");
    ground.tag = "terrain";
    // The samples start at the tile's corner, so moving it back by half its size centres the
    // ground on the world origin.
    ground.transform().setPosition(Vec3(-kTileSize / 2, 0, -kTileSize / 2));
    TerrainTile& tile = ground.addComponent<TerrainTile>();
    // Stored row by row along z, with x running fastest. Sample (48, 48) lies at 48 * 25 - 1200 =
    // 0, the world origin.
    std::vector<float> heights(kSamples * kSamples);
    for (int z = 0; z < kSamples; ++z)
        for (int x = 0; x < kSamples; ++x)
            heights[z * kSamples + x] = hillHeight(x * kTileSize / (kSamples - 1) - kTileSize / 2,
                                                   z * kTileSize / (kSamples - 1) - kTileSize / 2);
    tile.setHeights(kSamples, Vec2(kTileSize, kTileSize), std::move(heights));
    tile.setDiffuseTexture(std::make_shared<Texture>(fieldsImage()));

    GameObject& woods = scene.createObject("Trees");
    auto trees = std::make_shared<Mesh>(treeMesh());
    TreeInstances& forest = woods.addComponent<TreeInstances>(trees, Material::colored(Color(1)));
    std::vector<TreeInstances::Tree> placed;
    for (int i = 0; i < 600; ++i) {
        // Candidates fall in x -700..699 and z -100..1099, mostly ahead of the camera. The second
        // hash argument gives each property its own sequence, so x, z and the other values do not
        // follow one another.
        float x = static_cast<float>(hash(i, 1) % 1400) - 700.0f,
              z = static_cast<float>(hash(i, 2) % 1200) - 100.0f;
        // Keeps a clearing of x -150..-30 and z -300..300 free of trees, so fewer than 600 may be
        // placed.
        if (std::abs(x + 90) < 60 && std::abs(z) < 300) continue;
        float y = tile.heightAt(Vec3(x, 0, z));
        // The second value runs from 0.80 to 1.39 and the third from 0 to 89.
        placed.push_back({Vec3(x, y, z), 0.8f + static_cast<float>(hash(i, 3) % 60) / 100.0f,
                          static_cast<float>(hash(i, 4) % 90)});
    }
    forest.setTrees(std::move(placed));
    forest.drawDistance = 800;

    addAircraft(scene, "Camel", Vec3(0, 62, -20), Vec3(-4, 5, -12), Color(0.42f, 0.40f, 0.22f, 1),
                Color(0.55f, 0.50f, 0.30f, 1));
    addAircraft(scene, "Triplane", Vec3(14, 66, 6), Vec3(2, -10, 18), Color(0.70f, 0.10f, 0.08f, 1),
                Color(0.78f, 0.14f, 0.10f, 1));
    addAircraft(scene, "Albatros", Vec3(-18, 58, 18), Vec3(-2, 20, -6), Color(0.30f, 0.45f, 0.60f, 1),
                Color(0.70f, 0.66f, 0.52f, 1));

    GameObject& tag = scene.createObject("textHolder");
    // 4.5 units above the Triplane, at the same x and z; move both together.
    tag.transform().setPosition(Vec3(14, 70.5f, 6));
    tag.addComponent<TextLabel>("FDR [RED] Baron 120", Color(1, 0, 0, 1), 0.7f);

    GameObject& smoke = scene.createObject("Smoke");
    smoke.transform().setPosition(Vec3(-18, 58, 16));
    ParticleSystem& trailSmoke = smoke.addComponent<ParticleSystem>();
    trailSmoke.emissionRate = 25;
    trailSmoke.startLifetime = 3;
    trailSmoke.startSpeed = 1.5f;
    // Points mostly backwards and slightly up. emit() normalises it, so its length has no effect
    // on the speed.
    trailSmoke.direction = Vec3(0, 0.3f, -1);
    trailSmoke.spread = 0.3f;
    trailSmoke.startSize = 0.5f;
    trailSmoke.endSize = 2.5f;
    trailSmoke.startColor = Color(0.2f, 0.2f, 0.2f, 0.8f);
    trailSmoke.endColor = Color(0.5f, 0.5f, 0.5f, 0);
    // The burst gives a visible puff at the start; the steady state is about 25 * 3 = 75
    // particles, far below the limit of 1000.
    trailSmoke.burstCount = 40;

    GameObject& fire = scene.createObject("Fire");
    fire.transform().setPosition(Vec3(-18.3f, 58.3f, 18.6f));
    ParticleSystem& flames = fire.addComponent<ParticleSystem>();
    flames.blend = ParticleSystem::Blend::Additive;
    flames.emissionRate = 60;
    // Short-lived flames: 60 per second for half a second keeps about 30 alive, shrinking as they
    // fade.
    flames.startLifetime = 0.5f;
    flames.startSpeed = 2;
    flames.direction = Vec3(0, 0.4f, -1);
    flames.spread = 0.25f;
    flames.startSize = 0.9f;
    flames.endSize = 0.3f;
    flames.startColor = Color(1, 0.6f, 0.15f, 1);
    flames.endColor = Color(0.8f, 0.15f, 0.05f, 0);
    flames.burstCount = 20;

    GameObject& tracer = scene.createObject("Tracer");
    tracer.transform().setPosition(Vec3(0, 62, -17));
    TrailRenderer& trail = tracer.addComponent<TrailRenderer>();
    trail.time = 10;
    trail.startWidth = 0.15f;
    trail.endWidth = 0.05f;
    // Recorded from the far end inwards: from (3.2, 64.4, 23) at -1.00 to (0, 62, -17) at -0.92.
    // The times therefore rise from point to point, and the last point is the tracer's own
    // position.
    for (int i = 8; i >= 0; --i)
        trail.record(Vec3(0.4f * i, 62 + 0.3f * i, -17 + 5 * i), -1.0f + 0.01f * (8 - i));
    trail.emitting = false;

    // The last two arguments are the number of puffs and the cloud's radius, which also sets puff
    // size: radius 18 gives a start size of 14.4 before variation.
    addCloud(scene, Vec3(-150, 120, 300), 14, 18);
    addCloud(scene, Vec3(120, 130, 420), 16, 22);
    addCloud(scene, Vec3(320, 110, 700), 14, 26);
    addCloud(scene, Vec3(-420, 140, 600), 12, 24);
}

} // namespace engine
