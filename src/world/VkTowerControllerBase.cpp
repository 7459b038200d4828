#include "world/VkTowerControllerBase.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/TextLabel.hpp"
#include "flight/VkAircraft.hpp"
#include "session/VkPlayerSettings.hpp"
#include "world/VkAAAGunController.hpp"
#include "world/VkARTYGunController.hpp"
#include "world/VkObsBallonController.hpp"
#include "world/VkWorldScene.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

std::vector<VkTowerControllerBase*> VkTowerControllerBase::towerControllers;
std::map<int, VkTowerControllerBase*> VkTowerControllerBase::mapIdVkTowerControllerBase;

VkTowerControllerBase* VkTowerControllerBase::closeTowerController(engine::Vec3 pos) {
    for (VkTowerControllerBase* t : towerControllers) {
        const engine::Vec3 p = t->transform().position();
        t->dist = std::hypot(p.x - pos.x, p.z - pos.z);
    }
    std::stable_sort(
        towerControllers.begin(), towerControllers.end(),
        [](const VkTowerControllerBase* a, const VkTowerControllerBase* b) { return a->dist < b->dist; });
    return towerControllers.empty() ? nullptr : towerControllers.front();
}

void VkTowerControllerBase::registerTower() {
    if (std::find(towerControllers.begin(), towerControllers.end(), this) == towerControllers.end())
        towerControllers.push_back(this);
}

void VkTowerControllerBase::unregisterTower() {
    std::erase(towerControllers, this);
    for (auto it = mapIdVkTowerControllerBase.begin(); it != mapIdVkTowerControllerBase.end();)
        it = it->second == this ? mapIdVkTowerControllerBase.erase(it) : std::next(it);
}

void VkTowerControllerBase::onDestroy() {
    unregisterTower();
}

VkTowerControllerBase::~VkTowerControllerBase() {
    unregisterTower();
}

void VkTowerControllerBase::updateTowerControllers(int gameMode) {
    // Game modes as the flight scenes number them: furball 0, team furball 1, friendly 2, advanced 3.
    constexpr int GAME_MODE_FURBALL = 0;
    constexpr int GAME_MODE_FRIENDLY = 2;
    mapIdVkTowerControllerBase.clear();
    VkARTYGunController::controllers.clear();
    for (VkTowerControllerBase* t : towerControllers) {
        if (gameMode == GAME_MODE_FURBALL || gameMode == GAME_MODE_FRIENDLY) {
            t->vkTeam = VkPlayerSettings::CurrentTeam;
        } else {
            t->vkTeam =
                t->id >= 3 && t->id <= 7 ? VkPlayerSettings::TEAM_ALPHA : VkPlayerSettings::TEAM_BRAVO;
            t->initiateComponents();
        }
        mapIdVkTowerControllerBase[t->id] = t;
    }
}

void VkTowerControllerBase::updateTowerController(const std::string& name, const std::string& team) {
    for (VkTowerControllerBase* t : towerControllers) {
        if (t->vkName != name) continue;
        t->vkTeam = team;
        t->updateComponents(team);
        return;
    }
}

void VkTowerControllerBase::initiateComponents() {
    for (engine::GameObject* g : {aaa_01, aaa_02, aaa_03}) {
        if (!g) continue;
        if (auto* gun = g->getComponent<VkAAAGunController>()) {
            gun->vkName = vkName + "." + gun->vkName;
            gun->vkTeam = vkTeam;
        }
    }
    for (engine::GameObject* g : {arty_01, arty_02, arty_03}) {
        if (!g) continue;
        if (auto* gun = g->getComponent<VkARTYGunController>()) {
            gun->vkName = vkName + "." + gun->vkName;
            gun->vkTeam = vkTeam;
            VkARTYGunController::controllers.push_back(gun);
        }
    }
    if (obb_01) {
        if (auto* b = obb_01->getComponent<VkObsBallonController>()) {
            b->vkName = vkName + "." + b->vkName;
            b->vkTeam = vkTeam;
        }
    }
}

void VkTowerControllerBase::updateComponents(const std::string&) {
    for (engine::GameObject* g : {aaa_01, aaa_02, aaa_03})
        if (g)
            if (auto* gun = g->getComponent<VkAAAGunController>()) gun->vkTeam = vkTeam;
    for (engine::GameObject* g : {arty_01, arty_02, arty_03})
        if (g)
            if (auto* gun = g->getComponent<VkARTYGunController>()) gun->vkTeam = vkTeam;
    if (obb_01)
        if (auto* b = obb_01->getComponent<VkObsBallonController>()) b->vkTeam = vkTeam;
}

void VkTowerControllerBase::lateUpdate() {
    if (!text) text = gameObject().getComponentInChildren<engine::TextLabel>(true);
    if (!text) return;
    VkAircraft* player = VkWorldScene::player();
    text->color = player && player->vkTeam == vkTeam ? c_white : c_black;
    std::string label = vkName;
    if (!player) {
        label.clear();
    } else {
        const float d = glm::distance(player->transform().position(), transform().position());
        if (d < 300.0f || d > 1000.0f) label.clear();
    }
    text->text = label;
}
