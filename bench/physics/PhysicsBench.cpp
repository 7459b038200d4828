// Cost of one physics step (sync, Bullet step, transform write-back, contact diff, callbacks) for
// scenes of free-flying rigid bodies that each receive five forces per step, as aircraft do, and
// for squadrons of aircraft built as the game builds them, firing rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/HeightfieldCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/SphereCollider.hpp"

using namespace engine;

namespace {

struct Fleet {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("bench");
    std::vector<RigidBody*> bodies;
};

/// `n` bodies spread on a grid 100 units above a heightfield, each a box with a child hit zone
/// (a trigger) and a wheel, like a small aircraft.
Fleet makeFleet(int n) {
    Fleet f;
    Scene& scene = *f.scene;
    auto& terrain = scene.createObject("terrain");
    terrain.tag = "terrain";
    terrain.transform().setPosition(Vec3(-2000, 0, -2000));
    std::vector<float> h(129 * 129);
    for (std::size_t i = 0; i < h.size(); ++i) h[i] = 5.0f * std::sin(0.05f * static_cast<float>(i));
    terrain.addComponent<HeightfieldCollider>().setHeights(129, 129, h, 32.0f, 32.0f);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    for (int i = 0; i < n; ++i) {
        auto& g = scene.createObject("aircraft");
        g.tag = "aircraft";
        g.transform().setPosition(
            Vec3(static_cast<float>(i % side) * 20.0f, 100.0f, static_cast<float>(i / side) * 20.0f));
        g.addComponent<BoxCollider>(Vec3(6, 1, 5));
        auto& tail = scene.createObject("tail", &g.transform());
        tail.tag = "ac_tail";
        tail.transform().setLocalPosition(Vec3(0, 0, -3));
        tail.addComponent<BoxCollider>(Vec3(2, 1, 1)).setTrigger(true);
        auto& wheel = scene.createObject("wheel", &g.transform());
        wheel.transform().setLocalPosition(Vec3(0, -1, 1));
        wheel.addComponent<SphereCollider>(0.3f);
        auto& rb = g.addComponent<RigidBody>();
        rb.setMass(500.0f);
        rb.setUseGravity(false);
        rb.setVelocity(Vec3(0, 0, 30));
        f.bodies.push_back(&rb);
    }
    return f;
}

void applyForces(Fleet& f, int step) {
    const float s = std::sin(0.1f * static_cast<float>(step));
    for (RigidBody* rb : f.bodies) {
        const Vec3 c = rb->worldCenterOfMass();
        rb->addForceAtPosition(Vec3(0, 900.0f + 50.0f * s, 0), c + Vec3(-3, 0, 0));
        rb->addForceAtPosition(Vec3(0, 900.0f - 50.0f * s, 0), c + Vec3(3, 0, 0));
        rb->addForceAtPosition(Vec3(0, 100.0f * s, 0), c + Vec3(0, 0, -3));
        rb->addRelativeForce(Vec3(0, 0, 400.0f));
        rb->addRelativeTorque(Vec3(0, 10.0f * s, 0));
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Fleet f = makeFleet(n);
    PhysicsWorld& world = PhysicsWorld::of(*f.scene);
    int step = 0;
    for (int i = 0; i < 5; ++i) { // bodies join the world, pairs settle
        applyForces(f, step++);
        world.step(0.02f);
        world.dispatchEvents();
    }
    for (auto _ : state) {
        applyForces(f, step++);
        world.step(0.02f);
        world.dispatchEvents();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bodies"] = n;
    state.counters["per_body"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// The same fleet parked on the terrain: every wheel and hit zone in contact, Stay callbacks each step.
void BM_PhysicsStepResting(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Fleet f = makeFleet(n);
    for (RigidBody* rb : f.bodies) {
        rb->setUseGravity(true);
        rb->setVelocity(Vec3(0.0f));
        rb->setPosition(rb->position() - Vec3(0, 94.5f, 0));
    }
    PhysicsWorld& world = PhysicsWorld::of(*f.scene);
    for (int i = 0; i < 100; ++i) { // settle
        world.step(0.02f);
        world.dispatchEvents();
    }
    for (auto _ : state) {
        world.step(0.02f);
        world.dispatchEvents();
    }
    state.counters["bodies"] = n;
    state.counters["per_body"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// The terrain probe every aircraft runs: one downward ray through the whole world.
void BM_DownwardRay(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Fleet f = makeFleet(n);
    PhysicsWorld& world = PhysicsWorld::of(*f.scene);
    world.step(0.02f);
    std::size_t k = 0;
    for (auto _ : state) {
        RigidBody* rb = f.bodies[k++ % f.bodies.size()];
        auto hits = Physics::raycastAll(*f.scene, rb->position(), Vec3(0, -1, 0));
        benchmark::DoNotOptimize(hits.data());
    }
}

constexpr int kRoundLayer = 8;
constexpr int kZoneLayer = 9;

/// `n` aircraft laid out as the game's template: a body of two wheels and a tail skid, a main
/// trigger, and five hit zones on a layer that pairs only with rounds; they fly in a wide circle
/// 60 units above a heightfield, and every aircraft fires a round every 25 steps (each flies 1 s).
struct Squadron {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("bench");
    std::vector<RigidBody*> aircraft;
    std::vector<std::pair<GameObject*, int>> rounds; // a pool, with the step each was last fired
};

Squadron makeSquadron(int n) {
    Squadron s;
    Scene& scene = *s.scene;
    for (int layer = 0; layer < 32; ++layer)
        if (layer != kRoundLayer) Physics::ignoreLayerCollision(scene, kZoneLayer, layer);
    Physics::ignoreLayerCollision(scene, kRoundLayer, kRoundLayer);
    auto& terrain = scene.createObject("terrain");
    terrain.tag = "terrain";
    terrain.transform().setPosition(Vec3(-2000, 0, -2000));
    std::vector<float> h(129 * 129);
    for (std::size_t i = 0; i < h.size(); ++i) h[i] = 5.0f * std::sin(0.05f * static_cast<float>(i));
    terrain.addComponent<HeightfieldCollider>().setHeights(129, 129, h, 32.0f, 32.0f);
    const struct {
        const char* tag;
        Vec3 at;
        Vec3 size;
    } zones[] = {{"ac_pwing", Vec3(-1.9f, 0.1f, -0.3f), Vec3(3.2f, 0.4f, 1.3f)},
                 {"ac_swing", Vec3(1.9f, 0.1f, -0.3f), Vec3(3.2f, 0.4f, 1.3f)},
                 {"ac_tail", Vec3(0, 0.2f, -3.7f), Vec3(2.6f, 1.2f, 0.9f)},
                 {"ac_body", Vec3(0, 0.05f, -1.4f), Vec3(0.7f, 0.7f, 3.4f)},
                 {"ac_engine", Vec3(0, 0.05f, 0.65f), Vec3(0.8f, 0.8f, 0.7f)}};
    for (int i = 0; i < n; ++i) {
        auto& g = scene.createObject("aircraft");
        g.tag = "aircraft";
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        g.transform().setPosition(Vec3(300.0f * std::cos(a), 60.0f, 300.0f * std::sin(a)));
        g.transform().setRotation(angleAxis(-a * 57.29578f, Vec3(0, 1, 0)));
        for (Vec3 at : {Vec3(-0.5f, -0.55f, 0.3f), Vec3(0.5f, -0.55f, 0.3f), Vec3(0, -0.3f, -3.8f)}) {
            auto& wheel = scene.createObject("wheel", &g.transform());
            wheel.transform().setLocalPosition(at);
            wheel.addComponent<SphereCollider>(0.25f);
        }
        for (const auto& z : zones) {
            auto& zone = scene.createObject(z.tag, &g.transform());
            zone.tag = z.tag;
            zone.layer = kZoneLayer;
            zone.transform().setLocalPosition(z.at);
            zone.addComponent<BoxCollider>(z.size).setTrigger(true);
        }
        auto& main = scene.createObject("aircraftTrigger", &g.transform());
        main.tag = "aircraft";
        main.transform().setLocalPosition(Vec3(0, 0.1f, -1.2f));
        main.addComponent<BoxCollider>(Vec3(7.0f, 0.8f, 4.6f)).setTrigger(true);
        auto& rb = g.addComponent<RigidBody>();
        rb.setMass(500.0f);
        rb.setUseGravity(false);
        rb.setVelocity(g.transform().rotation() * Vec3(0, 0, 40));
        s.aircraft.push_back(&rb);
    }
    return s;
}

void flySquadron(Squadron& s, int step) {
    for (RigidBody* rb : s.aircraft) {
        // A steady turn: the pull toward the circle's centre.
        const Vec3 p = rb->position();
        rb->addForce(-Vec3(p.x, 0, p.z) * (500.0f * 40.0f * 40.0f / (300.0f * 300.0f)));
    }
    for (auto& [round, fired] : s.rounds)
        if (round->activeSelf() && step - fired >= 50) round->setActive(false);
    for (std::size_t i = 0; i < s.aircraft.size(); ++i) {
        if ((step + static_cast<int>(i)) % 25 != 0) continue;
        // A round of the pool not in flight, or a new one.
        auto spare = std::find_if(s.rounds.begin(), s.rounds.end(),
                                  [](const auto& r) { return !r.first->activeSelf(); });
        if (spare == s.rounds.end()) {
            auto& round = s.scene->createObject("round");
            round.tag = "bullit";
            round.layer = kRoundLayer;
            auto& rb = round.addComponent<RigidBody>();
            rb.setMass(0.1f);
            rb.setUseGravity(false);
            rb.setContinuousCollision(true);
            round.addComponent<SphereCollider>(0.05f).setTrigger(true);
            s.rounds.emplace_back(&round, step);
            spare = s.rounds.end() - 1;
        }
        RigidBody& shooter = *s.aircraft[i];
        GameObject& round = *spare->first;
        spare->second = step;
        round.setActive(true);
        auto& rb = *round.getComponent<RigidBody>();
        rb.setPosition(shooter.position() + shooter.rotation() * Vec3(0, 0.35f, 3.0f));
        rb.setVelocity(shooter.velocity() + shooter.rotation() * Vec3(0, 0, 400));
    }
}

/// The practice flight's physics: aircraft as the game builds them, rounds in flight.
void BM_SquadronStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Squadron s = makeSquadron(n);
    PhysicsWorld& world = PhysicsWorld::of(*s.scene);
    int step = 0;
    for (int i = 0; i < 60; ++i) { // rounds in the air, pairs settled
        flySquadron(s, step++);
        world.step(0.02f);
        world.dispatchEvents();
    }
    for (auto _ : state) {
        flySquadron(s, step++);
        world.step(0.02f);
        world.dispatchEvents();
    }
    state.counters["aircraft"] = n;
    state.counters["per_aircraft"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepResting)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DownwardRay)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SquadronStep)->Arg(16)->Arg(100)->Unit(benchmark::kMicrosecond);
