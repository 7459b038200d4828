#include "engine/ui/UiWindowFrontend.hpp"

namespace engine {

bool UiWindowFrontend::open() {
    if (!inner_.open()) return false;
    layer_ = std::make_unique<ImGuiUiLayer>(*inner_.window());
    return true;
}

void installUiWindowFrontend(WindowOptions options) {
    setFrontendFactory([options] { return std::make_unique<UiWindowFrontend>(options); });
}

} // namespace engine
