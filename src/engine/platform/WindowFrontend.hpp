#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Frontend.hpp"
#include "engine/platform/AppLifecycle.hpp"
#include "engine/platform/SdlInput.hpp"
#include "engine/platform/Window.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Renderer.hpp"

namespace engine {

/// The windowed front end of the game: one SDL window with its GL context, the renderer as the
/// engine's render hook, and SDL input feeding engine::Input. Per frame the app calls pollEvents
/// (events go to the window's hooks first, then to the input; the hooks then begin their frame),
/// ticks the engine (which draws the scene), and calls present (the hooks draw over the scene, the
/// finished picture is kept for screenshot(), and the buffers swap).
class WindowFrontend : public Frontend {
public:
    explicit WindowFrontend(WindowOptions options = {}) : options_(std::move(options)) {}
    ~WindowFrontend() override;

    bool open() override;
    bool pollEvents() override;
    RenderHook* renderHook() override { return renderer_.get(); }
    void present() override;
    bool screenshot(const std::filesystem::path& file) override;
    bool suspended() const override { return lifecycle_.suspended(); }
    void setPauseOnFocusLoss(bool pause) override { lifecycle_.pauseOnFocusLoss = pause; }

    Window* window() const { return window_.get(); }
    Renderer* renderer() const { return renderer_.get(); }

private:
    WindowOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    SdlInput input_;
    AppLifecycle lifecycle_;
    std::vector<std::unique_ptr<WindowHook>> layers_;
    double lastFrameSeconds_ = 0;
};

/// Builds a layer of the window (such as the UI toolkit's) once the window and renderer exist; the
/// front end owns it, adds it as a hook and destroys it before the window.
using WindowLayerFactory = std::function<std::unique_ptr<WindowHook>(Window& window, Renderer& renderer)>;
/// Adds a layer that every WindowFrontend opened from now on builds (layers run in the order added).
void addWindowLayer(WindowLayerFactory factory);

/// Makes the app's windowed runs use a WindowFrontend (call once at start-up, before runGame).
void installWindowFrontend(WindowOptions options = {});

} // namespace engine
