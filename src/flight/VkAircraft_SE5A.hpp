#pragma once

#include "flight/VkAircraft.hpp"

/// The Scout Experimental SE5A: an aircraft of type SE5A.
class VkAircraft_SE5A : public VkAircraft {
public:
    VkAircraft_SE5A() {
        aircraftName = "SE5A";
        aircraftTag = "SE5";
        aircraftNameLong = "Scout Experimental SE5A";
        aircraftDescription = "British Late War Fighter";
    }
};
