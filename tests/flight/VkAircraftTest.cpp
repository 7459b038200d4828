/*
 * Spawns aircraft from templates into an engine scene with flat ground and checks how they land,
 * get repaired, steer, shoot, smoke, die and take upgrades. Tests step whole frames; the stick,
 * steering and mixing tests then write speed and inputs by hand and call fixedUpdate() directly.
 * The aircraft's model is touched after the first frames have run, not straight after spawning.
 * Messages reach the tests through a listener on the aircraft. Player and session settings are
 * static and shared, so a test sets them before the frames that use them.
 */
#include "flight/VkAircraft.hpp"
#include "authoring/VkAircraftTemplate.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "flight/VkAircraft_PUP_TRN.hpp"
#include "flight/VkFlightContext.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkTowerControllerAF.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Vec3;

constexpr float DT = 0.02f;

struct Recorder : VkEventHandler {
    std::vector<std::pair<std::string, std::string>> events;
    void OnMessage(engine::GameObject&, const std::string& type, const std::string& msg) override {
        events.emplace_back(type, msg);
    }
    void OnDamage(const VkDamageItem&) override {}
    int count(const std::string& type, const std::string& msg) const {
        int n = 0;
        for (const auto& e : events) n += e.first == type && e.second == msg;
        return n;
    }
};

/// An engine with an empty scene, flat ground tagged "terrain" at y = 0, and helpers to place
/// aircraft and towers.
class AircraftScene : public ::testing::Test {
protected:
    // Puts back the static player settings, since tests change the name and the autopilot mix and
    // these outlast the engine. The recorder is left alone, so a test that calls this in a loop
    // must clear it itself.
    void SetUp() override {
        VkPlayerSettings::PlayerName = "Tester";
        VkPlayerSettings::CurrentTeam = VkPlayerSettings::TEAM_ALPHA;
        VkPlayerSettings::autoPilotMix = 0.5f;
        // These pointers belong to the scene about to be replaced, and frames() would follow them.
        towerTeams.clear();
        scene = &engine.loadEmptyScene("AircraftTest");
        engine::GameObject& ground = scene->createObject("Ground");
        ground.tag = "terrain";
        ground.transform().setPosition(Vec3(0.0f, -5.0f, 0.0f));
        ground.addComponent<engine::BoxCollider>(Vec3(20000.0f, 10.0f, 20000.0f)).material() =
            engine::PhysicsMaterial{0.0f, 0.0f, 0.0f};
    }

    VkAircraft& spawn(const char* type, Vec3 at, int airState, const char* name = "SYSTEM.TEST") {
        engine::GameObject& o = scene->instantiate(vkAircraftTemplate(type), at);
        VkAircraft& ac = *o.getComponent<VkAircraft>();
        ac.vkName = name;
        ac.staticDisplay = false;
        ac.currentAirState = airState;
        ac.eventListeners.push_back(&recorder);
        return ac;
    }
    // Notes the wanted team without setting it. frames() writes it after each tick, so the team
    // holds once one frame has run.
    void tower(Vec3 at, const char* team) {
        engine::GameObject& o = scene->createObject("Tower");
        o.transform().setPosition(at);
        o.addComponent<VkTowerControllerAF01>();
        towerTeams.emplace_back(&o, team);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.tick(DT);
            // Towers take their team after their own start (AF01 starts as ALPHA's).
            for (auto& [o, team] : towerTeams) o->getComponent<VkTowerControllerBase>()->vkTeam = team;
        }
    }

    engine::Engine engine;
    engine::Scene* scene = nullptr;
    Recorder recorder;
    std::vector<std::pair<engine::GameObject*, std::string>> towerTeams;
};

struct LandingCase {
    const char* what;
    float towerDistance; // < 0: no tower
    const char* towerTeam;
    std::vector<std::pair<std::string, std::string>> expected;
    bool repaired;
    int kills = 0; // the flight context's count; unset when 0
};

// Forces a touchdown without flying: the aircraft stands on the ground, is told it is AIRBORNE and
// gets 200 frames (4 s) to turn ONGROUND. A friendly tower at 60 units repairs it, the same tower
// at 300 does not, and an enemy one at 60 leads to reports but no repair.
TEST_F(AircraftScene, LandingRepairsNearAFriendlyTowerOnly) {
    const LandingCase cases[] = {
        {"friendly tower 60 units away",
         60,
         "ALPHA",
         {{"LOG", "LANDED AF01 0 Kills"}, {"LOG", "REPAIRED, REARMED, REFUELED"}},
         true},
        {"enemy tower 60 units away",
         60,
         "BRAVO",
         {{"LOG", "LANDED ENEMY AF01 0 Kills"}, {"PL_LANDED", "Tester;;ALPHA;;AF01;;BRAVO"}},
         false},
        {"friendly tower 300 units away", 300, "ALPHA", {{"LOG", "DITCHED 0 Kills"}}, false},
        {"no tower", -1, "", {}, false},
        {"the flight's kill count in the report",
         60,
         "ALPHA",
         {{"LOG", "LANDED AF01 3 Kills"}, {"LOG", "REPAIRED, REARMED, REFUELED"}},
         true,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.towerDistance >= 0) tower(Vec3(c.towerDistance, 0.0f, 0.0f), c.towerTeam);
        // The lambda keeps a reference to c, which lives in the cases array until the test ends.
        // With 0 the hook stays unset and the report still reads "0 Kills".
        if (c.kills) VkFlightContext::of(*scene).missionAirKills = [&c] { return c.kills; };
        // Resting on the ground after an air start: the aircraft comes to a stop and turns ONGROUND.
        VkAircraft& ac = spawn("CAMEL", Vec3(0.0f, VkAircraftGeometry::RESTING_HEIGHT + 0.05f, 0.0f),
                               VkAircraft::STATE_AIR_UNDEFINED);
        frames(2);
        // Fuel, ammunition and damage are moved off their full values first, so an untouched
        // aircraft cannot pass for a repaired one.
        ac.vkAircraftModel->currentFuel = 3.0f;
        ac.vkAircraftModel->currentAmmo = 7;
        ac.vkAircraftModel->damageMap[VkAircraft::ACPART_TAIL] = 10;
        ac.totalDamage = 10;
        ac.currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
        frames(200);
        EXPECT_EQ(ac.currentAirState, VkAircraft::STATE_AIR_ONGROUND);
        EXPECT_EQ(recorder.events, c.expected);
        // Half a unit of slack, as the repaired aircraft's engine is running again by the time
        // this is read.
        EXPECT_EQ(ac.vkAircraftModel->currentFuel > ac.vkAircraftModel->maxFuel - 0.5f, c.repaired);
        EXPECT_EQ(ac.getAmmo() == ac.vkAircraftModel->maxAmmo, c.repaired);
        EXPECT_EQ(ac.vkAircraftModel->engineStarted, c.repaired);
        EXPECT_EQ(ac.totalDamage == 0, c.repaired);
        EXPECT_EQ(ac.currentLandedState == VkAircraft::STATE_LANDED_YES, c.repaired);
        // SetUp does not empty the recorder, and the next case compares the whole list, so
        // leftovers would fail it.
        recorder.events.clear();
        TearDown();
    }
}

// Waits out the spawn protection on the ground, then sets AIRBORNE so that the next frames count
// as a touchdown. The player name is changed after SetUp, which would overwrite it.
TEST_F(AircraftScene, BotAccountTouchingDownIsDestroyed) {
    VkPlayerSettings::PlayerName = "Corvane";
    VkAircraft& ac = spawn("PUP", Vec3(0.0f, VkAircraftGeometry::RESTING_HEIGHT + 0.05f, 0.0f),
                           VkAircraft::STATE_AIR_UNDEFINED);
    frames(11 * 50); // past the 10 s of spawn protection
    ac.currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
    frames(5);
    EXPECT_GE(ac.getDamage(), 100);
    EXPECT_TRUE(ac.isExploded());
    EXPECT_EQ(ac.currentDmgState, VkAircraft::STATE_DMG_KILLED);
    EXPECT_GE(recorder.count("AC", "KILLED"), 2) << "published every frame while killed";
}

struct StickCase {
    float speed, rollRate;
    float expectedAileron, expectedElevator;
};

// The limiter rows fit a factor of (245 - |roll rate|) / 200, held between 0 and 1: 145 deg/s
// gives 0.5 and 95 gives 0.75. It multiplies the speed factor, so 120 mph at 95 deg/s leaves 0.7 *
// 0.75 = 0.525 of the aileron, while the elevator keeps its 0.7.
TEST_F(AircraftScene, StickSoftensWithSpeedAndTheRollLimiterCutsTheAileron) {
    const StickCase cases[] = {
        {60, 0, 1, 1},   {70, 0, 1, 1},    {120, 0, 0.7f, 0.7f}, {200, 0, 0.01f, 0.01f},
        {60, 245, 0, 1}, {60, -300, 0, 1}, {60, 145, 0.5f, 1},   {120, 95, 0.7f * 0.75f, 0.7f}};
    VkAircraft& ac = spawn("SE5A", Vec3(0.0f, 200.0f, 0.0f), VkAircraft::STATE_AIR_AIRBORNE);
    frames(2);
    ac.rigidBody->setUseGravity(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " mph " << c.rollRate << " deg/s");
        // Written again for each row, directly before fixedUpdate(), so that it works with the
        // row's speed and roll rate and not with those of the body.
        ac.aileronInput = 1.0f;
        ac.elevatorInput = 1.0f;
        ac.speed = c.speed;
        ac.rvelocity = c.rollRate;
        ac.fixedUpdate();
        EXPECT_NEAR(ac.finalAileronInput, c.expectedAileron, 1e-4f);
        EXPECT_NEAR(ac.finalElevatorInput, c.expectedElevator, 1e-4f);
    }
}

TEST_F(AircraftScene, NearTheGroundTheAileronSteers) {
    VkAircraft& ac = spawn("PUP", Vec3(0.0f, VkAircraftGeometry::RESTING_HEIGHT + 0.05f, 0.0f),
                           VkAircraft::STATE_AIR_ONGROUND);
    frames(10);
    ASSERT_LT(ac.heightAboveTerrain, 1.5f);
    ac.aileronInput = 0.5f;
    ac.rudderInput = 0.25f;
    ac.speed = 30.0f;
    ac.rvelocity = 0.0f;
    ac.fixedUpdate();
    // The aileron is added to the rudder, 0.25 + 0.5 = 0.75, and 0.3 of it is left for rolling,
    // 0.5 * 0.3 = 0.15.
    EXPECT_NEAR(ac.finalRudderInput, 0.75f, 1e-5f);
    EXPECT_NEAR(ac.finalAileronInput, 0.15f, 1e-5f);
}

struct MixCase {
    const char* name;
    float mix;
    float expected;
};

// The expected value is (1 - share) * stick + share * autopilot. Under the player's name the share
// is autoPilotMix: 0.8 * 0.4 - 0.2 * 0.6 = 0.2. Under the other name it is one half whatever the
// setting: 0.2 - 0.3 = -0.1. The throttle is not mixed; the autopilot's value replaces it.
TEST_F(AircraftScene, AutopilotInputsMixByThePlayersShareOrHalfAndHalf) {
    const MixCase cases[] = {{"Tester", 0.2f, 0.8f * 0.4f + 0.2f * -0.6f},
                             {"Tester", 1.0f, -0.6f},
                             {"SYSTEM.DRONE", 0.2f, 0.5f * 0.4f + 0.5f * -0.6f}};
    VkAircraft& ac = spawn("PUP", Vec3(0.0f, 200.0f, 0.0f), VkAircraft::STATE_AIR_AIRBORNE);
    frames(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ac.vkName = c.name;
        VkPlayerSettings::autoPilotMix = c.mix;
        ac.setInputType(VkAircraft::INPUT_TYPE_AUTO);
        ac.elevatorInput = 0.4f;
        ac.elevatorInputAuto = -0.6f;
        ac.throttleInputAuto = 0.3f;
        ac.triggerInputAuto = 0;
        // Slow enough that the stick is not softened by speed, which would scale the mixed value.
        ac.speed = 50.0f;
        ac.fixedUpdate();
        EXPECT_NEAR(ac.finalElevatorInput, c.expected, 1e-5f);
        EXPECT_FLOAT_EQ(ac.throttleInput, 0.3f);
    }
}

TEST_F(AircraftScene, CommandsRunAtTheNextFrameInOrder) {
    VkAircraft& ac = spawn("CAMEL", Vec3(0.0f, 200.0f, 0.0f), VkAircraft::STATE_AIR_AIRBORNE);
    frames(1);
    const float thrust = ac.vkAircraftModel->maxThrustHp;
    // All six run within one frame. The last engine command leaves it running, and repeated boosts
    // multiply: 1.15 for boost1 and 1.25 for boost2 give 1.15 * 1.25 * 1.15, about 1.653 times the
    // thrust.
    ac.commands = {"engine 1",         "autopilot_boost1", "autopilot_boost2",
                   "autopilot_boost1", "engine 0",         "engine 1"};
    frames(1);
    EXPECT_TRUE(ac.commands.empty());
    EXPECT_TRUE(ac.vkAircraftModel->engineStarted);
    EXPECT_NEAR(ac.vkAircraftModel->maxThrustHp, thrust * 1.15f * 1.25f * 1.15f, 0.01f);
}

TEST_F(AircraftScene, GunsFireFromActiveGunPointsWhileAmmunitionLasts) {
    struct GunCase {
        const char* type;
        int guns;
    };
    for (const GunCase c : {GunCase{"CAMEL", 2}, GunCase{"PUP", 1}}) {
        SCOPED_TRACE(c.type);
        VkAircraft& ac = spawn(c.type, Vec3(0.0f, 300.0f, 0.0f), VkAircraft::STATE_AIR_AIRBORNE);
        frames(2);
        // Without a bullet template nothing is fired; give it a bare one.
        ac.bullitPrefab = engine::Template{"TestBullet", [](engine::GameObject& b) {
                                               b.addComponent<engine::RigidBody>().setUseGravity(false);
                                           }};
        ac.rigidBody->setUseGravity(false);
        const int before = ac.getAmmo();
        ac.triggerInput = 1;
        frames(50); // one second
        const int fired = before - ac.getAmmo();
        const int delay = ac.vkAircraftModel->fireRateDelay;
        // One round per gun about every fireRateDelay + 17 ms (the 20 ms step rounds it up).
        const float perGun = 1000.0f / static_cast<float>(((delay + 17) / 20 + 1) * 20);
        EXPECT_NEAR(fired, c.guns * perGun, c.guns * 1.5f);
        EXPECT_EQ(ac.gunsFire, 1);
        ac.vkAircraftModel->currentAmmo = 0;
        frames(5);
        EXPECT_EQ(ac.gunsFire, 0);
        EXPECT_EQ(ac.getAmmo(), 0);
        ac.triggerInput = 0;
    }
}

TEST_F(AircraftScene, NonFiniteInputsNeverReachTheBodyAndAreLoggedOnce) {
    engine::LogCapture log;
    VkAircraft& ac = spawn("DH2", Vec3(0.0f, 100.0f, 0.0f), VkAircraft::STATE_AIR_AIRBORNE);
    frames(2);
    ac.rigidBody->setVelocity(Vec3(0.0f, 0.0f, 14.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The bad values are written before each of the 20 frames, yet one log line is expected in
    // total, not one per frame or per control.
    for (int i = 0; i < 20; ++i) {
        ac.aileronInput = nan;
        ac.elevatorInput = std::numeric_limits<float>::infinity();
        ac.rudderInput = nan;
        ac.throttleInput = nan;
        frames(1);
    }
    const Vec3 v = ac.rigidBody->velocity();
    const Vec3 w = ac.rigidBody->angularVelocity();
    // One NaN or infinity among the six makes the sum non-finite, so a single check covers them.
    EXPECT_TRUE(std::isfinite(v.x + v.y + v.z + w.x + w.y + w.z));
    EXPECT_TRUE(std::isfinite(ac.transform().position().y));
    EXPECT_EQ(log.count("non-finite control input"), 1);
}

// SPAD is expected to end up with the PUP_TRN model, while CAMEL keeps its own. Brake, trigger and
// engine command are set so that the code for wheels, guns and effects has to run without those
// children.
TEST_F(AircraftScene, MissingOptionalChildrenAndUnknownTypesAreTolerated) {
    struct Row {
        const char* name;
        const char* modelType;
    };
    for (const Row r : {Row{"SPAD", "PUP_TRN"}, Row{"CAMEL", "CAMEL"}}) {
        SCOPED_TRACE(r.name);
        // A bare aircraft: no wheels, dust, pivots, guns, effects or sounds.
        engine::GameObject& bare = scene->createObject("Bare");
        bare.transform().setPosition(Vec3(0.0f, 50.0f, 0.0f));
        bare.addComponent<engine::RigidBody>().setMass(400.0f);
        bare.addComponent<engine::SphereCollider>(0.5f);
        auto& ac = bare.addComponent<VkAircraft>();
        ac.aircraftName = r.name;
        ac.staticDisplay = false;
        ac.currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
        ac.wheel_brake_input = true;
        ac.triggerInput = 1;
        ac.commands.push_back("engine 1");
        frames(300);
        EXPECT_EQ(ac.vkAircraftModel->typeName, r.modelType);
        EXPECT_EQ(ac.portGear, nullptr);
        EXPECT_EQ(ac.currentAirState, VkAircraft::STATE_AIR_ONGROUND);
        scene->destroy(bare);
        frames(1);
    }

    VkAircraft& unknown = spawn("NOT_A_TYPE", Vec3(100.0f, 50.0f, 0.0f), VkAircraft::STATE_AIR_AIRBORNE);
    frames(1);
    EXPECT_EQ(unknown.aircraftName, "PUP_TRN");
    EXPECT_EQ(unknown.aircraftNameLong, "Sopwith Pup Trainer");
}

// Spawned under the player's name, since the brake messages are for the own aircraft. The brake
// input stays on throughout: raising the throttle from 0.04 to 0.06 is what releases the brake.
TEST_F(AircraftScene, BrakeAddsFrictionAndReportsOnTheOwnAircraft) {
    VkAircraft& ac = spawn("PUP", Vec3(0.0f, VkAircraftGeometry::RESTING_HEIGHT + 0.05f, 0.0f),
                           VkAircraft::STATE_AIR_ONGROUND, "Tester");
    frames(20);
    ASSERT_LT(ac.heightAboveTerrain, 1.0f);
    ac.wheel_brake_input = true;
    ac.throttleInput = 0.04f;
    frames(3);
    EXPECT_EQ(recorder.count("LOG", "WHEEL BRAKE ON"), 1);
    EXPECT_TRUE(ac.wheelBreakOn);
    const float braked = ac.portGearCollider->material().dynamicFriction;
    EXPECT_GE(braked, 0.15f);
    EXPECT_LE(braked, 0.3f);
    ac.throttleInput = 0.06f;
    frames(3);
    EXPECT_EQ(recorder.count("LOG", "WHEEL BRAKE OFF"), 1);
    EXPECT_FALSE(ac.wheelBreakOn);
    EXPECT_LE(ac.portGearCollider->material().dynamicFriction, 0.15f);
}

TEST_F(AircraftScene, KillPublishesEveryFrameAndExplodesOnce) {
    VkAircraft& ac = spawn("FOKE", Vec3(0.0f, 300.0f, 0.0f), VkAircraft::STATE_AIR_AIRBORNE);
    int explosions = 0;
    ac.explosion = engine::Template{"Boom", [&explosions](engine::GameObject&) { ++explosions; }};
    frames(2);
    // Written straight to the total, so the spawn protection that other tests wait out does not
    // matter here. The four frames that follow must give four KILLED messages but one explosion.
    ac.totalDamage = 100;
    frames(4);
    EXPECT_EQ(ac.currentDmgState, VkAircraft::STATE_DMG_KILLED);
    EXPECT_EQ(recorder.count("AC", "KILLED"), 4);
    EXPECT_EQ(explosions, 1);
}

// After 501 frames the damage must still be 0 and after 502 it must be 1; another 502 add one
// more, so the count starts over after each point. Gravity is off to keep the aircraft up for the
// 31 s this takes.
TEST_F(AircraftScene, SmokingCostsOneBodyDamageEvery502ndStep) {
    VkAircraft& ac = spawn("ALBD3", Vec3(0.0f, 300.0f, 0.0f), VkAircraft::STATE_AIR_AIRBORNE);
    frames(2);
    ac.rigidBody->setUseGravity(false);
    frames(11 * 50); // past the spawn protection
    ac.isSmoking = true;
    ac.damageCounter = 0;
    frames(501);
    EXPECT_EQ(ac.vkAircraftModel->damageMap[VkAircraft::ACPART_BODY], 0);
    frames(1);
    EXPECT_EQ(ac.vkAircraftModel->damageMap[VkAircraft::ACPART_BODY], 1);
    frames(502);
    EXPECT_EQ(ac.vkAircraftModel->damageMap[VkAircraft::ACPART_BODY], 2);
    EXPECT_EQ(ac.totalDamage, 2);
}

TEST_F(AircraftScene, AttitudeFromTheRotation) {
    VkAircraft& ac = spawn("PUP", Vec3(0.0f, 300.0f, 0.0f), VkAircraft::STATE_AIR_UNDEFINED);
    ac.rigidBody->setKinematic(true);
    // Euler x is the pitch with its sign turned, so -10 reads as 10. The heading keeps the 270,
    // and the yaw is the same angle in the signed range, 270 - 360 = -90. The body is kinematic so
    // that physics does not turn it during the frame.
    ac.rigidBody->setRotation(engine::eulerToQuat(Vec3(-10.0f, 270.0f, 30.0f)));
    frames(1);
    EXPECT_NEAR(ac.heading, 270.0f, 1e-3f);
    EXPECT_NEAR(ac.yaw, -90.0f, 1e-3f);
    EXPECT_NEAR(ac.pitch, 10.0f, 1e-3f);
    EXPECT_NEAR(ac.roll, 30.0f, 1e-3f);
}

TEST(VkAircraftUpgrades, LevelsMultiplyTheModelValues) {
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("Upgrades");
    VkPlayerSettings::CurrentAircraft = "SE5A";
    // The three levels stand for engine, fuel, and ammunition together with fire rate. A level
    // includes the steps below it: engine level 3 gives 4800 * 1.1 * 1.2 = 6336, fuel level 2
    // gives 70 * 1.5 = 105, and the fire delay at level 3 is 160 - 5 - 7 = 148.
    VkPlayerSettings::AircraftUpgrades = {{"SE5A", "3|2|3"}};
    VkPlayerSettings::engineMinutes.clear();
    VkSessionState::gameSettings = {{"Upgrade",
                                     {{"Engine2", "10"},
                                      {"Engine3", "20"},
                                      {"Fuel2", "50"},
                                      {"Fuel3", "50"},
                                      {"Ammo2", "10"},
                                      {"Ammo3", "10"},
                                      {"Firerate2", "5"},
                                      {"Firerate3", "7"}}}};
    engine::GameObject& o = scene.instantiate(vkAircraftTemplate("SE5A"));
    auto& ac = *o.getComponent<VkAircraft>();
    // Set before the first tick, because that tick is where the upgrades are worked into the
    // model.
    ac.useUpgrades = true;
    engine.tick(DT);
    const VkAircraftModel& m = *ac.vkAircraftModel;
    EXPECT_NEAR(m.maxThrustHp, 4800 * 1.1f * 1.2f, 0.01f);
    EXPECT_NEAR(m.maxFuel, 70 * 1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(m.currentFuel, 70.0f) << "the tank fills at the next repair";
    // Cut to a whole number after each step: 450 * 1.1 = 495, then 495 * 1.1 = 544.5 becomes 544.
    EXPECT_EQ(m.maxAmmo, static_cast<int>(1.1f * static_cast<int>(1.1f * 450)));
    EXPECT_EQ(m.fireRateDelay, 160 - 5 - 7);
    EXPECT_EQ(VkPlayerSettings::engineMinutes.at("SE5A"), 0);
    EXPECT_FLOAT_EQ(m.serviceLevel, 1.0f);
    // These maps are static and would otherwise reach tests that run later in the same process.
    VkPlayerSettings::AircraftUpgrades.clear();
    VkSessionState::gameSettings.clear();
}

} // namespace
