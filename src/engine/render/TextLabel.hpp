#pragma once

#include <string>

#include "engine/render/Material.hpp"
#include "engine/render/RenderComponent.hpp"

namespace engine {

/// Text floating in the world at its object's position (name tags, gun and tower labels), drawn with
/// the renderer's built-in bitmap font, centred on the object and facing the camera.
class TextLabel : public RenderComponent {
public:
    TextLabel() : RenderComponent(RenderKind::Label) {}
    explicit TextLabel(std::string t, Color c = Color(1, 1, 1, 1), float size = 1)
        : RenderComponent(RenderKind::Label), text(std::move(t)), color(c), characterSize(size) {}

    /// ASCII text; "\n" starts a new line.
    std::string text;
    Color color{1, 1, 1, 1};
    /// Height of a capital letter in world units (scaled by the object's scale in y).
    float characterSize = 1;
    /// Fog hides the label at distance like the world behind it.
    bool fog = false;
};

} // namespace engine
