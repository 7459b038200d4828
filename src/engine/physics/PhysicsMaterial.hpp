#pragma once

namespace engine {

/// Surface properties of a collider. Where two colliders touch, each value is the average of the
/// two sides. Friction is the Coulomb coefficient: `staticFriction` while the surfaces barely slide
/// (below 0.05 units/s), `dynamicFriction` otherwise. `bounciness` is the restitution, 0 (no bounce)
/// to 1 (elastic). Changes take effect at the next physics step, also on contacts already touching.
struct PhysicsMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
};

} // namespace engine
