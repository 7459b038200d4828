// Cost of the aerodynamic model's step alone, and of whole physics frames (aircraft, AI and the
// rigid-body step) for 1, 50, 500 and 1,000 fighting AI aircraft in one world.
#include <benchmark/benchmark.h>

#include "authoring/VkAircraftTemplate.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/HeightfieldCollider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkAircraftBodyAdapter.hpp"
#include "flight/model/VkAircraftModel.hpp"
#include "tests/flight/VkTestBody.hpp"

#include <cmath>
#include <vector>

namespace {

constexpr float DT = 0.02f;

// The model step on a plain body in level flight at about 100 mph, with the engine running and a
// moving stick, so every section, the engine and the gyroscopic terms are computed.
void BM_ModelPhysicsStep(benchmark::State& state) {
    VkTestBody body;
    body.vel = {0.3f, -0.2f, 14.0f};
    body.angVel = {0.1f, 0.05f, 0.2f};
    body.pos = {0.0f, 14.3f, 0.0f};
    VkAircraftModel model("CAMEL", nullptr);
    model.engineStarted = true;
    model.currentFuel = 1e9f;
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.001f;
        const float stick = std::sin(t);
        model.physicsStep(body, stick, 0.3f * stick, 0.1f, 0.9f + 0.1f * stick, glm::vec3(0.0f), DT);
        body.clearForces();
        benchmark::DoNotOptimize(model.speed);
    }
}
BENCHMARK(BM_ModelPhysicsStep);

// The same step on an engine rigid body (through the adapter the aircraft uses).
void BM_ModelPhysicsStepOnRigidBody(benchmark::State& state) {
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("bench");
    engine::GameObject& o = scene.createObject("body");
    auto& rb = o.addComponent<engine::RigidBody>();
    rb.setMass(800.0f);
    rb.setUseGravity(false);
    engine.tick(DT);
    rb.setVelocity(engine::Vec3(0.3f, -0.2f, 14.0f));
    VkAircraftBodyAdapter body(rb);
    VkAircraftModel model("CAMEL", nullptr);
    model.engineStarted = true;
    model.currentFuel = 1e9f;
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.001f;
        const float stick = std::sin(t);
        model.physicsStep(body, stick, 0.3f * stick, 0.1f, 0.9f + 0.1f * stick, glm::vec3(0.0f), DT);
        benchmark::DoNotOptimize(model.speed);
    }
}
BENCHMARK(BM_ModelPhysicsStepOnRigidBody);

// Rounds fired and bullet damage dealt so far by all of `aircraft` (crashes and fire are left out).
struct FightTally {
    long shots = 0;
    long bulletDamage = 0;
    int downed = 0;
};

FightTally tally(const std::vector<VkAircraft*>& aircraft) {
    FightTally t;
    for (const VkAircraft* ac : aircraft) {
        t.shots += ac->vkAircraftModel->maxAmmo - ac->vkAircraftModel->currentAmmo;
        for (const auto& [from, item] : ac->damageItems)
            if (from != "SYSTEM") t.bulletDamage += item.amount;
        if (ac->totalDamage >= 100) ++t.downed;
    }
    return t;
}

// Whole frames of one fixed step each: every aircraft's physics step, frame work and AI, the
// rigid-body step and its contacts. N aircraft of both teams in AUTO_FIGHT at 2,800-3,500 ft. The
// wall clock is virtual (as in a headless run) and past the first target search, and the spawn
// protection is over, so the timed frames are a fight in progress: targets chosen, guns firing and
// hitting. The counters say how much of it there was per timed frame.
void BM_FightingAircraftFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::setLogToStdout(false);
    engine::Random::seed(7);
    engine::Engine engine;
    engine::Time::useVirtualClock(1'700'000'000'000);
    engine::Scene& scene = engine.loadEmptyScene("bench");
    engine::GameObject& ground = scene.createObject("Terrain");
    ground.tag = "terrain";
    constexpr int CELLS = 129;
    ground.transform().setPosition(engine::Vec3(-6400.0f, 0.0f, -6400.0f));
    ground.addComponent<engine::HeightfieldCollider>().setHeights(
        CELLS, CELLS, std::vector<float>(CELLS * CELLS, 0.0f), 100, 100);
    const char* types[] = {"CAMEL", "FOKDR1", "SE5A", "FOKD7", "PUP", "ALBD3"};
    // Pairs of enemies on a grid 150 units apart, each chaser 50 units behind its quarry, both
    // heading north; the next pair to the east flies south.
    const int pairs = (n + 1) / 2;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(pairs))));
    std::vector<VkAircraft*> aircraft;
    for (int i = 0; i < n; ++i) {
        const int pair = i / 2;
        const bool south = (pair % side) % 2 == 1;
        const float ahead = (i % 2) ? (south ? -50.0f : 50.0f) : 0.0f;
        const engine::Vec3 at(static_cast<float>(pair % side) * 150.0f,
                              80.0f + static_cast<float>(pair % 7) * 3.0f,
                              static_cast<float>(pair / side) * 150.0f + ahead);
        const float heading = south ? 180.0f : 0.0f;
        engine::GameObject& o = scene.instantiate(vkAircraftTemplate(types[i % 6]), at,
                                                  engine::eulerToQuat(engine::Vec3(0, heading, 0)));
        VkAircraft* ac = o.getComponent<VkAircraft>();
        ac->vkName = "SYSTEM.BOT" + std::to_string(i);
        ac->vkTeam = (i % 2) ? "BRAVO" : "ALPHA";
        ac->staticDisplay = false;
        ac->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
        ac->commands.push_back("engine 1");
        ac->throttleInput = 1.0f;
        ac->setInputType(VkAircraft::INPUT_TYPE_AUTO);
        aircraft.push_back(ac);
    }
    engine.tick(DT);
    for (VkAircraft* ac : aircraft) {
        ac->rigidBody->setVelocity(ac->transform().forward() * 14.0f);
        ac->setAutoPilot(VkAircraft::AUTO_FIGHT);
        ac->startTime -= 10'000;
    }
    // A second to choose targets, turn in and open fire.
    for (int frame = 0; frame < 50; ++frame) engine.tick(DT);
    const FightTally before = tally(aircraft);
    for (auto _ : state) engine.tick(DT);
    const FightTally after = tally(aircraft);
    // Seconds per aircraft per frame (printed with an SI prefix: "12u" is 12 microseconds).
    state.counters["per_aircraft"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Per timed frame: rounds fired and bullet damage dealt; and aircraft down (shot or crashed).
    state.counters["shots"] = benchmark::Counter(static_cast<double>(after.shots - before.shots),
                                                 benchmark::Counter::kAvgIterations);
    state.counters["bullet_damage"] = benchmark::Counter(
        static_cast<double>(after.bulletDamage - before.bulletDamage), benchmark::Counter::kAvgIterations);
    state.counters["downed"] = after.downed;
}
BENCHMARK(BM_FightingAircraftFrame)->Arg(1)->Arg(50)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
