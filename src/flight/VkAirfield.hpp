#pragma once

#include "engine/core/Math.hpp"

#include <string>

/// An airfield as a flight sees it: its number, name and owning team, and where it lies. The
/// world's control towers are a scene's airfields; they list themselves in the scene's
/// VkFlightContext, where landings look for the nearest one.
class VkAirfield {
public:
    virtual ~VkAirfield() = default;
    /// Where the airfield lies, in world units (its tower's position).
    virtual engine::Vec3 airfieldPosition() const = 0;

    /// Airfield number 1...10.
    int id = 0;
    /// "AF01" ... "AF10".
    std::string vkName;
    /// Owning team.
    std::string vkTeam;
    /// Horizontal distance to the point of the last nearest-airfield query.
    float dist = 0.0f;
};
