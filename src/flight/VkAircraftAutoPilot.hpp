#pragma once

#include "flight/VkAutoPilot.hpp"

#include <functional>
#include <vector>

class VkAircraft;

/// The autopilot as the aircraft runs it: its flight state read into the control laws, the other
/// aircraft of its scene offered as fight candidates, and the results written back.

/// The aircraft's flight state for one autopilot frame.
VkAutoPilotInputs vkAutoPilotInputs(const VkAircraft& aircraft);

/// Where the fight logic looks for targets. The flight scenes set it to "the scene's player aircraft,
/// then every aircraft of its map controller"; unset (scenes without a controller, tests), every
/// other live aircraft of the same scene is a candidate, in creation order.
using VkFightCandidateSource = std::function<std::vector<VkAircraft*>(const VkAircraft& searching)>;
void vkSetFightCandidateSource(VkFightCandidateSource source);

/// The candidates of a target search by `aircraft`, in the source's order.
std::vector<VkFightCandidate> vkFightCandidates(const VkAircraft& aircraft);

/// setAutoPilot(ap): selects the mode and seeds its targets from the current flight.
void vkSetAutoPilot(VkAircraft& aircraft, int ap);

/// One frame of the autopilot (the caller checks that the aircraft is flown by it).
void vkRunAutoPilot(VkAircraft& aircraft);
