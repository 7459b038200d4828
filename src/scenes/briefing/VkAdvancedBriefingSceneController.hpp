#pragma once

#include "scenes/briefing/VkMapBriefingSceneController.hpp"

/// The advanced arena's briefing: the arena map with the airfields' owners, the balloons' damage
/// and the other players; the player picks the airfield to start from (changing side at most
/// twice) and flies from it while the team still holds it.
class VkAdvancedBriefingSceneController : public VkMapBriefingSceneController {
public:
    enum class MODE { MAP = 0, ARMORY = 1 };
    static inline const std::string MAP_BRIEFING_TEXT =
        "Briefing:\nIn the Advanced Arena you take over enemy airfields by destring their AAA guns and then "
        "land.\n"
        "Shoot down enemy observation ballons to blind enemy forces.";

    VkReactiveButton* armoryButton = nullptr;
    engine::GameObject* armoryPanel = nullptr;
    MODE mode = MODE::MAP;

    void start() override;

protected:
    int arenaPort() const override;
    std::string flightSceneName() const override { return "AdvancedScene"; }
    bool takesTeams() const override { return true; }
    void beforeMessages() override;
    void refresh() override;
    void onArenaLogin() override;
    void onArenaMessage(const net::Incoming& in) override;
    void airfieldOwner(const std::string& name, const std::string& team) override;
    bool onCommand(const std::string& msg) override;

private:
    void next();
};
