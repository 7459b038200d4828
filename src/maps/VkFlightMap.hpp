#pragma once

#include "engine/core/Math.hpp"

class VkAircraft;

/// What a flight scene asks of its in-flight map on the object "MapImageController": the arena's
/// game mode (copied every after-update), the mission area's corners, the player's aircraft and the
/// other aircraft the map shows. Flight scenes talk to the map only through this interface.
class VkFlightMap {
public:
    virtual ~VkFlightMap() = default;
    virtual void setGameMode(int gameMode) = 0;
    /// Upper-left and lower-right corners of the scene's terrain in world x / z.
    virtual void setSceneULLR(engine::Vec2 ul, engine::Vec2 lr) = 0;
    virtual void setPlayerVkAircraft(VkAircraft* aircraft) = 0;
    virtual void clearAircraftList() = 0;
    virtual void addAircraft(VkAircraft* aircraft) = 0;
    virtual void removeAircraft(VkAircraft* aircraft) = 0;
};
