// Frame cost of the authored world in flight: the full terrain with its woods and villages, the
// airfields' towers, guns and balloons, 70 cloud groups and 24 aircraft of all nine types with
// their presentation running, seen by the flight camera's chase view, in a 1280x720 window.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "authoring/VkAircraftTemplate.hpp"
#include "authoring/VkTerrain.hpp"
#include "authoring/VkWorldLayout.hpp"
#include "authoring/VkWorldTemplates.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/platform/Window.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Renderer.hpp"
#include "flight/VkAircraft.hpp"
#include "scenes/flight/VkCamera.hpp"
#include "session/VkPlayerSettings.hpp"

namespace {

using engine::Vec3;

// Times ticks of one engine scene in two ways: the CPU benchmark clocks the engine's tick alone,
// while the full-frame one also clocks the swap and the wait for the driver. Both take their
// window, renderer, engine and scene from a single Fixture, built on first use, whose build() lays
// out the world, then the aircraft, then the camera that follows the first of them. The scene is
// not reset between runs, so a later run goes on from the state the earlier one left.
const char* const TYPES[] = {"PUP_TRN", "PUP", "FOKE", "DH2", "ALBD3", "SE5A", "FOKD7", "CAMEL", "FOKDR1"};

// Members are destroyed in reverse order: the engine goes before the renderer its hook points to,
// and the renderer before the window whose gles() it was built on. Keep this order when adding
// members.
struct Fixture {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::Engine> engine;
    engine::Scene* scene = nullptr;
    bool ok = false;

    // If no window opens, it returns early with ok false and the other pointers null, so callers
    // must test ok first.
    Fixture() {
        engine::WindowOptions options;
        options.vsync = false;
        std::string error;
        window = engine::Window::open(options, error);
        if (!window) {
            std::fprintf(stderr, "content frame bench: %s\n", error.c_str());
            return;
        }
        renderer = std::make_unique<engine::Renderer>(window->gles());
        renderer->setWindowSize(window->width(), window->height());
        engine = std::make_unique<engine::Engine>();
        scene = &engine->loadEmptyScene("ContentFrameBench");
        build(*scene);
        engine->setRenderHook(renderer.get());
        // One untimed tick with the hook in place keeps the first frame's one-time work out of the
        // measurements.
        engine->tick(1.0f / 60.0f);
        ok = renderer->ok();
    }

    static void build(engine::Scene& s) {
        // The settings are global, so they go back to defaults before the fog is set. The camera's
        // far plane of 2200 lies past the fog's end at 1900.
        engine::RenderSettings::current() = engine::RenderSettings();
        engine::RenderSettings::current().fogStart = 350;
        engine::RenderSettings::current().fogEnd = 1900;
        s.createObject("Directional Light").addComponent<engine::Light>();
        s.find("Directional Light")->transform().setRotation(engine::eulerToQuat(Vec3(45, 35, 0)));
        vkterrain::buildTerrain(s);
        vkBuildWorldObjects(s, vkWorldLayout());
        VkPlayerSettings::PlayerName = "Bench";
        const Vec3 centre = vkWorldLayout().airfield("AF04")->tower + Vec3(0, 120, 0);
        engine::GameObject* own = nullptr;
        // Four rows of six: i = 8 is column 2, row 1, so it gets the offset (-15, 12, 160) and
        // type 8, FOKDR1. Spread over nine types, 24 aircraft give the first six types three each
        // and the last three two each.
        for (int i = 0; i < 24; ++i) {
            // A loose gaggle ahead of the camera: near ones in full detail, far ones as distant shapes.
            const Vec3 at = centre + Vec3((i % 6 - 2.5f) * 30.0f, (i / 6) * 12.0f, 40.0f + (i / 6) * 120.0f);
            engine::GameObject& o =
                s.instantiate(vkAircraftTemplate(TYPES[i % 9]), at, engine::eulerToQuat(Vec3(0, 5, 0)));
            o.getComponent<engine::RigidBody>()->setKinematic(true);
            auto* ac = o.getComponent<VkAircraft>();
            // Aircraft 0 alone carries the name set as PlayerName above, and it is the one the
            // camera follows.
            ac->vkName = i == 0 ? "Bench" : "SYSTEM.DRONE";
            ac->vkTeam = i % 2 ? "BRAVO" : "ALPHA";
            ac->staticDisplay = false;
            ac->throttleInput = 0.8f;
            ac->commands.push_back("engine 1");
            ac->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
            if (i == 0) own = &o;
        }
        engine::GameObject& cam = s.createObject("Main Camera");
        cam.tag = "MainCamera";
        cam.transform().setPosition(own->transform().position() + Vec3(0, 1, -10));
        auto& camera = cam.addComponent<engine::Camera>();
        camera.farClipPlane = 2200;
        auto& chase = cam.addComponent<VkCamera>();
        chase.setObjectSource(own);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Simulation of every component (aircraft models, presentation, camera, particles) plus collecting
// and submitting the draw calls; the GL driver's rasterising and the swap are left out.
void BM_ContentSubmitCpu(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no window (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        f.engine->tick(1.0f / 60.0f);
        state.PauseTiming();
        // Waiting here, with the clock stopped, keeps this frame's leftover GL work from delaying
        // the next timed tick.
        glFinish();
        f.window->swap();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = f.renderer->drawCalls();
}

void BM_ContentFullFrame(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no window (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        f.engine->tick(1.0f / 60.0f);
        f.window->swap();
        glFinish();
    }
    // A rate counter divides by elapsed time: 60 iterations in 0.5 s show as 120 fps.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = f.renderer->drawCalls();
}

} // namespace

BENCHMARK(BM_ContentSubmitCpu)->Unit(benchmark::kMillisecond);
// Wall time is needed here, because time spent blocked on the GPU or the swap would not count as
// CPU time.
BENCHMARK(BM_ContentFullFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
