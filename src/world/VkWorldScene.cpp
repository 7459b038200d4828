#include "world/VkWorldScene.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/Camera.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "session/VkSessionState.hpp"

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
    if (playerAircraft) return playerAircraft();
    VkFlightSceneControllerBase* flight = VkSessionState::currentScene;
    return flight ? flight->getPlayerVkAircraft() : nullptr;
}

VkEventHandler* VkWorldScene::events() {
    if (eventScene) return eventScene();
    return VkSessionState::currentScene;
}
