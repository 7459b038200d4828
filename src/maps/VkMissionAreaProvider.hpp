#pragma once

/// Bounds of a flight's mission area in world units: left and right in x, top and bottom in z.
/// The in-flight and arena maps provide them; the flight scene warns when the camera leaves them.
class VkMissionAreaProvider {
public:
    virtual ~VkMissionAreaProvider() = default;
    virtual float getMissionAreaLeft() = 0;
    virtual float getMissionAreaRight() = 0;
    virtual float getMissionAreaTop() = 0;
    virtual float getMissionAreaBottom() = 0;
};
