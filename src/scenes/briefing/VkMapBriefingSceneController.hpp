#pragma once

#include "scenes/briefing/VkBriefingSceneControllerBase.hpp"

#include <cstdint>
#include <string>

class VkAdvancedMapController;
class VkReactiveButton;

/// What the friendly and advanced briefings share: the live arena map in briefing mode fed by the
/// arena (other players, airfield owners), a refresh every REFRESH_MS, the briefing text, and the
/// status line with the log-in and the player count.
class VkMapBriefingSceneController : public VkBriefingSceneControllerBase {
public:
    static constexpr std::int64_t REFRESH_MS = 2000;

    engine::UiText* briefingText = nullptr;
    engine::UiText* scoresText = nullptr;
    engine::GameObject* mapPanel = nullptr;
    VkAdvancedMapController* mapController = nullptr;
    VkReactiveButton* mapButton = nullptr;
    std::int64_t lastPing = 0;
    std::string mapBriefingText;

    void start() override;

protected:
    std::string statusSuffix() const override;
    void afterMessages() override;
    /// The refresh requests sent every REFRESH_MS.
    virtual void refresh() = 0;
    /// Whether a new player's team is taken from AC_UPD.
    virtual bool takesTeams() const = 0;
    /// AC_UPD and AF_UPD_RES into the map; false for other commands.
    bool feedMap(const net::Incoming& in);
    /// An airfield's owner changed (AF_UPD_RES).
    virtual void airfieldOwner(const std::string& name, const std::string& team) {}
    /// Shows `panel` and marks `button`, or hides and unmarks them.
    static void showTab(engine::GameObject* panel, VkReactiveButton* button, bool on);
};
