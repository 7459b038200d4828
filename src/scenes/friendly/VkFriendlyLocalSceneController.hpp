#pragma once

#include "scenes/flight/VkFlightSceneControllerBase.hpp"

/// The friendly arena's scene controller for a flight without the arena server: the shared flight
/// loop (account connection, menus, commands, log) with the arena's aircraft of the other team as
/// the padlock's and the arrow's targets. The online scene controller takes its place where the
/// arena connection exists.
class VkFriendlyLocalSceneController : public VkFlightSceneControllerBase {
public:
    /// The n nearest aircraft of the scene (by camera distance) of another team than the player's,
    /// not badly damaged (totalDamage 74 or less).
    std::vector<VkAircraft*> getCloseEnemyAircrafts(int n) override;
    /// Closes the flight's mission log with the aircraft's states for the hangar, then the base's end.
    void onDestroy() override;
};
