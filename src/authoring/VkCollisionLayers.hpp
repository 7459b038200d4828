#pragma once

namespace engine {
class Scene;
}

/// Collision layers of the game's objects. Everything else (terrain, water, airframes, the
/// aircraft's own trigger, buildings, ground targets) stays on layer 0, which the place-on-ground
/// ray looks at.
namespace VkCollisionLayers {

/// Bullets and shells: they hit layer 0 and hit zones, never each other.
inline constexpr int BULLET = 8;
/// The aircraft's hit zones ("ac_pwing" ...): only bullets and shells look for them.
inline constexpr int HIT_ZONE = 9;

/// Sets the scene's layer pairs for the layers above (once per scene; later calls change nothing).
void use(engine::Scene& scene);

} // namespace VkCollisionLayers
