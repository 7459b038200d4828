#pragma once

#include "scenes/flight/VkTargetDronesSceneController.hpp"

/// The experimental offline flight ("ExScene"): the practice flow with mixed teams spread wider round
/// the authored spawn point, a cap on friendly drones, every kill by a non-drone aircraft credited,
/// no briefing dialog and no closest-enemy list.
class VkExSceneController : public VkTargetDronesSceneController {
public:
    /// Cap on friendly drones between two landings of the player.
    int maxFriendliesCount = 6;

    VkExSceneController() { experimental = true; }

    void update() override { UpdateBase(); }
    std::vector<VkAircraft*> getCloseEnemyAircrafts(int n) override {
        return VkFlightSceneControllerBase::getCloseEnemyAircrafts(n);
    }

protected:
    void placeSpawnPoint() override;
    engine::Vec3 dronePosition() override;
    std::string droneTeam(const std::string& level) override;
    int droneDrawMax() const override { return 300; }
    int droneDrawMin() const override { return 150; }
    void creditKill(const VkAircraft& drone, const VkDamageItem& killer) override;
};
