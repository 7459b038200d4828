#pragma once

#include "engine/core/Math.hpp"
#include "engine/core/Template.hpp"

#include <array>
#include <string_view>

namespace engine {
class GameObject;
}

/// The visible and audible side of an aircraft type, built into the named children of the physical
/// template (vkAircraftTemplate): the three levels of detail under "graphicsScale", the outside body
/// "g_body", the cockpit "g_cockpit", the pilot "g_pilot", the propeller blade "g_prop" and its
/// spinning disc "g_disc", the elevator, rudder and aileron pivots with their surfaces, national
/// markings (roundels on the Allied types, crosses on the German ones), the name tag on
/// "textHolder", smoke, fire and wheel dust effects, the explosion template and the sounds.
/// Models are made of simple solids, the same for every instance of a type (meshes are shared).
void buildVkAircraftVisual(engine::GameObject& root, std::string_view type);

/// True for the Allied types (PUP_TRN, PUP, DH2, SE5A, CAMEL), false for the German ones.
bool vkAircraftIsAllied(std::string_view type);

/// The burst of fire and smoke (with its sound) an aircraft leaves when it blows up.
const engine::Template& vkAircraftExplosionTemplate();

/// One round instrument of the cockpit panel, in the aircraft's axes: its centre and radius.
struct VkCockpitDial {
    engine::Vec3 centre;
    float radius = 0.0f;
};
/// Where the panel's three dials sit for a pilot's eye at `eye`. Placed by their angle from the
/// eye, so that in the default 60-degree view on a 1280x720 screen they show above the FIRE button
/// and the instrument strip, inside the sticks, beside the gun breech and under the gunsight's ring.
std::array<VkCockpitDial, 3> vkCockpitDials(engine::Vec3 eye);
