#pragma once

#include "flight/VkAircraft.hpp"

/// The Sopwith Pup Trainer: an aircraft of type PUP_TRN.
class VkAircraft_PUP_TRN : public VkAircraft {
public:
    VkAircraft_PUP_TRN() {
        aircraftName = "PUP_TRN";
        aircraftTag = "PUP";
        aircraftNameLong = "Sopwith Pup Trainer";
        aircraftDescription = "British Mid War Fighter/Trainer";
    }
};
