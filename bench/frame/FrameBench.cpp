// Frame cost of a full flight-sized scene: 24 aircraft of nine types (eight parts each), 70 cloud
// groups, 17 terrain tiles and 2000 trees, in a 1280x720 window under the current display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <epoxy/gl.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"
#include "engine/platform/Window.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderPreviewScene.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/TerrainTile.hpp"
#include "engine/render/TextLabel.hpp"
#include "engine/render/TreeInstances.hpp"

namespace {

using namespace engine;

struct Fixture {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Engine> engine;
    Scene* scene = nullptr;
    bool ok = false;

    Fixture() {
        WindowOptions options;
        options.vsync = false;
        std::string error;
        window = Window::open(options, error);
        if (!window) {
            std::fprintf(stderr, "frame bench: %s\n", error.c_str());
            return;
        }
        renderer = std::make_unique<Renderer>(window->gles());
        renderer->setWindowSize(window->width(), window->height());
        engine = std::make_unique<Engine>();
        scene = &engine->loadEmptyScene("FrameBench");
        build(*scene);
        engine->setRenderHook(renderer.get());
        engine->tick(1.0f / 60.0f);
        ok = renderer->ok();
    }

    /// VELKOR_FRAME_SKIP may list parts to leave out ("terrain,trees,aircraft,clouds,labels") to see
    /// what each costs.
    static bool skip(const char* part) {
        const char* list = std::getenv("VELKOR_FRAME_SKIP");
        return list && std::strstr(list, part);
    }

    static void build(Scene& scene) {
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
            std::vector<float> h(samples * samples);
            for (int z = 0; z < samples; ++z)
                for (int x = 0; x < samples; ++x)
                    h[z * samples + x] = 15 * std::sin((corner.x + x * size / (samples - 1)) * 0.01f) *
                                         std::cos((corner.z + z * size / (samples - 1)) * 0.008f);
            t.setHeights(samples, Vec2(size, size), std::move(h));
            t.setDiffuseTexture(std::make_shared<Texture>(Image(256, 256, Color(0.3f, 0.5f, 0.2f, 1))));
        };
        const float detail = 7532.0f / 4;
        if (!skip("terrain")) addTile("France1_x0_y0", Vec3(-12000, -5, -12000), 24000, 65);
        for (int y = 1; y <= 4 && !skip("terrain"); ++y)
            for (int x = 1; x <= 4; ++x)
                addTile("France0_x" + std::to_string(x) + "_y" + std::to_string(y),
                        Vec3(-3766 + (x - 1) * detail, 0, -3766 + (y - 1) * detail), detail, 129);

        // Nine aircraft types, each with eight parts of its own mesh; 24 aircraft in all.
        std::vector<std::vector<std::shared_ptr<Mesh>>> types(9);
        auto material = Material::colored(Color(1));
        for (int t = 0; t < 9; ++t)
            for (int p = 0; p < 8; ++p) {
                Mesh m = previewBiplaneMesh(Color(0.3f + 0.05f * t, 0.4f, 0.2f, 1),
                                            Color(0.6f, 0.5f, 0.3f + 0.02f * p, 1));
                types[t].push_back(std::make_shared<Mesh>(std::move(m)));
            }
        for (int i = 0; i < 24 && !skip("aircraft"); ++i) {
            GameObject& ac = scene.createObject("Aircraft");
            ac.transform().setPosition(Vec3(-120 + (i % 6) * 40, 80 + (i / 6) * 15, -200 + (i / 6) * 30));
            ac.transform().setRotation(eulerToQuat(Vec3(0, i * 15.0f, 0)));
            for (int p = 0; p < 8; ++p) {
                GameObject& part = scene.createObject("Part", &ac.transform());
                part.transform().setLocalPosition(Vec3(0, 0, p * 0.01f));
                part.addComponent<MeshRenderer>(types[i % 9][p], material);
            }
            if (skip("labels")) continue;
            GameObject& tag = scene.createObject("textHolder", &ac.transform());
            tag.transform().setLocalPosition(Vec3(0, 3, 0));
            tag.addComponent<TextLabel>("CAM [XYZ] Pilot 200", Color(1, 0.92f, 0.02f, 1), 0.7f);
        }

        // Two layers of cloud groups (70 in all), each a handful of big puffs.
        for (int i = 0; i < 70 && !skip("clouds"); ++i) {
            GameObject& cloud = scene.createObject("CloudGroup");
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

        if (skip("trees")) return;
        GameObject& woods = scene.createObject("Trees");
        Mesh treeMesh;
        treeMesh.appendBox(Vec3(0, 4, 0), Vec3(4, 8, 4), Color(0.2f, 0.35f, 0.15f, 1));
        TreeInstances& trees = woods.addComponent<TreeInstances>(std::make_shared<Mesh>(std::move(treeMesh)),
                                                                 Material::colored(Color(1)));
        std::vector<TreeInstances::Tree> placed;
        for (int i = 0; i < 2000; ++i)
            placed.push_back({Vec3(-1500 + (i * 37) % 3000, 0, -1500 + (i * 91) % 3000)});
        trees.setTrees(std::move(placed));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void skipUnlessReady(benchmark::State& state) {
    if (!fixture().ok) state.SkipWithError("no window (run under xvfb-run)");
}

void BM_CollectOnly(benchmark::State& state) {
    skipUnlessReady(state);
    if (!fixture().ok) return;
    Fixture& f = fixture();
    Camera* camera = Camera::main(*f.scene);
    DrawList list;
    for (auto _ : state) {
        Renderer::collect(*f.scene, *camera, 1280, 720, list);
        benchmark::DoNotOptimize(list.meshes.data());
    }
    state.counters["meshes"] = static_cast<double>(list.meshes.size());
    state.counters["sprites"] = static_cast<double>(list.sprites.size());
}

// Simulation of the scene's components plus collecting and submitting the draw calls; waiting for
// the GL driver to finish rasterising and the swap are left out of the timing.
void BM_SubmitCpu(benchmark::State& state) {
    skipUnlessReady(state);
    if (!fixture().ok) return;
    Fixture& f = fixture();
    for (auto _ : state) {
        f.engine->tick(1.0f / 60.0f);
        state.PauseTiming();
        glFinish();
        f.window->swap();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = f.renderer->drawCalls();
}

void BM_FullFrame(benchmark::State& state) {
    skipUnlessReady(state);
    if (!fixture().ok) return;
    Fixture& f = fixture();
    for (auto _ : state) {
        f.engine->tick(1.0f / 60.0f);
        f.window->swap();
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = f.renderer->drawCalls();
    state.counters["width"] = f.window->width();
    state.counters["height"] = f.window->height();
}

} // namespace

BENCHMARK(BM_CollectOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitCpu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
