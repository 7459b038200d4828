#pragma once

#include "scenes/briefing/VkFurballBriefingSceneController.hpp"

/// The team furball briefing: the furball's scores and the team sizes; "next_alpha" and
/// "next_bravo" choose the side and fly. A bot account joins the smaller team (BRAVO on a tie) and
/// flies once the team sizes are known.
class VkTeamFurballBriefingSceneController : public VkFurballBriefingSceneController {
public:
    bool recievedPlayerNumbers = false;
    int currentPlayersAlpha = 0;
    int currentPlayersBravo = 0;
    std::string currentPlayers = "ALPHA 0 BRAVO 0";

    void start() override;
    void OnMessage(const std::string& msg) override;

protected:
    int arenaPort() const override;
    std::string flightSceneName() const override { return "TeamFurballScene"; }
    int fuelAfterAdvert() const override { return 9; }
    std::string statusSuffix() const override { return " " + currentPlayers; }
    void beforeMessages() override;
    void onArenaMessage(const net::Incoming& in) override;
    bool onCommand(const std::string& msg) override;
    std::string keepAlive() const override;
    bool wantsTeamInfo() const override { return true; }
};
