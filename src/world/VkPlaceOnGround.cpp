/*
 * Sets the object's height, once, to that of the first surface a downward ray meets, leaving x and
 * z as they are.
 */
#include "world/VkPlaceOnGround.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/Physics.hpp"

#include <limits>

void VkPlaceOnGround::lateUpdate() {
    if (isPlaced) return;
    // Set before the ray, so a miss is not retried and the object stays where it was.
    isPlaced = true;
    engine::Vec3 p = transform().position();
    for (const auto& hit :
         engine::Physics::raycastAll(scene(), p, -engine::kUp, std::numeric_limits<float>::infinity(), 1)) {
        // Without this the object's own colliders could count as ground.
        if (hit.gameObject &&
            (hit.gameObject == &gameObject() || hit.gameObject->transform().isChildOf(transform())))
            continue;
        p.y = hit.point.y;
        transform().setPosition(p);
        break;
    }
}
