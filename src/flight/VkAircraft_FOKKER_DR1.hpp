#pragma once

#include "flight/VkAircraft.hpp"

/// The Fokker DR.1: an aircraft of type FOKDR1.
class VkAircraft_FOKKER_DR1 : public VkAircraft {
public:
    VkAircraft_FOKKER_DR1() {
        aircraftName = "FOKDR1";
        aircraftTag = "DR1";
        aircraftNameLong = "Fokker DR.1";
        aircraftDescription = "German Late War Fighter";
    }
};
