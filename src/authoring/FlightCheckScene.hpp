#pragma once

#include "authoring/VkTestPilot.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"
#include "flight/VkEventHandler.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

class VkAircraft;
namespace engine {
class Scene;
}

/// "FlightCheckScene": flies each of the nine types through a fixed programme over flat terrain, each
/// on its own lane with a runway and a friendly tower, and prints one "FLIGHTCHECK" line per type:
/// maximum level speed at full throttle at 500 ft, the speed at which the angle of attack passes
/// stallAoa in a slow level deceleration, the sustained speed in a 45-degree level turn at full
/// throttle, the climb rate at full throttle, and whether a runway take-off, a circuit and a landing
/// to "REPAIRED, REARMED, REFUELED" succeeded. It quits the application when done.
/// The aircraft are flown by a scripted test pilot (VkTestPilot), not by their autopilot: the
/// autopilot's terrain avoidance takes over below 30 units (about 1050 ft), so it cannot hold
/// 500 ft, and it has no landing mode.
void buildFlightCheckScene(engine::Scene& scene);
void registerFlightCheckScene();

/// Results of one type.
struct VkFlightCheckResult {
    std::string type;
    float maxSpeed = -1.0f, stallSpeed = -1.0f, turnSpeed = -1.0f, climbFeetPerMinute = 0.0f;
    float tableMaxSpeed = 0.0f, tableStallSpeed = 0.0f;
    bool takeOff = false, circuit = false, landing = false;
    bool done = false;
    std::string line() const;
};

/// One lane: the type's aircraft flown through the programme, one fresh aircraft per test.
class VkFlightCheckLane : public engine::Component, public VkEventHandler {
public:
    enum class Phase { MaxSpeed, Stall, Turn, Climb, Circuit, Done };

    std::string type;
    /// Runway centre line x; the runway runs north from z = 0.
    float laneX = 0.0f;
    VkFlightCheckResult result;

    void start() override;
    void update() override;
    void onDestroy() override;
    void OnMessage(engine::GameObject& sender, const std::string& msgType, const std::string& msg) override;
    void OnDamage(const VkDamageItem&) override {}

    static constexpr float RUNWAY_LENGTH = 700.0f;
    static constexpr float TOWER_Z = 300.0f;
    static constexpr float TOWER_OFFSET_X = 40.0f;

private:
    void begin(Phase p);
    void spawnAirborne(float height, float speedMph);
    void spawnOnRunway();
    void release();
    void flyMaxSpeed(float dt);
    void flyStall(float dt);
    void flyTurn(float dt);
    void flyClimb(float dt);
    void flyCircuit(float dt);

    Phase phase_ = Phase::MaxSpeed;
    VkAircraft* ac_ = nullptr;
    std::unique_ptr<VkTestPilot> pilot_;
    float t_ = 0.0f;
    double sum_ = 0.0;
    int samples_ = 0;
    int leg_ = 0;
    bool touchedDown_ = false;
};

/// Prints the summary when every lane is done and ends the run.
class VkFlightCheckReport : public engine::Component {
public:
    /// Lanes removed from the scene are left out.
    std::vector<engine::Ref<VkFlightCheckLane>> lanes;
    void lateUpdate() override;

private:
    bool reported_ = false;
};
