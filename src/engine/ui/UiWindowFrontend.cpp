#include "engine/ui/UiWindowFrontend.hpp"

#include "engine/audio/AudioSystem.hpp"
#include "engine/render/Renderer.hpp"

namespace engine {

bool UiWindowFrontend::open() {
    if (!inner_.open()) return false;
    layer_ = std::make_unique<ImGuiUiLayer>(*inner_.window());
    // Pictures of UiImages are the renderer's textures.
    Renderer* renderer = inner_.renderer();
    layer_->setTextureResolver([renderer](const Texture& t) { return renderer->textureHandle(t); });
    // A run with a window is one a player sits at: it has sound (silent where no device opens).
    AudioSystem::startGameAudio();
    return true;
}

bool UiWindowFrontend::pollEvents() {
    const bool open = inner_.pollEvents();
    if (AudioSystem* audio = AudioSystem::current()) audio->setPaused(inner_.suspended());
    return open;
}

void installUiWindowFrontend(WindowOptions options) {
    setFrontendFactory([options] { return std::make_unique<UiWindowFrontend>(options); });
}

} // namespace engine
