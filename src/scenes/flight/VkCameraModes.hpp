#pragma once

#include <string>

/// The flight camera's views. The camera component keeps its current view as one of these ints;
/// scenes log the view's name whenever they change it.
inline constexpr int CAMERA_MODE_CHASE = 0;
inline constexpr int CAMERA_MODE_COCKPIT = 1;
inline constexpr int CAMERA_MODE_TOWER = 2;
inline constexpr int CAMERA_MODE_PADLOCK = 3;
inline constexpr int CAMERA_MODE_ORBIT = 4;

/// "CAMERA_MODE_CHASE", "CAMERA_MODE_COCKPIT", "CAMERA_MODE_ORBIT", "CAMERA_MODE_PADLOCK",
/// "CAMERA_MODE_TOWER", or "CAMERA_MODE_UNKNOWN" for any other value.
inline std::string cameraModeName(int mode) {
    switch (mode) {
    case CAMERA_MODE_CHASE:
        return "CAMERA_MODE_CHASE";
    case CAMERA_MODE_COCKPIT:
        return "CAMERA_MODE_COCKPIT";
    case CAMERA_MODE_ORBIT:
        return "CAMERA_MODE_ORBIT";
    case CAMERA_MODE_PADLOCK:
        return "CAMERA_MODE_PADLOCK";
    case CAMERA_MODE_TOWER:
        return "CAMERA_MODE_TOWER";
    default:
        return "CAMERA_MODE_UNKNOWN";
    }
}

/// Chase -> cockpit, cockpit -> padlock, any other view -> chase.
inline int nextCombatCameraMode(int mode) {
    if (mode == CAMERA_MODE_CHASE) return CAMERA_MODE_COCKPIT;
    if (mode == CAMERA_MODE_COCKPIT) return CAMERA_MODE_PADLOCK;
    return CAMERA_MODE_CHASE;
}
