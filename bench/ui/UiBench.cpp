// Start-up cost of the synthesised sounds, and the per-frame cost of the user interface:
// layout, input routing and drawing (into a painter that discards) of a 200-widget screen.
#include "engine/audio/ClipSynth.hpp"
#include "engine/core/Engine.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiPainter.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/VirtualStick.hpp"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// The total starts again at zero in each iteration, so the counter shows the samples of one pass
// over all clips, however many iterations the library chooses to run.
void BM_SynthesizeAllClips(benchmark::State& state) {
    std::size_t samples = 0;
    for (auto _ : state) {
        samples = 0;
        for (auto name : clipsynth::kClipNames) samples += clipsynth::synthesize(name)->samples.size();
        benchmark::DoNotOptimize(samples);
    }
    state.counters["samples"] = double(samples);
}
BENCHMARK(BM_SynthesizeAllClips)->Unit(benchmark::kMillisecond);

// Stands in for a real painter so that the frame benchmark times the user interface and not a
// graphics backend. It counts draw requests instead; clip changes draw nothing and are left out of
// the count.
struct NullPainter : UiPainter {
    std::size_t calls = 0;
    void fillQuad(const std::array<Vec2, 4>&, Vec4) override { ++calls; }
    void image(const std::array<Vec2, 4>&, const Texture*, Vec4) override { ++calls; }
    void circle(Vec2, float, Vec4, bool, float) override { ++calls; }
    void polyline(std::span<const Vec2>, Vec4, float, bool) override { ++calls; }
    // Text counts by run, so a label split into three runs adds 3 and an empty span adds 0.
    void text(const UiBox&, std::span<const TextRun> runs, float, TextAlign) override {
        calls += runs.size();
    }
    void pushClip(const UiBox&) override {}
    void popClip() override {}
};

/// 20 panels of 10 widgets each: 4 buttons (picture, button, caption = 3 widgets on 2 objects),
/// a slider, a stick, a rich label. Counts UiWidget components.
int buildScreen(Scene& scene) {
    GameObject& canvasObject = scene.createObject("Canvas");
    canvasObject.addComponent<UiCanvas>();
    int widgets = 0;
    // Each panel adds 1 for itself, 2 × 3 for the buttons and 3 for slider, stick and label, which
    // makes 10, and 20 panels give 200. The count is kept by hand, so adding a component here
    // means changing the sums too.
    for (int p = 0; p < 20; ++p) {
        GameObject& panel = scene.createObject("Panel", &canvasObject.transform());
        panel.addComponent<UiRect>(
            UiLayout::at({0, 0}, {float(p % 5) * 250.0f, float(p / 5) * 170.0f}, {240, 160}));
        panel.addComponent<UiPanel>();
        ++widgets;
        // The two buttons start at x = 10 and x = 125; at 105 wide they leave a gap of 10 and end
        // at 230, inside the panel's 240.
        for (int b = 0; b < 2; ++b) {
            GameObject& button = scene.createObject("Button", &panel.transform());
            button.addComponent<UiRect>(UiLayout::at({0, 1}, {10.0f + float(b) * 115.0f, -10.0f}, {105, 40}));
            button.addComponent<UiImage>(Vec4(0.3f, 0.3f, 0.3f, 1.0f));
            button.addComponent<UiButton>("cmd");
            GameObject& caption = scene.createObject("Text", &button.transform());
            caption.addComponent<UiRect>(UiLayout::fill());
            caption.addComponent<UiText>("Caption");
            widgets += 3;
        }
        GameObject& slider = scene.createObject("Slider", &panel.transform());
        slider.addComponent<UiRect>(UiLayout::at({0, 0.5f}, {10, 0}, {220, 24}));
        slider.addComponent<UiSlider>(0.0f, 1.0f, 0.5f);
        GameObject& stick = scene.createObject("Stick", &panel.transform());
        stick.addComponent<UiRect>(UiLayout::at({1, 0}, {-10, 10}, {50, 50}));
        stick.addComponent<VirtualStick>(0, 1, true);
        GameObject& label = scene.createObject("Label", &panel.transform());
        label.addComponent<UiRect>(UiLayout::at({0, 0}, {10, 10}, {160, 30}));
        label.addComponent<UiText>("<color=#FFFF00>FPS</color> <b>60</b>");
        widgets += 3;
    }
    return widgets;
}

void BM_UiFrame200Widgets(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("UiBench");
    const int widgets = buildScreen(scene);
    // One tick runs before the timed loop, so the scene's first step is not part of the
    // measurement.
    engine.tick(0.02f);
    UiSystem ui;
    ui.setScreenSize({1920, 1080});
    NullPainter painter;
    for (auto _ : state) {
        ui.update(scene);
        ui.paint(scene, painter);
    }
    state.counters["widgets"] = widgets;
    // The painter is never reset, so its count covers the whole run and has to be divided by the
    // iterations to give one frame's draws.
    state.counters["draws/frame"] = double(painter.calls) / double(state.iterations());
}
BENCHMARK(BM_UiFrame200Widgets)->Unit(benchmark::kMicrosecond);

void BM_UiHitTest200Widgets(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("UiBench");
    buildScreen(scene);
    engine.tick(0.02f);
    UiSystem ui;
    float x = 0.0f;
    for (auto _ : state) {
        // The probe moves 7 units a step along one row, 7, 14 and so on up to 1274, then returns
        // to 0, so the timing averages many positions instead of repeating one.
        x = x > 1270.0f ? 0.0f : x + 7.0f;
        benchmark::DoNotOptimize(ui.widgetAt(scene, {x, 360.0f}));
    }
}
BENCHMARK(BM_UiHitTest200Widgets)->Unit(benchmark::kMicrosecond);

} // namespace
