#pragma once

#include "engine/core/Frontend.hpp"
#include "engine/platform/WindowFrontend.hpp"
#include "engine/ui/ImGuiUiLayer.hpp"

#include <memory>

namespace engine {

/// The game's window front end with the user interface drawn over the scene: a WindowFrontend
/// whose window gets an ImGuiUiLayer as soon as it opens (and loses it before the window closes);
/// UiImage pictures are drawn from the renderer's copies of their textures. Opening it also starts
/// the game's sound (AudioSystem::startGameAudio).
class UiWindowFrontend : public Frontend {
public:
    explicit UiWindowFrontend(WindowOptions options = {}) : inner_(std::move(options)) {}
    ~UiWindowFrontend() override { layer_.reset(); }

    bool open() override;
    /// Also holds the sound while the game is suspended, and lets it play on after.
    bool pollEvents() override;
    RenderHook* renderHook() override { return inner_.renderHook(); }
    void present() override { inner_.present(); }
    bool screenshot(const std::filesystem::path& file) override { return inner_.screenshot(file); }
    bool suspended() const override { return inner_.suspended(); }
    void setPauseOnFocusLoss(bool pause) override { inner_.setPauseOnFocusLoss(pause); }

    WindowFrontend& windowFrontend() { return inner_; }
    ImGuiUiLayer* layer() const { return layer_.get(); }

private:
    WindowFrontend inner_;
    std::unique_ptr<ImGuiUiLayer> layer_;
};

/// Makes the app's windowed runs use a UiWindowFrontend (instead of installWindowFrontend).
void installUiWindowFrontend(WindowOptions options = {});

} // namespace engine
