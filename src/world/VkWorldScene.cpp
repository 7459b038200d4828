#include "world/VkWorldScene.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/Camera.hpp"

#include <glm/geometric.hpp>

engine::GameObject* VkWorldScene::camera(engine::Scene& scene) {
    engine::Camera* cam = engine::Camera::main(scene);
    return cam ? &cam->gameObject() : nullptr;
}

float VkWorldScene::cameraDistance(engine::Scene& scene, const engine::GameObject& object) {
    engine::GameObject* cam = camera(scene);
    if (!cam) return 1.0e9f;
    return glm::distance(cam->transform().position(), object.transform().position());
}

VkAircraft* VkWorldScene::player() {
    return playerAircraft ? playerAircraft() : nullptr;
}

VkEventHandler* VkWorldScene::events() {
    return eventScene ? eventScene() : nullptr;
}
