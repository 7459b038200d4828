/*
 * Scales each turn by the frame time, so the speed does not depend on the frame rate.
 */
#include "world/VkRotateObject.hpp"

#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"

void VkRotateObject::update() {
    if (enable) transform().rotate(engine::Vec3(0.0f, 25.0f * engine::Time::deltaTime(), 0.0f), false);
}
