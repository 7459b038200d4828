#pragma once
// Where an arena puts a new aircraft: round one of the four corners of the furball square (its
// size grows in a crowded arena), or round the team's own corner in the team furball; at 74 to 93
// units of height, facing the arena's centre at that height.

#include "engine/core/Math.hpp"

#include <map>
#include <string>

namespace vkspawn {

struct Spawn {
    engine::Vec3 position{0.0f};
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The corner distance d: 500, or 1000 when the arena's entry in `arenaCounts` (the session's
/// online arena map) is a count of 6 or more; an entry that is not a number leaves 500.
float cornerDistance(const std::map<std::string, std::string>& arenaCounts, const std::string& arena);
/// A furball spawn: a random corner of (+-d, +-d), within 100 on both axes.
Spawn furball(float d);
/// A team furball spawn: ALPHA round (-d, -d), every other team round (d, d).
Spawn teamFurball(float d, const std::string& team);
/// Facing (0, h, 0) from `at`.
engine::Quat facingCentre(engine::Vec3 at);

} // namespace vkspawn
