#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

#include <map>
#include <string>
#include <vector>

/// An airfield's control tower: its number, name and owning team. Towers register themselves
/// before their first frame; landings find the nearest one.
class VkTowerControllerBase : public engine::Component {
public:
    /// Every tower of the scene, in registration order (reordered by every nearest-tower query).
    static std::vector<VkTowerControllerBase*> towerControllers;
    /// Airfield number -> tower.
    static std::map<int, VkTowerControllerBase*> mapIdVkTowerControllerBase;

    /// The tower nearest to `pos` horizontally (x and z); leaves each tower's distance in `dist`.
    /// The caller makes sure the list is not empty.
    static VkTowerControllerBase* closeTowerController(engine::Vec3 pos);

    ~VkTowerControllerBase() override;
    void onDestroy() override;

    /// Airfield number 1...10.
    int id = 0;
    /// "AF01" ... "AF10".
    std::string vkName;
    /// Owning team.
    std::string vkTeam;
    /// Horizontal distance to the point of the last nearest-tower query.
    float dist = 0.0f;

protected:
    void registerTower();
    void unregisterTower();
};
