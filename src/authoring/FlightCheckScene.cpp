/*
 * Measures the flight performance of nine aircraft types in parallel and compares it with their
 * model tables. The builder lays out flat ground and, per type, a runway, a tower and a lane
 * component. Each lane is a state machine: update() calls the fly method of the current phase, and
 * that method calls begin() for the next one, which replaces the aircraft and clears the shared
 * timer and sums. The circuit also depends on messages from the aircraft, received in OnMessage().
 * When every remaining lane is done, the report component logs the totals and quits the
 * application.
 */
#include "authoring/FlightCheckScene.hpp"

#include "authoring/VkAircraftTemplate.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/HeightfieldCollider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/model/VkText.hpp"
#include "world/VkTowerControllerAF.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr float FEET_PER_UNIT = 34.8684f;
// Works out to about 6.97, so 100 mph is about 14.3 units/s.
constexpr float MPH_PER_UNIT_PER_SECOND = 0.02f * FEET_PER_UNIT * 10.0f;
// About 14.3 units; the circuit height below is about 8.6.
constexpr float CHECK_HEIGHT = 500.0f / FEET_PER_UNIT;
constexpr float CIRCUIT_HEIGHT = 300.0f / FEET_PER_UNIT;
constexpr float LANE_SPACING = 1200.0f;
constexpr const char* TYPES[] = {"PUP_TRN", "PUP",   "FOKE",  "DH2",   "ALBD3",
                                 "SE5A",    "FOKD7", "CAMEL", "FOKDR1"};

std::string f1(float v) {
    return vkFloatText(std::round(v * 10.0f) / 10.0f);
}

// Signed deviation from the table value, which must not be zero: 110 measured against 104 gives
// "+5.8%".
std::string percentOff(float measured, float table) {
    const float p = (measured - table) / table * 100.0f;
    return (p >= 0.0f ? "+" : "") + f1(p) + "%";
}

// Gives each lane its own tower class: index 0 becomes "Tower1" with the AF01 controller, and
// index 8 falls to the default branch with AF09.
void addTower(engine::Scene& scene, int index, engine::Vec3 at) {
    engine::GameObject& o = scene.createObject("Tower" + std::to_string(index + 1));
    o.transform().setPosition(at);
    switch (index + 1) {
    case 1:
        o.addComponent<VkTowerControllerAF01>().vkTeam = "ALPHA";
        break;
    case 2:
        o.addComponent<VkTowerControllerAF02>().vkTeam = "ALPHA";
        break;
    case 3:
        o.addComponent<VkTowerControllerAF03>().vkTeam = "ALPHA";
        break;
    case 4:
        o.addComponent<VkTowerControllerAF04>().vkTeam = "ALPHA";
        break;
    case 5:
        o.addComponent<VkTowerControllerAF05>().vkTeam = "ALPHA";
        break;
    case 6:
        o.addComponent<VkTowerControllerAF06>().vkTeam = "ALPHA";
        break;
    case 7:
        o.addComponent<VkTowerControllerAF07>().vkTeam = "ALPHA";
        break;
    case 8:
        o.addComponent<VkTowerControllerAF08>().vkTeam = "ALPHA";
        break;
    default:
        o.addComponent<VkTowerControllerAF09>().vkTeam = "ALPHA";
        break;
    }
}

} // namespace

// A stall speed still at its initial -1 means the stall phase timed out, so "none" is printed
// instead of a meaningless percentage.
std::string VkFlightCheckResult::line() const {
    std::string s = "FLIGHTCHECK " + type + " max " + f1(maxSpeed) + " mph (" + f1(tableMaxSpeed) + ", " +
                    percentOff(maxSpeed, tableMaxSpeed) + ") stall " +
                    (stallSpeed > 0.0f ? f1(stallSpeed) + " mph (" + f1(tableStallSpeed) + ", " +
                                             percentOff(stallSpeed, tableStallSpeed) + ")"
                                       : std::string("none")) +
                    " turn " + f1(turnSpeed) + " mph climb " +
                    std::to_string(int(std::lround(climbFeetPerMinute))) + " ft/min takeoff " +
                    (takeOff ? "OK" : "FAILED") + " circuit " + (circuit ? "OK" : "FAILED") + " landing " +
                    (landing ? "OK" : "FAILED");
    return s;
}

void buildFlightCheckScene(engine::Scene& scene) {
    // Flat ground: a heightfield a little below the runways' surface at y = 0, frictionless so that
    // the wheels' own friction rules decide the rolling.
    engine::GameObject& ground = scene.createObject("Terrain");
    ground.tag = "terrain";
    // 129 height samples per side span 128 intervals, or 12800 units. Shifting the origin by half
    // of that centres the field, which covers the outermost lanes at x = -4800 and 4800 and the
    // airborne start at z = -4000.
    constexpr int CELLS = 129;
    constexpr float CELL = 100.0f;
    ground.transform().setPosition(engine::Vec3(-CELL * (CELLS - 1) / 2, -0.05f, -CELL * (CELLS - 1) / 2));
    auto& field = ground.addComponent<engine::HeightfieldCollider>();
    field.setHeights(CELLS, CELLS, std::vector<float>(CELLS * CELLS, 0.0f), CELL, CELL);
    field.material() = engine::PhysicsMaterial{0.0f, 0.0f, 0.0f};

    engine::GameObject& reportObject = scene.createObject("FlightCheckReport");
    auto& report = reportObject.addComponent<VkFlightCheckReport>();
    for (int i = 0; i < 9; ++i) {
        const float x = (static_cast<float>(i) - 4.0f) * LANE_SPACING;
        engine::GameObject& runway = scene.createObject(std::string("Runway_") + TYPES[i]);
        runway.tag = "terrain";
        // The box is 1 thick and centred at -0.5, so its top is at y = 0, just 0.05 above the
        // terrain; along z it runs from 0 to 700.
        runway.transform().setPosition(engine::Vec3(x, -0.5f, VkFlightCheckLane::RUNWAY_LENGTH / 2));
        auto& box = runway.addComponent<engine::BoxCollider>(
            engine::Vec3(30.0f, 1.0f, VkFlightCheckLane::RUNWAY_LENGTH));
        box.material() = engine::PhysicsMaterial{0.0f, 0.0f, 0.0f};
        addTower(scene, i,
                 engine::Vec3(x + VkFlightCheckLane::TOWER_OFFSET_X, 0.0f, VkFlightCheckLane::TOWER_Z));

        engine::GameObject& laneObject = scene.createObject(std::string("Lane_") + TYPES[i]);
        auto& lane = laneObject.addComponent<VkFlightCheckLane>();
        lane.type = TYPES[i];
        lane.laneX = x;
        report.lanes.push_back(&lane);
    }
}

void registerFlightCheckScene() {
    engine::SceneManager::registerScene("FlightCheckScene", buildFlightCheckScene);
}

void VkFlightCheckLane::start() {
    result.type = type;
    // This model serves only to read the table values; the aircraft flown are instantiated later
    // from the template.
    const VkAircraftModel model(type, nullptr);
    result.tableMaxSpeed = model.maxSpeed;
    result.tableStallSpeed = model.stallSpeed;
    begin(Phase::MaxSpeed);
}

void VkFlightCheckLane::onDestroy() {
    release();
}

// Lets go of the current aircraft and does nothing if there is none, so both begin() and
// onDestroy() can call it. The listener is removed first so that the aircraft being destroyed
// holds no pointer to this lane, and the pilot goes too because it was built for that aircraft.
void VkFlightCheckLane::release() {
    if (!ac_) return;
    ac_->removeEventListener(this);
    scene().destroy(ac_->gameObject());
    ac_ = nullptr;
    pilot_.reset();
}

void VkFlightCheckLane::spawnAirborne(float height, float speedMph) {
    // Start far south of the runway, heading north.
    engine::GameObject& o =
        scene().instantiate(vkAircraftTemplate(type), engine::Vec3(laneX, height, -4000.0f));
    ac_ = o.getComponent<VkAircraft>();
    ac_->vkName = "SYSTEM.CHECK." + type;
    ac_->staticDisplay = false;
    ac_->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
    ac_->commands.push_back("engine 1");
    ac_->eventListeners.push_back(this);
    // Starting at flying speed leaves less to settle before the measurements begin.
    if (ac_->rigidBody)
        ac_->rigidBody->setVelocity(engine::Vec3(0.0f, 0.0f, speedMph / MPH_PER_UNIT_PER_SECOND));
    pilot_ = std::make_unique<VkTestPilot>(*ac_);
}

void VkFlightCheckLane::spawnOnRunway() {
    const engine::Quat tailDown = engine::eulerToQuat(engine::Vec3(-4.9f, 0.0f, 0.0f));
    // Placed on the centre line, 20 units in from the south end, with nearly the whole runway
    // ahead.
    engine::GameObject& o =
        scene().instantiate(vkAircraftTemplate(type), engine::Vec3(laneX, 0.95f, 20.0f), tailDown);
    ac_ = o.getComponent<VkAircraft>();
    ac_->vkName = "SYSTEM.CHECK." + type;
    ac_->staticDisplay = false;
    ac_->currentAirState = VkAircraft::STATE_AIR_ONGROUND;
    ac_->commands.push_back("engine 1");
    ac_->eventListeners.push_back(this);
    pilot_ = std::make_unique<VkTestPilot>(*ac_);
}

// Every phase change passes through here. The old aircraft and pilot are destroyed before the new
// ones are made, so a fly method must not touch references to them after calling this.
void VkFlightCheckLane::begin(Phase p) {
    release();
    phase_ = p;
    t_ = 0.0f;
    sum_ = 0.0;
    samples_ = 0;
    leg_ = 0;
    touchedDown_ = false;
    switch (p) {
    case Phase::MaxSpeed:
        spawnAirborne(CHECK_HEIGHT, 100.0f);
        break;
    case Phase::Stall:
        spawnAirborne(CHECK_HEIGHT, result.tableStallSpeed * 1.6f);
        break;
    case Phase::Turn:
        spawnAirborne(CHECK_HEIGHT, 100.0f);
        break;
    case Phase::Climb:
        spawnAirborne(CHECK_HEIGHT, 100.0f);
        break;
    case Phase::Circuit:
        spawnOnRunway();
        break;
    case Phase::Done:
        // No aircraft is spawned for this phase, so update() does nothing from here on and the
        // result line is logged once.
        result.done = true;
        engine::debugLog(result.line());
        break;
    }
}

// Only sets flags; flyCircuit() tests landing itself, so the aircraft is not released from inside
// its own listener call.
void VkFlightCheckLane::OnMessage(engine::GameObject&, const std::string& msgType, const std::string& msg) {
    if (msgType != "LOG" || phase_ != Phase::Circuit) return;
    if (msg == "TAKE OFF") result.takeOff = true;
    if (msg == "REPAIRED, REARMED, REFUELED") {
        result.landing = true;
        // Being serviced counts as a circuit only on the final leg. An aircraft that settles back
        // by the tower during an earlier leg gets the landing but not the circuit.
        result.circuit = leg_ >= 4;
    }
    if (msg.rfind("DITCHED", 0) == 0 || msg.rfind("LANDED", 0) == 0)
        engine::debugLog("FLIGHTCHECK " + type + " " + msg + " at z " + f1(ac_->transform().position().z));
}

void VkFlightCheckLane::update() {
    if (phase_ == Phase::Done || !ac_) return;
    const float dt = engine::Time::deltaTime();
    t_ += dt;
    switch (phase_) {
    case Phase::MaxSpeed:
        flyMaxSpeed(dt);
        break;
    case Phase::Stall:
        flyStall(dt);
        break;
    case Phase::Turn:
        flyTurn(dt);
        break;
    case Phase::Climb:
        flyClimb(dt);
        break;
    case Phase::Circuit:
        flyCircuit(dt);
        break;
    case Phase::Done:
        break;
    }
}

void VkFlightCheckLane::flyMaxSpeed(float dt) {
    ac_->throttleInput = 1.0f;
    pilot_->holdHeight(CHECK_HEIGHT, dt);
    pilot_->holdYaw(0.0f, 10.0f);
    // The speed gets 50 s to settle, then the frames of the next 10 s are averaged. Passing 60 s
    // implies passing 50 s, so at least one sample exists at the division even after a very long
    // frame.
    if (t_ > 50.0f) {
        sum_ += ac_->speed;
        ++samples_;
    }
    if (t_ > 60.0f) {
        result.maxSpeed = static_cast<float>(sum_ / samples_);
        begin(Phase::Stall);
    }
}

void VkFlightCheckLane::flyStall(float dt) {
    // A slow level deceleration: the throttle closes over 45 s while the height is held.
    ac_->throttleInput = std::max(0.0f, 0.45f - t_ * 0.01f);
    pilot_->holdHeight(CHECK_HEIGHT, dt);
    pilot_->holdYaw(0.0f, 10.0f);
    const float stallAoa = ac_->vkAircraftModel->stallAoa;
    // The first two seconds are ignored so that a disturbance just after spawning is not taken for
    // the stall. If none occurs within 90 s, stallSpeed keeps its -1 and the programme goes on.
    if (t_ > 2.0f && ac_->aoa > stallAoa) {
        result.stallSpeed = ac_->speed;
        begin(Phase::Turn);
    } else if (t_ > 90.0f) {
        begin(Phase::Turn);
    }
}

void VkFlightCheckLane::flyTurn(float dt) {
    ac_->throttleInput = 1.0f;
    pilot_->holdHeight(CHECK_HEIGHT, dt);
    // Wings level for 3 s, then a steady 45-degree bank; the speed is averaged between 40 s and 50
    // s.
    pilot_->holdRoll(t_ < 3.0f ? 0.0f : -45.0f);
    if (t_ > 40.0f) {
        sum_ += ac_->speed;
        ++samples_;
    }
    if (t_ > 50.0f) {
        result.turnSpeed = static_cast<float>(sum_ / samples_);
        begin(Phase::Climb);
    }
}

void VkFlightCheckLane::flyClimb(float dt) {
    ac_->throttleInput = 1.0f;
    // Throttle is fixed at full, so pitch controls the speed and the surplus power shows up as
    // climb.
    pilot_->holdSpeedWithPitch(result.tableStallSpeed * 1.6f, dt);
    pilot_->holdYaw(0.0f, 10.0f);
    if (t_ > 20.0f) {
        sum_ += ac_->rigidBody ? ac_->rigidBody->velocity().y : 0.0f;
        ++samples_;
    }
    if (t_ > 40.0f) {
        // Converts the mean vertical speed from units/s: 0.5 becomes 0.5 x 34.87 x 60, about 1046
        // ft/min.
        result.climbFeetPerMinute = static_cast<float>(sum_ / samples_) * FEET_PER_UNIT * 60.0f;
        begin(Phase::Circuit);
    }
}

// Flies a rectangular left-hand circuit, leg_ counting from 0 (take-off) to 4 (final). Speeds
// scale with the type's table stall speed: for 50 mph it rotates at 65, flies the circuit at 110
// and approaches at 72.5. Each leg ends on position alone, so an aircraft that never gets there
// stays on its leg until the time limit.
void VkFlightCheckLane::flyCircuit(float dt) {
    VkAircraft& a = *ac_;
    VkTestPilot& p = *pilot_;
    const engine::Vec3 pos = a.transform().position();
    const float stall = result.tableStallSpeed;
    const float approachSpeed = stall * 1.45f;
    const float touchdownZ = TOWER_Z - 60.0f;
    // Cleared every frame, so the brake is on only while the roll-out branch sets it again.
    a.wheel_brake_input = false;
    switch (leg_) {
    case 0: { // take-off roll and climb-out along the runway
        a.throttleInput = 1.0f;
        const float yaw = p.trackYaw(laneX, 0.0f, 0.0f);
        // Both conditions are needed for ground steering, so the aircraft changes to banked
        // steering as soon as either the state or the height says it has left the runway.
        if (a.currentAirState == VkAircraft::STATE_AIR_ONGROUND && a.heightAboveTerrain < 1.5f) {
            a.aileronInput = 0.0f;
            p.steerRudder(yaw);
            // Tail up once rolling, then rotate at 1.3 x the stall speed.
            if (a.speed < stall * 1.3f)
                p.holdPitch(a.speed > stall * 0.6f ? 0.0f : -5.0f);
            else
                p.holdPitch(8.0f);
            // Follows the real attitude during the roll, so the command left at lift-off is the
            // pitch of the last ground frame.
            p.pitchCommand = a.pitch;
        } else {
            a.rudderInput = 0.0f;
            p.holdYaw(yaw, 15.0f);
            // Below 1.4 x stall, regaining speed comes before height; only above it does the pilot
            // aim for circuit height.
            if (a.speed < stall * 1.4f)
                p.holdSpeedWithPitch(stall * 1.6f, dt);
            else
                p.holdHeight(CIRCUIT_HEIGHT, dt, 1.0f);
        }
        // Turns only beyond the runway's far end and above about 5.2 units, so a low aircraft does
        // not bank near the ground.
        if (pos.z > 700.0f && pos.y > CIRCUIT_HEIGHT * 0.6f) leg_ = 1;
        break;
    }
    case 1: // crosswind, to the west
        a.rudderInput = 0.0f;
        p.holdSpeedWithThrottle(stall * 2.2f);
        p.holdHeight(CIRCUIT_HEIGHT, dt, 1.0f);
        p.holdYaw(p.trackYaw(0.0f, 700.0f, -90.0f), 40.0f);
        // Turns 30 units before the downwind line at laneX - 250 to leave room for the turn; base
        // likewise ends 60 units short of the centre line.
        if (pos.x < laneX - 220.0f) leg_ = 2;
        break;
    case 2: // downwind
        p.holdSpeedWithThrottle(stall * 2.2f);
        p.holdHeight(CIRCUIT_HEIGHT, dt, 1.0f);
        p.holdYaw(p.trackYaw(laneX - 250.0f, 0.0f, 180.0f), 40.0f);
        if (pos.z < -400.0f) leg_ = 3;
        break;
    case 3: // base, to the east
        p.holdSpeedWithThrottle(approachSpeed);
        p.holdHeight(CIRCUIT_HEIGHT, dt, 1.0f);
        p.holdYaw(p.trackYaw(0.0f, -400.0f, 90.0f), 40.0f);
        if (pos.x > laneX - 60.0f) leg_ = 4;
        break;
    default: { // final, flare, touch-down and roll-out
        const float yaw = p.trackYaw(laneX, 0.0f, 0.0f);
        // Height of a 3-degree path to a point 60 units before the tower: 100 units out it is
        // about 5.2. The lower bound keeps the target from sinking below the ground once that
        // point is passed.
        const float glide = std::max(0.0f, (touchdownZ - pos.z) * std::tan(glm::radians(3.0f)));
        const float hat = a.heightAboveTerrain;
        // Latched, so a bounce does not bring the power back. Contact south of the runway's start
        // at z = 0 is not counted.
        if (!touchedDown_ && (a.portGearContact || a.starboardGearContact) && pos.z > 0.0f)
            touchedDown_ = true;
        if (touchedDown_) {
            a.throttleInput = 0.0f;
            a.aileronInput = 0.0f;
            a.elevatorInput = -1.0f; // stick back: tail down
            p.steerRudder(yaw);
            a.wheel_brake_input = true;
        } else if (hat < 2.0f) {
            a.throttleInput = 0.0f;
            p.holdYaw(yaw, 5.0f);
            p.holdVerticalSpeed(-0.25f, dt);
        } else {
            p.holdSpeedWithThrottle(approachSpeed);
            p.holdYaw(yaw, 20.0f);
            // Far out the glide path lies above circuit height, so the aircraft stays level until
            // it meets the path from below. The resting height is added because the aircraft's
            // origin sits above its wheels.
            p.holdHeight(std::min(CIRCUIT_HEIGHT, glide + VkAircraftGeometry::RESTING_HEIGHT), dt, 1.0f);
        }
        break;
    }
    }
    // Ten minutes without a completed landing also ends the phase, leaving landing false and
    // "FAILED" in the line. This has to stay the last statement, since a and p refer to objects
    // that begin() destroys.
    if (result.landing || t_ > 600.0f) begin(Phase::Done);
}

void VkFlightCheckReport::lateUpdate() {
    // Empty references must go first, because the loops below dereference every lane; the totals
    // are then out of the lanes that remain.
    std::erase_if(lanes, [](const engine::Ref<VkFlightCheckLane>& lane) { return !lane; });
    if (reported_ || lanes.empty()) return;
    for (const auto& lane : lanes)
        if (!lane->result.done) return;
    // Keeps the summary to a single line even if more frames run after the quit request.
    reported_ = true;
    int maxOk = 0, stallOk = 0, groundOk = 0;
    for (const auto& lane : lanes) {
        const VkFlightCheckResult& r = lane->result;
        // The tolerance is relative to the table: for 100 mph, 90 to 110 passes. A stall table
        // value of 60 allows 51 to 69, and a lane without a measured stall does not count.
        if (std::abs(r.maxSpeed - r.tableMaxSpeed) <= 0.1f * r.tableMaxSpeed) ++maxOk;
        if (r.stallSpeed > 0.0f && std::abs(r.stallSpeed - r.tableStallSpeed) <= 0.15f * r.tableStallSpeed)
            ++stallOk;
        if (r.takeOff && r.landing) ++groundOk;
    }
    const std::string n = std::to_string(lanes.size());
    engine::debugLog("FLIGHTCHECK DONE max speed within 10%: " + std::to_string(maxOk) + "/" + n +
                     ", stall within 15%: " + std::to_string(stallOk) + "/" + n +
                     ", take-off and landing: " + std::to_string(groundOk) + "/" + n);
    engine::Application::quit();
}
