#pragma once

#include "flight/model/VkInterpolator.hpp"
#include "world/VkGunControllerBase.hpp"

#include <vector>

/// An artillery piece: fires air-burst shells in bursts of three at the local player's aircraft of
/// another team within 15000-19999 feet and 1500-4499 to 6500-7499 feet above the gun ("ARTY_FIRE"
/// for the first of each burst); with no aircraft to shoot it lobs barrage shells at the nearest
/// enemy battery closer than 900 units.
class VkARTYGunController : public VkGunControllerBase {
public:
    static constexpr float ARTY_DIST_XS[] = {200, 343, 482, 521, 556, 574, 591,
                                             625, 659, 723, 815, 949, 1094};
    static constexpr float ARTY_DIST_YS[] = {0.05f, 0.055f, 0.06f, 0.065f, 0.07f, 0.075f, 0.08f,
                                             0.09f, 0.1f,   0.12f, 0.15f,  0.2f,  0.3f};

    /// Every artillery piece of the scene; rebuilt by the towers.
    static inline std::vector<VkARTYGunController*> controllers;

    VkARTYGunController();
    ~VkARTYGunController() override;

    float artyElevation = 0.065f;
    std::int64_t lastTimeArtelleriRound = 0;
    int lastTimeArtelleriRoundDelay = 5000;
    VkInterpolator artyDistanceInterpolator{ARTY_DIST_XS, ARTY_DIST_YS};
    /// Frame counter 0...6000, cycling.
    int barrageCounter = 0;

    void start() override;
    void update() override;
    void onDestroy() override;

    /// The nearest piece of another team in `controllers` (on equal distance the later one), or null;
    /// its distance in `distance`.
    VkARTYGunController* nearestEnemyBattery(float& distance) const;

protected:
    int damageType() const override { return VkDamageItem::ARTY; }
    int burnThreshold() const override { return 54; }
    float labelNear() const override { return 250.0f; }
    float labelFar() const override { return 1000.0f; }
    int labelDamageLimit() const override { return 55; }
    bool labelShowsDamage() const override { return false; }
    void updateDamageDisplay() override;
    int pauseSpreadLow() const override { return -2000; }
    int pauseSpreadHigh() const override { return 2000; }
    std::string fireShot(const Shot& shot) override;
    std::string_view fireCommand() const override;

private:
    void barrage(std::int64_t now);
};
