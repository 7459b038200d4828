#pragma once

#include "scenes/online/VkOnlineFlightSceneController.hpp"

/// The friendly arena's scene controller: the online flight (the arena connection, proxies, chat,
/// the flight's end) with the scene's own aircraft of another team — lesson 3's loitering aircraft —
/// among the padlock's and the arrow's targets beside the other players.
class VkFriendlyOnlineSceneController : public VkOnlineFlightSceneController {
public:
    /// The n nearest (by camera distance) of the other players' proxies and the scene's own aircraft
    /// of another team than the player's, leaving out the badly damaged (above 74).
    std::vector<VkAircraft*> getCloseEnemyAircrafts(int n) override;
};
