#pragma once

#include <memory>

#include "engine/render/Material.hpp"
#include "engine/render/RenderComponent.hpp"

namespace engine {

/// A picture over the whole window, drawn after the world and before the interface, blended by the
/// alpha of `color` (the darkening inside a cloud). Without a texture it is a plain colour.
class ScreenOverlay : public RenderComponent {
public:
    ScreenOverlay() : RenderComponent(RenderKind::Overlay) {}

    Color color{1, 1, 1, 0};
    std::shared_ptr<Texture> texture;
};

} // namespace engine
