#pragma once

#include "engine/platform/Window.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Texture;
class UiSystem;

/// Draws the user interface of the current scene over the 3-D picture with Dear ImGui, as a hook
/// of the game's window. Each frame it sizes UiSystem::main() to the window (its safe insets and
/// pixel density from Screen), and after the scene has drawn, paints every canvas. It consumes no
/// events: the game's input sees them all (touches reach the UI through Input). Labels use DejaVu Sans when
/// the system has it, else ImGui's built-in font.
class ImGuiUiLayer : public WindowHook {
public:
    /// Attaches to `window` (its GL context must be current) and detaches when destroyed.
    explicit ImGuiUiLayer(Window& window);
    ~ImGuiUiLayer() override;
    ImGuiUiLayer(const ImGuiUiLayer&) = delete;
    ImGuiUiLayer& operator=(const ImGuiUiLayer&) = delete;

    /// How a UiImage's texture becomes something ImGui can draw (the renderer's GL texture name);
    /// without one, pictures draw as boxes of their tint.
    using TextureResolver = std::function<std::uintptr_t(const Texture&)>;
    void setTextureResolver(TextureResolver resolver) { resolver_ = std::move(resolver); }

    bool onEvent(const SDL_Event& event) override;
    void beginFrame(Window& window) override;
    void drawOverlay(Window& window) override;

    /// The loaded faces (defined in the .cpp).
    struct Fonts;

private:
    Window& window_;
    std::unique_ptr<Fonts> fonts_;
    TextureResolver resolver_;
    bool frameStarted_ = false;
};

} // namespace engine
