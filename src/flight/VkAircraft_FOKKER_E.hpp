#pragma once

#include "flight/VkAircraft.hpp"

/// The Fokker Eindekker III: an aircraft of type FOKE.
class VkAircraft_FOKKER_E : public VkAircraft {
public:
    VkAircraft_FOKKER_E() {
        aircraftName = "FOKE";
        aircraftTag = "FOK";
        aircraftNameLong = "Fokker Eindekker III";
        aircraftDescription = "German Early War Fighter";
    }
};
