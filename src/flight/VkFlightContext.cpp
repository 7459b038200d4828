/*
 * Keeps the scene's lists of aircraft and airfields free of duplicates and finds the nearest
 * airfield. For aircraft, a set is changed together with the list.
 */
#include "flight/VkFlightContext.hpp"

#include <algorithm>
#include <cmath>

void VkFlightContext::addAircraft(VkAircraft& a) {
    if (listed_.insert(&a).second) aircraft.push_back(&a);
}

void VkFlightContext::removeAircraft(const VkAircraft& a) {
    if (listed_.erase(&a)) std::erase(aircraft, &a);
}

void VkFlightContext::addAirfield(VkAirfield& a) {
    if (std::find(airfields.begin(), airfields.end(), &a) == airfields.end()) airfields.push_back(&a);
}

void VkFlightContext::removeAirfield(const VkAirfield& a) {
    std::erase(airfields, &a);
    // The numbers go too, so none leads to an airfield that has left.
    for (auto it = airfieldsById.begin(); it != airfieldsById.end();)
        it = it->second == &a ? airfieldsById.erase(it) : std::next(it);
}

VkAirfield* VkFlightContext::nearestAirfield(engine::Vec3 pos) {
    for (VkAirfield* a : airfields) {
        const engine::Vec3 p = a->airfieldPosition();
        // Height is left out: offsets of 3 in x and 4 in z give 5.
        a->dist = std::hypot(p.x - pos.x, p.z - pos.z);
    }
    std::stable_sort(airfields.begin(), airfields.end(),
                     [](const VkAirfield* a, const VkAirfield* b) { return a->dist < b->dist; });
    return airfields.empty() ? nullptr : airfields.front();
}
