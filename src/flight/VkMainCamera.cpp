/*
 * Finds the main camera by tag and remembers it per scene, so frequent callers seldom cause a
 * search.
 */
#include "flight/VkMainCamera.hpp"

#include <cstdint>

#include "engine/core/GameObject.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"

namespace {

struct MainCameraLookup : engine::SceneService {
    engine::Ref<engine::GameObject> camera;
    std::int64_t nextSearchFrame = -1;
};

} // namespace

engine::GameObject* vkMainCamera(engine::Scene& scene) {
    auto& lookup = scene.service<MainCameraLookup>();
    // The tag is tested again because a remembered object may have lost it.
    if (engine::GameObject* camera = lookup.camera.get(); camera && camera->tag == "MainCamera")
        return camera;
    const std::int64_t frame = engine::Time::frameCount();
    // After a search, null is returned until VK_MAIN_CAMERA_RETRY_FRAMES frames have passed.
    if (frame < lookup.nextSearchFrame) return nullptr;
    lookup.nextSearchFrame = frame + VK_MAIN_CAMERA_RETRY_FRAMES;
    lookup.camera = scene.findWithTag("MainCamera");
    return lookup.camera.get();
}
