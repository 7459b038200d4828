#include "world/VkTowerControllerBase.hpp"

#include "engine/core/Transform.hpp"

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
