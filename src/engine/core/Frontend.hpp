#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace engine {

class RenderHook;

/// What a windowed run needs from the platform layer: a window with a GL context, its event pump
/// (which feeds Input), a renderer for the engine, and PNG capture of the last frame. The platform
/// and render layers provide one through `setFrontendFactory`; the app uses it unless --headless.
class Frontend {
public:
    virtual ~Frontend() = default;
    /// Opens the window; false (with a debug line) when no display is available.
    virtual bool open() = 0;
    /// Reads pending window and input events into Input; false once the user closed the window.
    virtual bool pollEvents() = 0;
    /// The renderer to install on the Engine (called once after open).
    virtual RenderHook* renderHook() = 0;
    /// Shows the frame drawn by the render hook.
    virtual void present() = 0;
    /// Writes the last presented frame as a PNG; false on failure.
    virtual bool screenshot(const std::filesystem::path& file) = 0;
    /// The player is away (the window lost its focus, is minimised, the app is in the background):
    /// the run loop keeps polling events but ticks nothing until this turns false.
    virtual bool suspended() const { return false; }
    /// Whether a lost focus alone counts as away (timed runs turn it off).
    virtual void setPauseOnFocusLoss(bool pause) {}
};

using FrontendFactory = std::function<std::unique_ptr<Frontend>()>;

/// Installs the factory for windowed runs (null removes it).
void setFrontendFactory(FrontendFactory factory);
/// A new front end, or null when none is installed.
std::unique_ptr<Frontend> createFrontend();

} // namespace engine
