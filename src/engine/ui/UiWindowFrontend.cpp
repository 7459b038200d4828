#include "engine/ui/UiWindowFrontend.hpp"

#include "engine/render/Renderer.hpp"

namespace engine {

bool UiWindowFrontend::open() {
    if (!inner_.open()) return false;
    layer_ = std::make_unique<ImGuiUiLayer>(*inner_.window());
    // Pictures of UiImages are the renderer's textures.
    Renderer* renderer = inner_.renderer();
    layer_->setTextureResolver([renderer](const Texture& t) { return renderer->textureHandle(t); });
    return true;
}

void installUiWindowFrontend(WindowOptions options) {
    setFrontendFactory([options] { return std::make_unique<UiWindowFrontend>(options); });
}

} // namespace engine
