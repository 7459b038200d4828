/*
 * Checks when a body sleeps, what wakes it and what it reports meanwhile. Crates are set on a
 * frictionless slope or a flat floor, given a few steps to settle, and mostly put to sleep by an
 * explicit call. The slope makes the state visible: an awake crate slides, so one that keeps its
 * exact position must be asleep. Contact events are counted by a Recorder placed on the crate.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/HeightfieldCollider.hpp"
#include "engine/physics/PhysicsTestSupport.hpp"
#include "engine/physics/RigidBody.hpp"

using namespace engine;
using physics_test::object;
using physics_test::Recorder;
using physics_test::run;

namespace {

/// A frictionless slope falling 1 unit for every 4 eastward: a crate on it slides unless it sleeps.
void slope(Scene& scene) {
    // The 11 by 11 heights are stored row by row along x, 4 units apart, so the field is 40 units
    // long and drops from 10 to 0.
    auto& g = object(scene, "slope", Vec3(0, 0, 0), "terrain");
    std::vector<float> h(11 * 11);
    for (int z = 0; z < 11; ++z)
        for (int x = 0; x < 11; ++x) h[z * 11 + x] = 10.0f - x;
    auto& field = g.addComponent<HeightfieldCollider>();
    // ASSERT_TRUE only leaves this helper; a test that called slope() would go on after the
    // failure, without the material set below.
    ASSERT_TRUE(field.setHeights(11, 11, h, 4.0f, 4.0f));
    field.material() = PhysicsMaterial{0.0f, 0.0f, 0.0f};
}

// Friction is zero unless given, so a crate that is awake on the slope cannot come to rest by
// itself.
RigidBody& crate(Scene& scene, const char* name, Vec3 pos, float friction = 0.0f) {
    auto& g = object(scene, name, pos, "building");
    g.addComponent<BoxCollider>(Vec3(1.0f)).material() = PhysicsMaterial{friction, friction, 0.0f};
    auto& rb = g.addComponent<RigidBody>();
    rb.setMass(2.0f);
    return rb;
}

/// Height of the slope under x, plus half a crate.
float restingHeight(float x) {
    // At x = 12 this gives 10 - 3 + 0.5 = 7.5. Tests start crates 0.05 higher and let them settle
    // during the first steps.
    return 10.0f - x / 4.0f + 0.5f;
}

} // namespace

TEST(Sleep, ASleepingBodyStaysPutAndKeepsItsContact) {
    Scene scene("t");
    slope(scene);
    RigidBody& sleeper = crate(scene, "sleeper", Vec3(12, restingHeight(12) + 0.05f, 12));
    // Same x as the sleeper, so the same height and slope, but 16 units away in z so that the two
    // never meet.
    RigidBody& slider = crate(scene, "slider", Vec3(12, restingHeight(12) + 0.05f, 28));
    auto& rec = sleeper.gameObject().addComponent<Recorder>();
    run(scene, 10);
    ASSERT_EQ(rec.events, std::vector<std::string>{"enter terrain"});

    // sleep() takes effect at once: the flag and the zero velocity are read before another step
    // runs.
    sleeper.sleep();
    EXPECT_TRUE(sleeper.isSleeping());
    EXPECT_EQ(sleeper.velocity(), Vec3(0.0f));
    const Vec3 rest = sleeper.transform().position();
    const Vec3 sliderStart = slider.transform().position();
    // Contact is reported once per step, so 200 steps must add exactly 200 stays even though the
    // body sleeps throughout.
    const int staysBefore = rec.stays;
    run(scene, 200);

    EXPECT_TRUE(sleeper.isSleeping());
    EXPECT_EQ(sleeper.transform().position(), rest);
    EXPECT_EQ(sleeper.velocity(), Vec3(0.0f));
    // The contact with the ground goes on being reported, without an exit.
    EXPECT_EQ(rec.events, std::vector<std::string>{"enter terrain"});
    EXPECT_EQ(rec.stays, staysBefore + 200);
    // Its neighbour, awake on the same slope, slides down it.
    EXPECT_FALSE(slider.isSleeping());
    EXPECT_GT(slider.transform().position().x, sliderStart.x + 5.0f);
}

TEST(Sleep, WhatWakesASleepingBodyAndWhatDoesNot) {
    struct Case {
        const char* what;
        // Called on a crate that is already asleep. The nonzero inputs must wake it, while the
        // zero ones must leave it asleep and exactly in place.
        std::function<void(RigidBody&)> act;
        bool wakes;
    } cases[] = {
        {"a force", [](RigidBody& rb) { rb.addForce(Vec3(0, 0, 500)); }, true},
        {"an impulse", [](RigidBody& rb) { rb.addForce(Vec3(0, 0, 5), ForceMode::Impulse); }, true},
        {"a force off the centre",
         [](RigidBody& rb) {
             rb.addForceAtPosition(Vec3(0, 0, 500), rb.transform().position() + Vec3(0.3f, 0, 0));
         },
         true},
        {"a torque", [](RigidBody& rb) { rb.addRelativeTorque(Vec3(0, 50, 0)); }, true},
        {"a velocity", [](RigidBody& rb) { rb.setVelocity(Vec3(0, 0, 2)); }, true},
        {"a new position",
         [](RigidBody& rb) { rb.setPosition(rb.transform().position() + Vec3(0, 0.5f, 0)); }, true},
        {"a zero force", [](RigidBody& rb) { rb.addForce(Vec3(0.0f)); }, false},
        {"a zero force at a point",
         [](RigidBody& rb) { rb.addForceAtPosition(Vec3(0.0f), rb.transform().position() + Vec3(1, 0, 0)); },
         false},
        {"a zero torque", [](RigidBody& rb) { rb.addRelativeTorque(Vec3(0.0f)); }, false},
    };
    for (const Case& c : cases) {
        // A new scene for each case keeps one case's motion from affecting the next.
        Scene scene("t");
        slope(scene);
        RigidBody& rb = crate(scene, "crate", Vec3(12, restingHeight(12) + 0.05f, 12));
        run(scene, 10);
        rb.sleep();
        const Vec3 rest = rb.transform().position();
        c.act(rb);
        run(scene, 20);
        EXPECT_EQ(!rb.isSleeping(), c.wakes) << c.what;
        if (c.wakes) {
            // The flag alone is not enough: a woken crate must really have moved.
            EXPECT_GT(glm::length(rb.transform().position() - rest), 0.01f) << c.what;
        } else {
            EXPECT_EQ(rb.transform().position(), rest) << c.what;
        }
        // Woken, it stays awake: on the slope it slides on and on.
        run(scene, 150);
        EXPECT_EQ(!rb.isSleeping(), c.wakes) << c.what;
    }
}

TEST(Sleep, AMovingBodyWakesASleeperAndPushesIt) {
    Scene scene("t");
    // A flat frictionless floor: the struck crate keeps sliding after the blow.
    auto& floor = object(scene, "floor", Vec3(0, -1, 0), "terrain");
    floor.addComponent<BoxCollider>(Vec3(200, 2, 200)).material() = PhysicsMaterial{0.0f, 0.0f, 0.0f};
    RigidBody& sleeper = crate(scene, "sleeper", Vec3(0, 0.55f, 0));
    // Both crates are 1 wide, so from -5 to 0 there is a gap of 4 units. At speed 4 the striker
    // needs 1 s, or 50 of the 100 steps below.
    RigidBody& striker = crate(scene, "striker", Vec3(-5, 0.55f, 0));
    run(scene, 20);
    sleeper.sleep();
    striker.setVelocity(Vec3(4, 0, 0));
    run(scene, 100);
    EXPECT_FALSE(sleeper.isSleeping());
    // The masses are equal, so even if the two slide on together after the blow, each keeps half
    // of the 4 units/s, well above this bound.
    EXPECT_GT(sleeper.velocity().x, 1.0f);
    // Long after the blow it still slides: it does not fall asleep again by itself.
    const float x = sleeper.transform().position().x;
    // 200 steps are 4 s; at more than 1 unit/s the crate travels more than 4 units, twice what the
    // check asks for.
    run(scene, 200);
    EXPECT_FALSE(sleeper.isSleeping());
    EXPECT_GT(sleeper.transform().position().x, x + 2.0f);
}

TEST(Sleep, AWokenBodyDriftingSlowlyDoesNotFallAsleepAgain) {
    Scene scene("t");
    auto& floor = object(scene, "floor", Vec3(0, -1, 0), "terrain");
    floor.addComponent<BoxCollider>(Vec3(200, 2, 200)).material() = PhysicsMaterial{0.0f, 0.0f, 0.0f};
    RigidBody& rb = crate(scene, "crate", Vec3(0, 0.55f, 0));
    run(scene, 20);
    rb.sleep();
    run(scene, 5);
    // Setting a velocity wakes the crate. At 0.3 units/s it is slow enough that a sleep threshold
    // might catch it, yet over 300 steps, or 6 s, it must keep its speed and cover 1.8 units.
    rb.setVelocity(Vec3(0.3f, 0, 0));
    run(scene, 300);
    EXPECT_FALSE(rb.isSleeping());
    EXPECT_NEAR(rb.velocity().x, 0.3f, 0.01f);
    EXPECT_NEAR(rb.transform().position().x, 0.3f * 6.0f, 0.1f);
}

// sleep() is not called here. With friction the crate comes to rest on the floor, and after 6 s
// the setting alone decides whether it has fallen asleep.
TEST(Sleep, OnlyABodyAllowedToSleepFallsAsleepByItself) {
    for (const bool allowed : {false, true}) {
        Scene scene("t");
        auto& floor = object(scene, "floor", Vec3(0, -1, 0), "terrain");
        floor.addComponent<BoxCollider>(Vec3(100, 2, 100));
        RigidBody& rb = crate(scene, "crate", Vec3(0, 0.6f, 0), 0.6f);
        rb.setSleepingAllowed(allowed);
        run(scene, 300);
        EXPECT_EQ(rb.isSleeping(), allowed) << allowed;
    }
}

// For a kinematic body sleep() has no effect, and a position set afterwards still holds exactly
// after the next step.
TEST(Sleep, AKinematicBodyDoesNotSleep) {
    Scene scene("t");
    RigidBody& moved = crate(scene, "moved", Vec3(0, 5, 0));
    moved.setKinematic(true);
    run(scene, 1);
    moved.sleep();
    EXPECT_FALSE(moved.isSleeping());
    moved.setPosition(Vec3(0, 6, 0));
    run(scene, 1);
    EXPECT_EQ(moved.transform().position(), Vec3(0, 6, 0));
}
