#pragma once

#include "engine/core/Component.hpp"
#include "maps/VkFlightMap.hpp"
#include "maps/VkMissionAreaProvider.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "world/VkTimeOfDay.hpp"

#include <string>
#include <vector>

namespace engine {
class Scene;
}
class VkDialogController;

/// The clock of the test scene: it keeps VkSessionState::currentTimeMinutes (the time of day the
/// next scene continues from).
class VkEnvironmentStandIn : public engine::Component, public VkTimeOfDay {
public:
    void SetCurrentTimeMinutes(int t) override;
    void SetCurrentTimeHours(int t) override { SetCurrentTimeMinutes(t * 60); }
};

/// The test scene's map: the mission area of the arena map (±2232 world units) and the map's
/// per-flight state, without a picture.
class VkMapStandIn : public engine::Component, public VkFlightMap, public VkMissionAreaProvider {
public:
    float halfSize = 2232.0f;
    int gameMode = 0;
    int aircraftListClears = 0;

    void setGameMode(int mode) override { gameMode = mode; }
    void setSceneULLR(engine::Vec2, engine::Vec2) override {}
    void setPlayerVkAircraft(VkAircraft*) override {}
    void clearAircraftList() override { ++aircraftListClears; }
    void addAircraft(VkAircraft*) override {}
    void removeAircraft(VkAircraft*) override {}
    float getMissionAreaLeft() override { return -halfSize; }
    float getMissionAreaRight() override { return halfSize; }
    float getMissionAreaTop() override { return halfSize; }
    float getMissionAreaBottom() override { return -halfSize; }
};

/// The flight scene controller of "FlightTestScene": an offline flight with the player's aircraft
/// (the type of VkPlayerSettings::CurrentAircraft) and `droneCount` AI aircraft flying level ahead
/// of it as the enemies; ".HELP" shows the help text in the dialog.
class VkFlightTestSceneController : public VkFlightSceneControllerBase {
public:
    using VkFlightSceneControllerBase::OnMessage;

    int droneCount = 3;
    /// Height and speed of the player's aircraft at the start (world units, mph).
    float startHeight = 150.0f;
    float startSpeedMph = 100.0f;
    VkDialogController* dialog = nullptr;
    /// The drones created at the start, in creation order.
    std::vector<engine::Ref<engine::GameObject>> drones;

    /// Its .HELP shows the help text in the dialog as well as in the debug log.
    VkFlightTestSceneController();

    void start() override;
    void onDestroy() override;
    std::vector<VkAircraft*> getCloseEnemyAircrafts(int n) override;

private:
    engine::GameObject& spawnAircraft(const std::string& type, engine::Vec3 position, float speedMph);
};

/// Builds "FlightTestScene": flat ground, the main camera, the map and clock stand-ins, the player's
/// spawn point, the nine aircraft templates and the whole in-flight user interface.
void buildFlightTestScene(engine::Scene& scene);
void registerFlightTestScene();
