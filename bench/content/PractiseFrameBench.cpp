// Our CPU per frame in the practice flight as it is played: the TargetDronesScene at "normal"
// (seed 3) in a 1280x720 window, after a warm-up of 10 simulated seconds. Without a GPU run it with
// Mesa's no-op driver, which accepts every GL call and draws nothing:
//   GALLIUM_NOOP=1 xvfb-run -a -s "-screen 0 1280x720x24" bin/bench/content --benchmark_filter=Practise
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "authoring/PractiseScenes.hpp"
#include "engine/core/DataDir.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Window.hpp"
#include "engine/render/Renderer.hpp"
#include "flight/VkAircraft.hpp"

namespace {

constexpr float FRAME = 1.0f / 60.0f;

struct PractiseFixture {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::Engine> engine;
    bool ok = false;

    PractiseFixture() {
        engine::WindowOptions options;
        options.vsync = false;
        std::string error;
        window = engine::Window::open(options, error);
        if (!window) {
            std::fprintf(stderr, "practise frame bench: %s\n", error.c_str());
            return;
        }
        renderer = std::make_unique<engine::Renderer>(window->gles());
        renderer->setWindowSize(window->width(), window->height());
        engine::setLogToStdout(false);
        // Terrain textures are cached in the data directory: keep the bench's out of the user's.
        engine::DataDir::set(std::filesystem::temp_directory_path() / "velkor-practise-bench");
        engine::DataDir::ensure();
        registerPractiseScenes();
        engine::Prefs::setString("ShowControlDialog", "NO");
        engine::Prefs::setString("PractiseLevel", "normal");
        engine = std::make_unique<engine::Engine>();
        engine::Time::useVirtualClock(1'700'000'000'000);
        engine::Random::seed(3);
        engine->setRenderHook(renderer.get());
        engine->loadScene("TargetDronesScene");
        for (int i = 0; i < 600; ++i) engine->tick(FRAME);
        ok = renderer->ok();
    }
};

PractiseFixture& practise() {
    static PractiseFixture f;
    return f;
}

// Every component, the physics steps and collecting and submitting the draw calls; the driver's
// rasterising and the swap are left out of the timing.
void BM_PractiseFrameCpu(benchmark::State& state) {
    PractiseFixture& f = practise();
    if (!f.ok) {
        state.SkipWithError("no window (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        f.engine->tick(FRAME);
        state.PauseTiming();
        glFinish();
        f.window->swap();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = f.renderer->drawCalls();
    state.counters["aircraft"] =
        static_cast<double>(f.engine->currentScene()->findObjectsOfType<VkAircraft>().size());
    state.counters["noop_driver"] = std::getenv("GALLIUM_NOOP") ? 1 : 0;
}

} // namespace

BENCHMARK(BM_PractiseFrameCpu)->Unit(benchmark::kMillisecond);
