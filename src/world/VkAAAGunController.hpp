#pragma once

#include "world/VkGunControllerBase.hpp"

/// An anti-aircraft gun: engages the local player's aircraft of another team within 150-249 units
/// and a height band above the gun (200-399 to 2500-3499 feet), in bursts of ten bullets 550 ms
/// apart with a 5-11 s pause, and reports the first bullet of every burst as "AAA_FIRE".
class VkAAAGunController : public VkGunControllerBase {
public:
    VkAAAGunController();

    int timeSearchTargetDelayCurrent = 10000;

    void start() override;
    void update() override;

protected:
    int damageType() const override { return VkDamageItem::AAA; }
    int burnThreshold() const override { return 74; }
    float labelNear() const override { return 200.0f; }
    float labelFar() const override { return 450.0f; }
    int labelDamageLimit() const override { return 74; }
    bool labelShowsDamage() const override { return true; }
    void updateDamageDisplay() override;
    /// Outside the 200-399 to 2500-3499 feet band above the gun.
    bool outOfReach(const Shot& shot) override;
    int pauseSpreadLow() const override { return -2000; }
    int pauseSpreadHigh() const override { return 4000; }
    std::string fireShot(const Shot& shot) override;
    std::string_view fireCommand() const override;
};
