// Cost of aircraft standing on the ground, per aircraft and frame: with the engine off they fall
// asleep after a second and the physics world no longer tests them against the terrain; with the
// engine idling they stay awake, and every frame solves their wheels' contacts.
#include <benchmark/benchmark.h>

#include "authoring/VkAircraftTemplate.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/HeightfieldCollider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"

#include <string>
#include <vector>

namespace {

constexpr float DT = 0.02f;
constexpr int AIRCRAFT = 20;

// Arg 0: engine off (asleep); arg 1: engine idling (awake). The terrain has the game's cell size.
void BM_AircraftStandingOnTheGround(benchmark::State& state) {
    const bool idling = state.range(0) == 1;
    engine::setLogToStdout(false);
    engine::Random::seed(7);
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("bench");
    engine::GameObject& ground = scene.createObject("Terrain");
    ground.tag = "terrain";
    constexpr int CELLS = 129;
    constexpr float CELL = 8.72f;
    ground.transform().setPosition(
        engine::Vec3(-0.5f * CELL * (CELLS - 1), 0.0f, -0.5f * CELL * (CELLS - 1)));
    auto& field = ground.addComponent<engine::HeightfieldCollider>();
    field.setHeights(CELLS, CELLS, std::vector<float>(CELLS * CELLS, 0.0f), CELL, CELL);
    field.material() = engine::PhysicsMaterial{0.0f, 0.0f, 0.0f};
    std::vector<VkAircraft*> aircraft;
    for (int i = 0; i < AIRCRAFT; ++i) {
        const engine::Vec3 at(static_cast<float>(i % 5) * 30.0f, VkAircraftGeometry::RESTING_HEIGHT + 0.02f,
                              static_cast<float>(i / 5) * 30.0f);
        engine::GameObject& o = scene.instantiate(vkAircraftTemplate("PUP"), at);
        VkAircraft* ac = o.getComponent<VkAircraft>();
        ac->vkName = "SYSTEM.PARKED" + std::to_string(i);
        ac->staticDisplay = false;
        ac->currentAirState = VkAircraft::STATE_AIR_ONGROUND;
        ac->throttleInput = 0.0f;
        if (idling) ac->commands.push_back("engine 1");
        aircraft.push_back(ac);
    }
    for (int i = 0; i < 150; ++i) engine.tick(DT);
    int asleep = 0;
    for (VkAircraft* ac : aircraft) asleep += ac->rigidBody->isSleeping() ? 1 : 0;
    for (auto _ : state) engine.tick(DT);
    state.counters["asleep"] = asleep;
    state.counters["per_aircraft"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * AIRCRAFT,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AircraftStandingOnTheGround)->ArgName("idling")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
