/*
 * Gives world code one place to ask for a scene's camera and flight services. Apart from the
 * camera, each call is passed on to the flight context of the given scene, so nothing is cached
 * here and a change there shows at once.
 */
#include "world/VkWorldScene.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/Camera.hpp"
#include "flight/VkFlightContext.hpp"

#include <glm/geometric.hpp>

engine::GameObject* VkWorldScene::camera(engine::Scene& scene) {
    engine::Camera* cam = engine::Camera::main(scene);
    return cam ? &cam->gameObject() : nullptr;
}

float VkWorldScene::cameraDistance(engine::Scene& scene, const engine::GameObject& object) {
    engine::GameObject* cam = camera(scene);
    // Without a camera everything counts as very far away, so a level-of-detail check with its
    // usual limits hides all levels.
    if (!cam) return 1.0e9f;
    return glm::distance(cam->transform().position(), object.transform().position());
}

VkAircraft* VkWorldScene::player(engine::Scene& scene) {
    return VkFlightContext::of(scene).player();
}

VkEventHandler* VkWorldScene::events(engine::Scene& scene) {
    return VkFlightContext::of(scene).eventScene;
}

void VkWorldScene::log(engine::Scene& scene, const std::string& text) {
    VkFlightContext::of(scene).writeLog(text);
}

void VkWorldScene::clearLog(engine::Scene& scene) {
    // The callback is optional: when none is set, the request is dropped.
    if (auto& clear = VkFlightContext::of(scene).clearLog) clear();
}

void VkWorldScene::cloudDistance(engine::Scene& scene, float distance) {
    // Taken by reference, so the callback is tested and called without being copied.
    if (auto& sink = VkFlightContext::of(scene).cloudDistance) sink(distance);
}
