#pragma once

#include "flight/VkAircraft.hpp"

/// The Airco DH.2: an aircraft of type DH2.
class VkAircraft_DH2 : public VkAircraft {
public:
    VkAircraft_DH2() {
        aircraftName = "DH2";
        aircraftTag = "DH2";
        aircraftNameLong = "Airco DH.2";
        aircraftDescription = "British Early War Fighter";
    }
};
