/*
 * Checks the aircraft templates part by part, then flies one type through the whole flight check.
 * The first test only instantiates templates and never ticks the engine. The second builds the
 * scene with its lanes, keeps the CAMEL lane alone, and ticks until that lane reports its result,
 * which is then compared with the table figures the result itself carries.
 */
#include "authoring/FlightCheckScene.hpp"
#include "authoring/VkAircraftTemplate.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "flight/VkAircraft.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both gun points have to exist on each listed type; a type with one gun has Gun2 present but
// inactive. Code that looks up Gun2 therefore finds it on these types and must check whether it is
// active.
TEST(VkAircraftTemplate, EveryTypeHasItsPartsAndGunPoints) {
    struct Row {
        const char* type;
        bool secondGun;
    };
    const Row rows[] = {{"PUP_TRN", false}, {"PUP", false},  {"FOKE", false},
                        {"DH2", false},     {"ALBD3", true}, {"SE5A", true},
                        {"FOKD7", true},    {"CAMEL", true}, {"FOKDR1", true}};
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("Templates");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        engine::GameObject& o = scene.instantiate(vkAircraftTemplate(r.type));
        const VkAircraft* ac = o.getComponent<VkAircraft>();
        ASSERT_NE(ac, nullptr);
        EXPECT_EQ(ac->aircraftName, r.type);
        for (const char* tag : {"ac_pwing", "ac_swing", "ac_tail", "ac_body", "ac_engine"}) {
            const engine::GameObject* zone = o.findChild(tag);
            ASSERT_NE(zone, nullptr) << tag;
            // Each hit zone carries the same text as object name and as tag, so a rename has to
            // change both.
            EXPECT_EQ(zone->tag, tag);
        }
        ASSERT_NE(o.findChild("Gun1"), nullptr);
        ASSERT_NE(o.findChild("Gun2"), nullptr);
        EXPECT_TRUE(o.findChild("Gun1")->activeSelf());
        EXPECT_EQ(o.findChild("Gun2")->activeSelf(), r.secondGun);
        EXPECT_NE(ac->portGearCollider, nullptr);
        EXPECT_NE(ac->starboardGearCollider, nullptr);
        EXPECT_NE(ac->rigidBody, nullptr);
        for (const char* name :
             {"Lod1", "Lod2", "Lod3", "g_body", "g_cockpit", "g_prop", "g_disc", "g_pilot", "ElevatorPivot",
              "RudderPivot", "smoke", "fire", "textHolder", "pilotPosition"})
            EXPECT_NE(o.findChild(name), nullptr) << name;
    }
}

// The whole flight check of one type: every figure within its goal and a full circuit.
TEST(FlightCheckScene, CamelMeetsItsTableAndFliesACircuit) {
    // Made before the engine, so it is already capturing when the lane writes its FLIGHTCHECK
    // line, looked for at the end.
    engine::LogCapture log;
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("FlightCheckScene");
    buildFlightCheckScene(scene);
    VkFlightCheckLane* camel = nullptr;
    // The other lanes are destroyed before the first tick, so no time goes into simulating flights
    // that are not checked.
    for (VkFlightCheckLane* lane : scene.findObjectsOfType<VkFlightCheckLane>()) {
        if (lane->type == "CAMEL")
            camel = lane;
        else
            scene.destroy(lane->gameObject());
    }
    ASSERT_NE(camel, nullptr);
    // The cap is 40000 steps of 0.02 s, or 800 simulated seconds. A lane that never finishes fails
    // the check on done instead of hanging the test.
    for (int i = 0; i < 50 * 800 && !camel->result.done; ++i) engine.tick(0.02f);
    const VkFlightCheckResult& r = camel->result;
    ASSERT_TRUE(r.done);
    // The tolerance is a share of the table value: a table speed of 100 accepts 90 to 110 here,
    // and the stall speed below accepts 85 to 115.
    EXPECT_NEAR(r.maxSpeed, r.tableMaxSpeed, 0.1f * r.tableMaxSpeed) << r.line();
    EXPECT_NEAR(r.stallSpeed, r.tableStallSpeed, 0.15f * r.tableStallSpeed) << r.line();
    EXPECT_GT(r.climbFeetPerMinute, 0.0f) << r.line();
    EXPECT_TRUE(r.takeOff) << r.line();
    EXPECT_TRUE(r.landing) << r.line();
    EXPECT_TRUE(r.circuit) << r.line();
    EXPECT_TRUE(log.contains("FLIGHTCHECK CAMEL max "));
}

} // namespace
