#pragma once

#include "engine/render/Material.hpp"
#include "engine/render/RenderComponent.hpp"

namespace engine {

/// A directional light (the sun): it shines along its object's forward axis, lighting every surface
/// from that direction; the sky shows its disc opposite that direction. The first enabled light of a
/// scene is its sun.
class Light : public RenderComponent {
public:
    Light() : RenderComponent(RenderKind::Light) {}

    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    /// Multiplies the colour; 0 at night, 1 at noon.
    float intensity = 1;
};

} // namespace engine
