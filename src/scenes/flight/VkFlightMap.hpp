#pragma once

/// What the flight scene asks of the in-flight map on the object "MapImageController": the arena's
/// game mode (copied every after-update) and a fresh aircraft list at the flight's start.
class VkFlightMap {
public:
    virtual ~VkFlightMap() = default;
    virtual void setGameMode(int gameMode) = 0;
    virtual void clearAircraftList() = 0;
    /// The map's tap (also the M key): the next zoom level. A map without zoom ignores it.
    virtual void zoomStep() {}
};
