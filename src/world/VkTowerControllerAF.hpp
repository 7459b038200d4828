#pragma once

#include "world/VkTowerControllerBase.hpp"

/// The tower of airfield N: before its first frame it takes its number and name ("AF01" ...) and
/// registers itself. Airfield 1 alone also starts as TEAM_ALPHA's.
template <int N> class VkTowerControllerAF : public VkTowerControllerBase {
public:
    void start() override;
};

using VkTowerControllerAF01 = VkTowerControllerAF<1>;
using VkTowerControllerAF02 = VkTowerControllerAF<2>;
using VkTowerControllerAF03 = VkTowerControllerAF<3>;
using VkTowerControllerAF04 = VkTowerControllerAF<4>;
using VkTowerControllerAF05 = VkTowerControllerAF<5>;
using VkTowerControllerAF06 = VkTowerControllerAF<6>;
using VkTowerControllerAF07 = VkTowerControllerAF<7>;
using VkTowerControllerAF08 = VkTowerControllerAF<8>;
using VkTowerControllerAF09 = VkTowerControllerAF<9>;
using VkTowerControllerAF10 = VkTowerControllerAF<10>;
