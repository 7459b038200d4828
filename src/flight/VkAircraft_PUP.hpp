#pragma once

#include "flight/VkAircraft.hpp"

/// The Sopwith Pup: an aircraft of type PUP.
class VkAircraft_PUP : public VkAircraft {
public:
    VkAircraft_PUP() {
        aircraftName = "PUP";
        aircraftTag = "PUP";
        aircraftNameLong = "Sopwith Pup";
        aircraftDescription = "British Mid War Fighter";
    }
};
