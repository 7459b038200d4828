// Cost of one physics step (sync, Bullet step, transform write-back, contact diff, callbacks) for
// scenes of free-flying rigid bodies that each receive five forces per step, as aircraft do.
#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepResting)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DownwardRay)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
