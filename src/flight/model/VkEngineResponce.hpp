#pragma once

#include "flight/model/VkInterpolator.hpp"

/// Engine power factor by the height argument it is given (1.0 at 0, 0.2 at 25000).
class VkEngineResponce {
public:
    static const float eng_x[6];
    static const float eng_y[6];

    static VkEngineResponce& Instance();
    float calculate(float height) { return _interpolator.calculate(height); }

private:
    VkEngineResponce();
    VkInterpolator _interpolator;
};
