// Aircraft at rest on the ground: a still aircraft with its engine off sleeps, and what wakes it.
#include "authoring/VkAircraftTemplate.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "session/VkPlayerSettings.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Vec3;

// Passed to engine.tick once per frame, so 50 frames make one simulated second: frames(75) below
// runs 1.5 s and frames(500) runs 10 s.
constexpr float DT = 0.02f;

struct Events : VkEventHandler {
    std::vector<std::pair<std::string, std::string>> seen;
    void OnMessage(engine::GameObject&, const std::string& type, const std::string& msg) override {
        seen.emplace_back(type, msg);
    }
    void OnDamage(const VkDamageItem&) override {}
    // Adds each comparison as 0 or 1. Both strings must match in full, so a longer text that
    // merely contains msg is not counted.
    int count(const std::string& type, const std::string& msg) const {
        int n = 0;
        for (const auto& e : seen) n += e.first == type && e.second == msg;
        return n;
    }
};

/// Flat frictionless ground tagged "terrain" at y = 0 (the wheels' own friction rules apply).
class RestingAircraft : public ::testing::Test {
protected:
    // Runs before the test body and again by hand inside the loops, where it gives the case a new
    // scene. It does not clear events, so counts would carry over from one case to the next.
    void SetUp() override {
        VkPlayerSettings::PlayerName = "Tester";
        scene = &engine.loadEmptyScene("RestTest");
        engine::GameObject& ground = scene->createObject("Ground");
        ground.tag = "terrain";
        // The box is 10 high and centred at -5, which puts its top at -5 + 10 / 2 = 0.
        ground.transform().setPosition(Vec3(0.0f, -5.0f, 0.0f));
        ground.addComponent<engine::BoxCollider>(Vec3(20000.0f, 10.0f, 20000.0f)).material() =
            engine::PhysicsMaterial{0.0f, 0.0f, 0.0f};
    }

    /// An aircraft set down on its wheels with the engine off, flown by nobody.
    VkAircraft& parked(Vec3 at = Vec3(0.0f)) {
        // Starts 0.02 above the resting height, so the wheels settle onto the ground rather than
        // begin inside it. The fields below are set before the caller runs a frame.
        engine::GameObject& o = scene->instantiate(
            vkAircraftTemplate("PUP"), at + Vec3(0.0f, VkAircraftGeometry::RESTING_HEIGHT + 0.02f, 0.0f));
        VkAircraft& ac = *o.getComponent<VkAircraft>();
        ac.vkName = "SYSTEM.TEST";
        ac.staticDisplay = false;
        ac.currentAirState = VkAircraft::STATE_AIR_ONGROUND;
        ac.throttleInput = 0.0f;
        ac.eventListeners.push_back(&events);
        return ac;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.tick(DT);
    }

    engine::Engine engine;
    engine::Scene* scene = nullptr;
    Events events;
};

TEST_F(RestingAircraft, OnlyAStillAircraftWithItsEngineOffSleeps) {
    struct Case {
        const char* what;
        std::function<void(VkAircraft&)> setUp;
        bool sleeps;
    } cases[] = {
        {"engine off, standing", [](VkAircraft&) {}, true},
        // The stick steers the wheels on the ground; once it stands still that turns nothing.
        {"engine off, creeping, rudder and stick held over",
         [](VkAircraft& ac) {
             ac.rigidBody->setVelocity(Vec3(0.0f, 0.0f, 0.05f));
             ac.rudderInput = 1.0f;
             ac.aileronInput = 0.5f;
         },
         true},
        {"engine idling", [](VkAircraft& ac) { ac.commands.push_back("engine 1"); }, false},
        {"a proxy", [](VkAircraft& ac) { ac.proxy = true; }, false},
        {"rolling", [](VkAircraft& ac) { ac.rigidBody->setVelocity(Vec3(0.0f, 0.0f, 6.0f)); }, false},
        {"high in the air", [](VkAircraft& ac) { ac.rigidBody->setPosition(Vec3(0.0f, 300.0f, 0.0f)); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        VkAircraft& ac = parked();
        // Two frames let the aircraft start up before the case changes it. The 75 frames after the
        // change are the time it gets to fall asleep.
        frames(2);
        c.setUp(ac);
        frames(75);
        EXPECT_EQ(ac.rigidBody->isSleeping(), c.sleeps);
        // The fixture does not override TearDown, so the fresh start of the next case comes from
        // SetUp.
        TearDown();
    }
}

TEST_F(RestingAircraft, ASleepingAircraftStaysPutAndReadsAsStopped) {
    VkAircraft& ac = parked();
    frames(100);
    ASSERT_TRUE(ac.rigidBody->isSleeping());
    const Vec3 at = ac.transform().position();
    const engine::Quat facing = ac.transform().rotation();
    frames(500);
    EXPECT_TRUE(ac.rigidBody->isSleeping());
    // Compared exactly, without a tolerance: the sleeping body must not drift during the 10 s, not
    // even by a rounding error.
    EXPECT_EQ(ac.transform().position(), at);
    EXPECT_EQ(ac.transform().rotation(), facing);
    EXPECT_EQ(ac.speed, 0.0f);
    EXPECT_EQ(ac.vspeed, 0.0f);
    EXPECT_TRUE(ac.portGearContact && ac.starboardGearContact);
    EXPECT_EQ(ac.currentAirState, VkAircraft::STATE_AIR_ONGROUND);
}

TEST_F(RestingAircraft, APushOrAMoveWakesItAndItSleepsAgainOnceStill) {
    struct Case {
        const char* what;
        std::function<void(VkAircraft&)> act;
    } cases[] = {
        // An air blast pushes with one world force, as a shell bursting beside it does.
        {"an air blast", [](VkAircraft& ac) { ac.rigidBody->addForce(Vec3(40000.0f, 40000.0f, 40000.0f)); }},
        {"a shot's recoil",
         [](VkAircraft& ac) {
             ac.rigidBody->addForce(Vec3(120.0f, -80.0f, 0.0f), engine::ForceMode::Impulse);
         }},
        {"moved aside",
         [](VkAircraft& ac) { ac.rigidBody->setPosition(ac.transform().position() + Vec3(1, 0, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        VkAircraft& ac = parked();
        frames(100);
        ASSERT_TRUE(ac.rigidBody->isSleeping());
        const Vec3 at = ac.transform().position();
        c.act(ac);
        frames(2);
        // Checked after two frames because the aircraft is expected to fall asleep again: the 600
        // frames below (12 s) give it the time for that.
        EXPECT_FALSE(ac.rigidBody->isSleeping());
        EXPECT_GT(glm::length(ac.transform().position() - at), 0.001f);
        frames(600);
        EXPECT_TRUE(ac.rigidBody->isSleeping()) << "at rest again";
        TearDown();
    }
}

// Shows that damage goes on while the body sleeps. Smoke costs one point per 502 steps, counted
// from damageCounter = 0, so from 98 the kill at 100 needs two periods and the three run here
// leave one to spare.
TEST_F(RestingAircraft, ASleepingWreckBurnsOnUntilItIsKilled) {
    VkAircraft& ac = parked();
    frames(11 * 50); // past the spawn protection
    ASSERT_TRUE(ac.rigidBody->isSleeping());
    ac.isSmoking = true;
    ac.damageCounter = 0;
    ac.totalDamage = 98;
    frames(3 * 502);
    EXPECT_GE(ac.totalDamage, 100);
    EXPECT_EQ(ac.currentDmgState, VkAircraft::STATE_DMG_KILLED);
    EXPECT_GE(events.count("AC", "KILLED"), 1);
}

TEST_F(RestingAircraft, ALandedAircraftStartsItsEngineAndTakesOffAgain) {
    VkAircraft& ac = parked();
    frames(100);
    ASSERT_TRUE(ac.rigidBody->isSleeping());
    ASSERT_EQ(ac.currentAirState, VkAircraft::STATE_AIR_ONGROUND);
    ac.commands.push_back("engine 1");
    ac.throttleInput = 1.0f;
    frames(5);
    EXPECT_FALSE(ac.rigidBody->isSleeping());
    // Full throttle, then the stick pulled back once it rolls fast enough to fly.
    for (int i = 0; i < 3000 && ac.currentAirState != VkAircraft::STATE_AIR_AIRBORNE; ++i) {
        // Set anew before each frame, since negative elevator pulls the nose up and must wait for
        // a speed above 50. The loop gives up after 3000 frames (60 s), and the state check behind
        // it then fails.
        ac.elevatorInput = ac.speed > 50.0f ? -0.4f : 0.0f;
        frames(1);
    }
    EXPECT_EQ(ac.currentAirState, VkAircraft::STATE_AIR_AIRBORNE);
    EXPECT_EQ(events.count("LOG", "TAKE OFF"), 1);
    EXPECT_GT(ac.heightAboveTerrain, 3.0f);
}

} // namespace
