#pragma once

#include "flight/model/VkInterpolator.hpp"

#include <span>

/// Lift and drag coefficients of one airfoil type over the angle of attack (degrees),
/// plus the extra lift and drag of a deflected control surface ("flap", degrees).
class VkAirfoil {
public:
    static constexpr int AIRFOIL_TYPE_RAF15 = 0;
    static constexpr int AIRFOIL_TYPE_TAIL = 1;
    static constexpr int AIRFOIL_TYPE_SYMMETRIC = 2;

    static const float raf15_clxs[16], raf15_clys[16], raf15_cdxs[10], raf15_cdys[10];
    static const float tail_clxs[15], tail_clys[15], tail_cdxs[10], tail_cdys[10];
    static const float sym_clxs[29], sym_clys[29];
    /// The symmetric airfoil shares the RAF 15 drag table.
    static const std::span<const float> sym_cdxs, sym_cdys;
    static const float flap_clxs[3], flap_clys[3], flap_cdxs[3], flap_cdys[3];

    /// RAF 15, tail, or (any other type) symmetric.
    explicit VkAirfoil(int type);

    /// Basic lift is 0 outside the lift table's angle range (the stall); the flap term always applies.
    float lift(float aoa, float flap) {
        return (vkInterpolatorLift.calculate(aoa, 0.0f) + vkInterpolatorLiftFlap.calculate(flap)) * 0.8f;
    }
    /// Outside the drag table the end values hold.
    float drag(float aoa, float flap) {
        return (vkInterpolatorDrag.calculate(aoa) + vkInterpolatorDragFlap.calculate(flap)) * 0.8f;
    }

    std::span<const float> clxs, clys, cdxs, cdys;
    VkInterpolator vkInterpolatorLift;
    VkInterpolator vkInterpolatorLiftFlap;
    VkInterpolator vkInterpolatorDrag;
    VkInterpolator vkInterpolatorDragFlap;
};
