/*
 * Passes its flag to the neighbouring camera, if there is one.
 */
#include "world/VkFogSettings.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/render/Camera.hpp"

void VkFogSettings::lateUpdate() {
    if (auto* cam = getComponent<engine::Camera>()) cam->fog = enable;
}
