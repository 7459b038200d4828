#pragma once

#include "engine/core/Math.hpp"

#include <cstdint>
#include <string>

/// What the online flight tells the advanced arena's map: every other player's position as it
/// arrives, and the owners of airfields and balloons. The advanced arena's game-play controller
/// gives the online flight one (`advancedMapController`); the other arenas have none.
class VkAdvancedMapFeed {
public:
    virtual ~VkAdvancedMapFeed() = default;
    /// Another player's state; the identity is only taken the first time the id is seen.
    virtual void playerUpdate(int id, const std::string& name, const std::string& team,
                              const std::string& squadTag, const std::string& squadName,
                              engine::Vec3 position, engine::Quat rotation, std::int64_t nowMs) = 0;
    /// A player left the arena.
    virtual void playerLeft(int id) = 0;
    /// AF_UPD_RES: the airfield `name` ("AF01" ...) belongs to `team`.
    virtual void airfieldTeam(const std::string& name, const std::string& team) = 0;
    /// OBB_DMG_RPT: the balloon of the airfield `name` belongs to `team`.
    virtual void balloonTeam(const std::string& airfield, const std::string& team) = 0;
};
