#pragma once

#include "flight/VkAircraft.hpp"

/// The Fokker D.7: an aircraft of type FOKD7.
class VkAircraft_FOKKER_D7 : public VkAircraft {
public:
    VkAircraft_FOKKER_D7() {
        aircraftName = "FOKD7";
        aircraftTag = "FD7";
        aircraftNameLong = "Fokker D.7";
        aircraftDescription = "German Late War Fighter";
    }
};
