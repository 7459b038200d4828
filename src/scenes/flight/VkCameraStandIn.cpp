/*
 * Places the camera object afresh from the source aircraft's position in lateUpdate, by the
 * current view; without a source the camera stays where it is. Views with no case of their own,
 * chase and orbit among them, take the default branch, which ignores look-back.
 */
#include "scenes/flight/VkCameraStandIn.hpp"

#include "engine/core/GameObject.hpp"

void VkCameraStandIn::lateUpdate() {
    engine::GameObject* source = _objectSource.get();
    if (!source) return;
    engine::Transform& cam = transform();
    const engine::Transform& s = source->transform();
    const engine::Vec3 p = s.position();
    switch (_cameraMode) {
    case CAMERA_MODE_COCKPIT: {
        const engine::Vec3 seat = p + s.up() * 0.6f;
        const engine::Vec3 look = lookBack ? -s.forward() : s.forward();
        cam.setPosition(seat);
        cam.setRotation(engine::lookRotation(look, s.up()));
        break;
    }
    case CAMERA_MODE_PADLOCK: {
        const engine::Vec3 seat = p + s.up() * 0.6f;
        engine::GameObject* target = objectTarget.get();
        const engine::Vec3 dir = target ? target->transform().position() - seat : s.forward();
        cam.setPosition(seat);
        // A target at the seat itself gives no direction to normalise, so the last rotation is
        // kept.
        if (glm::length(dir) > 1e-4f) cam.setRotation(engine::lookRotation(glm::normalize(dir), s.up()));
        break;
    }
    // The tower point stays put until the source is over 150 units away, then jumps 80 ahead and 9
    // to the right, about 80.5 units off, so the aircraft flies past it.
    case CAMERA_MODE_TOWER: {
        if (glm::length(p - towerPosition) > 150.0f)
            towerPosition = p + s.forward() * 80.0f + s.right() * 9.0f;
        cam.setPosition(towerPosition);
        const engine::Vec3 dir = p - towerPosition;
        if (glm::length(dir) > 1e-4f)
            cam.setRotation(engine::lookRotation(glm::normalize(dir), engine::Vec3(0, 1, 0)));
        break;
    }
    default: {
        const engine::Vec3 c = p + s.forward() * offset.z + s.up() * offset.y;
        cam.setPosition(c);
        const engine::Vec3 dir = p - c;
        if (glm::length(dir) > 1e-4f)
            cam.setRotation(engine::lookRotation(glm::normalize(dir), engine::Vec3(0, 1, 0)));
        break;
    }
    }
}
