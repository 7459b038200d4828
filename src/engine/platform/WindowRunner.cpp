/*
 * Runs a given engine in a window, one frame() after another. frame() handles events, ticks the
 * engine between the hooks' two steps, takes a pending screenshot and swaps; run() repeats it and
 * works out each time step. The engine's render hook points at this object's renderer, so the
 * destructor takes it back.
 */
#include "engine/platform/WindowRunner.hpp"

#include <chrono>

#include <SDL.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Screen.hpp"

namespace engine {

std::unique_ptr<WindowRunner> WindowRunner::open(const WindowOptions& options, std::string& error) {
    std::unique_ptr<WindowRunner> runner(new WindowRunner());
    runner->window_ = Window::open(options, error);
    if (!runner->window_) return nullptr;
    runner->renderer_ = std::make_unique<Renderer>(runner->window_->gles());
    if (!runner->renderer_->ok()) {
        error = "renderer unavailable: " + runner->renderer_->error();
        return nullptr;
    }
    return runner;
}

WindowRunner::~WindowRunner() {
    // Another renderer may have been installed since, so the hook is cleared only if it is still
    // ours.
    if (Engine* engine = Engine::current(); engine && engine->renderHook() == renderer_.get())
        engine->setRenderHook(nullptr);
    // GL objects go while the context still exists.
    renderer_.reset();
    window_.reset();
}

bool WindowRunner::frame(Engine& engine, float dt) {
    int w = window_->width(), h = window_->height();
    input_.setWindowSize(w, h);
    window_->pollEvents([this](const SDL_Event& e) { input_.handle(e); });
    input_.update(dt);
    w = window_->width();
    h = window_->height();
    Screen::setSize(w, h);
    renderer_->setWindowSize(w, h);
    engine.setRenderHook(renderer_.get());

    window_->beginFrame();
    engine.tick(dt);
    window_->drawOverlays();
    if (!screenshotPath_.empty()) {
        // Cleared before the capture, so one request gives one picture.
        std::string path = std::move(screenshotPath_);
        screenshotPath_.clear();
        Image shot = renderer_->captureWindow();
        if (shot.savePng(path, &error_))
            debugLog("screenshot written to " + path);
        else
            debugLog(error_);
    }
    window_->swap();
    return !window_->quitRequested();
}

int WindowRunner::run(Engine& engine, const WindowRunOptions& options) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double elapsed = 0;
    float dt = options.fixedFrameSeconds > 0 ? options.fixedFrameSeconds : 1.0f / 60.0f;
    error_.clear();
    while (true) {
        // Decided in advance, because the screenshot is taken inside the frame. With seconds = 1
        // and dt = 0.25, the frame starting at 0.75 is the last.
        bool lastFrame = options.seconds > 0 && elapsed + dt >= options.seconds;
        if (lastFrame && !options.screenshotPath.empty()) requestScreenshot(options.screenshotPath);
        if (options.beforeFrame) options.beforeFrame(elapsed);
        bool open = frame(engine, dt);
        elapsed += dt;
        if (lastFrame || !open) break;
        auto now = Clock::now();
        if (options.fixedFrameSeconds <= 0) {
            dt = std::chrono::duration<float>(now - last).count();
            // Keeps time moving forward even when the clock shows no change between frames.
            if (dt <= 0) dt = 1e-4f;
        }
        last = now;
    }
    return error_.empty() ? 0 : 1;
}

} // namespace engine
