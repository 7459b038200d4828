#pragma once

#include "flight/VkAircraft.hpp"

/// The Albatross D3: an aircraft of type ALBD3.
class VkAircraft_ALBD3 : public VkAircraft {
public:
    VkAircraft_ALBD3() {
        aircraftName = "ALBD3";
        aircraftTag = "ALB";
        aircraftNameLong = "Albatross D3";
        aircraftDescription = "German Mid War Fighter";
    }
};
