/*
 * Switches off unwanted layer pairs in a scene.
 */
#include "authoring/VkCollisionLayers.hpp"

#include "engine/physics/Physics.hpp"

namespace VkCollisionLayers {

void use(engine::Scene& scene) {
    // This pair doubles as the done flag: the loop below turns it off.
    if (!engine::Physics::layersCollide(scene, HIT_ZONE, 0)) return;
    // Includes HIT_ZONE itself, so zones ignore each other.
    for (int layer = 0; layer < 32; ++layer)
        if (layer != BULLET) engine::Physics::ignoreLayerCollision(scene, HIT_ZONE, layer);
    engine::Physics::ignoreLayerCollision(scene, BULLET, BULLET);
}

} // namespace VkCollisionLayers
