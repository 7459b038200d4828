#pragma once

#include "engine/core/Math.hpp"

#include <cstdint>
#include <string>

/// What the online flight tells the advanced arena's map: every other player's position as it
/// arrives, the owners of airfields and balloons, and the damage of balloons and anti-aircraft
/// guns. The advanced arena's game-play controller gives the online flight one
/// (`advancedMapController`); the other arenas have none.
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
    /// OBB_DMG_RPT: the balloon ("AF03.OBB01") has `damage` (0 ... 100); a damaged balloon sees nothing.
    virtual void balloonDamage(const std::string& balloon, int damage) = 0;
    /// AAA_DMG_RPT: the anti-aircraft gun ("AF05.AAA02") has `damage` (0 ... 100; 100 destroys it).
    virtual void aaaDamage(const std::string& gun, int damage) = 0;
};
