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
#include "engine/render/RenderStressScene.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/TerrainTile.hpp"
#include "engine/render/TextLabel.hpp"
#include "engine/render/TreeInstances.hpp"

namespace {

using namespace engine;

// Measures the stress scene at three depths: collecting the draw list alone, a whole tick without
// the driver's share, and a tick with the swap and the driver's finish. All three share one lazily
// built Fixture, and they need its window even where nothing is drawn. Collecting leaves the scene
// unticked, while the other two advance it with each iteration, so its state carries over from run
// to run. The member order matters on destruction: engine first, then the renderer it points to,
// then the window.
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
        // getenv gives null when the variable is unset, so that is what the scene builder receives
        // in a plain run.
        buildRenderStressScene(*scene, std::getenv("VELKOR_FRAME_SKIP"));
        engine->setRenderHook(renderer.get());
        engine->tick(1.0f / 60.0f);
        ok = renderer->ok();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// This can only mark the run as skipped, not leave the caller, so each benchmark tests ok again
// and returns before it touches the renderer or engine.
void skipUnlessReady(benchmark::State& state) {
    if (!fixture().ok) state.SkipWithError("no window (run under xvfb-run)");
}

void BM_CollectOnly(benchmark::State& state) {
    skipUnlessReady(state);
    if (!fixture().ok) return;
    Fixture& f = fixture();
    Camera* camera = Camera::main(*f.scene);
    // One list serves all iterations, and the counters below read what the last pass left in it.
    DrawList list;
    for (auto _ : state) {
        Renderer::collect(*f.scene, *camera, 1280, 720, list);
        // Keeps the compiler from dropping the collected result as unused.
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
        // Drains the GL work while the clock is stopped, so that it cannot stall the next timed
        // tick.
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
        // After the swap, so that the iteration ends only when the frame's GL work is complete.
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = f.renderer->drawCalls();
    // Reports the window's actual size, which can differ from the one asked for and affects the
    // rasterising cost.
    state.counters["width"] = f.window->width();
    state.counters["height"] = f.window->height();
}

} // namespace

BENCHMARK(BM_CollectOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitCpu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
