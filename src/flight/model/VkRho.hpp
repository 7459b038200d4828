#pragma once

#include "flight/model/VkInterpolator.hpp"

/// Air density by height in feet (sea level 23.77, model units).
class VkRho {
public:
    static const float rho_x[10];
    static const float rho_y[10];

    static VkRho& Instance();
    float calculate(float height) { return _interpolator.calculate(height); }

private:
    VkRho();
    VkInterpolator _interpolator;
};
