#pragma once

#include "flight/VkAircraft.hpp"

/// The Sopwith Camel: an aircraft of type CAMEL.
class VkAircraft_CAMEL : public VkAircraft {
public:
    VkAircraft_CAMEL() {
        aircraftName = "CAMEL";
        aircraftTag = "CAM";
        aircraftNameLong = "Sopwith Camel";
        aircraftDescription = "British Late War Fighter";
    }
};
