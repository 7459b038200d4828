#pragma once

#include "engine/core/Component.hpp"
#include "scenes/online/VkArenaSpawn.hpp"

#include <string>

namespace engine {
class GameObject;
}
class VkAircraft;
class VkOnlineFlightSceneController;

/// What the furball and team furball arenas' game-play controllers share: before the scene
/// controller's first after-update they set the game mode, open the arena connection, create
/// the player's aircraft and place it by the arena's spawn rule, let a bot account fly itself,
/// start the mission log and set the environment; on their first after-update they connect the
/// in-flight map and the mission area and give the airfields their teams for the game mode.
class VkArenaGamePlayController : public engine::Component {
public:
    /// The scene object holding the online scene controller (author).
    engine::GameObject* sceneController = nullptr;
    VkOnlineFlightSceneController* vkOnlineFlightSceneController = nullptr;
    bool initiatedMapController = false;
    bool hasInitiatedTowerControllers = false;

    void start() override;
    void lateUpdate() override;

    /// The player's aircraft this controller created, or null.
    VkAircraft* playerAircraft() const { return aircraft_; }

protected:
    virtual int gameMode() const = 0;
    /// The arena's default port (FURBALL_SERVER_PORT, ...), moved by the "base-port" option.
    virtual int defaultPort() const = 0;
    /// The mission log's scene name.
    virtual std::string missionScene() const = 0;
    /// Team and squadron of the player's aircraft (and the settings that go with them).
    virtual void setIdentity(VkAircraft& ac) = 0;
    virtual bool isBotAccount(const std::string& name) const = 0;
    virtual vkspawn::Spawn spawn() const = 0;
    /// The arena's own rules before the aircraft is made: the bullets' air blast, the team.
    virtual void arenaRules() {}

private:
    void createPlayerAircraft();

    VkAircraft* aircraft_ = nullptr;
};

/// Every pilot for himself: the player flies as ALPHA and every other aircraft is an enemy.
class VkFurballGamePlayController : public VkArenaGamePlayController {
protected:
    int gameMode() const override;
    int defaultPort() const override;
    std::string missionScene() const override { return "Furball"; }
    void setIdentity(VkAircraft& ac) override;
    bool isBotAccount(const std::string& name) const override;
    vkspawn::Spawn spawn() const override;
};

/// Two teams, ALPHA and BRAVO, each starting in its own corner; no air-blast.
class VkTeamFurballGamePlayController : public VkArenaGamePlayController {
protected:
    int gameMode() const override;
    int defaultPort() const override;
    std::string missionScene() const override { return "TeamFurball"; }
    void setIdentity(VkAircraft& ac) override;
    bool isBotAccount(const std::string& name) const override;
    vkspawn::Spawn spawn() const override;
    void arenaRules() override;
};
