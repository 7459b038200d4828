#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/SdlInput.hpp"
#include "engine/platform/Window.hpp"
#include "engine/render/Renderer.hpp"

namespace engine {

class Engine;

/// What a windowed run does beyond showing frames.
struct WindowRunOptions {
    /// Stop after this much frame time in seconds; 0 runs until the window is closed.
    double seconds = 0;
    /// Written as PNG after the last frame (with everything drawn over the world).
    std::string screenshotPath;
    /// When above 0 every frame advances by exactly this many seconds (repeatable pictures);
    /// otherwise by the measured time since the previous frame.
    float fixedFrameSeconds = 0;
    /// Called before each frame's tick with the run's elapsed seconds (a script feeding input).
    std::function<void(double elapsed)> beforeFrame;
};

/// The windowed front end: one window, its renderer as the engine's render hook, and SDL input
/// feeding engine::Input. Each frame: events (hooks first, then input), hooks' beginFrame, the
/// engine's tick (which draws the scene), hooks' drawOverlay, a pending screenshot, buffer swap.
class WindowRunner {
public:
    /// Opens the window and the renderer. Null with a reason in `error` when there is no display or
    /// no usable GL context: the caller falls back to a headless run.
    static std::unique_ptr<WindowRunner> open(const WindowOptions& options, std::string& error);
    ~WindowRunner();

    Window& window() { return *window_; }
    Renderer& renderer() { return *renderer_; }
    SdlInput& input() { return input_; }

    /// Saves the picture of the current frame (taken after the overlays) to `path`.
    void requestScreenshot(std::string path) { screenshotPath_ = std::move(path); }
    /// Runs one frame of `dt` seconds. False once the window was asked to close.
    bool frame(Engine& engine, float dt);
    /// Runs frames until the time is up or the window closes; 0 on success, 1 when a screenshot
    /// could not be written.
    int run(Engine& engine, const WindowRunOptions& options);
    /// The reason the last screenshot failed, if it did.
    const std::string& lastError() const { return error_; }

private:
    WindowRunner() = default;

    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    SdlInput input_;
    std::string screenshotPath_;
    std::string error_;
};

} // namespace engine
