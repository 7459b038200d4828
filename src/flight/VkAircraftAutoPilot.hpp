#pragma once

#include "flight/model/VkAutoPilot.hpp"

#include <functional>
#include <vector>

class VkAircraft;

/// The autopilot as the aircraft runs it: its flight state read into the control laws, the other
/// aircraft of its scene offered as fight candidates, and the results written back.

/// The aircraft's flight state for one autopilot frame.
VkAutoPilotInputs vkAutoPilotInputs(const VkAircraft& aircraft);

/// The candidates of a target search by `aircraft`, in the order of its scene's
/// VkFlightContext::fightCandidates (or of the scene's aircraft when that is unset).
std::vector<VkFightCandidate> vkFightCandidates(const VkAircraft& aircraft);

/// setAutoPilot(ap): selects the mode and seeds its targets from the current flight.
void vkSetAutoPilot(VkAircraft& aircraft, int ap);

/// One frame of the autopilot (the caller checks that the aircraft is flown by it).
void vkRunAutoPilot(VkAircraft& aircraft);
