#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/core/Math.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/HeightfieldCollider.hpp"
#include "engine/physics/PhysicsTestSupport.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/SphereCollider.hpp"

using namespace engine;
using physics_test::object;

namespace {

std::uint64_t mix(std::uint64_t h, float v) {
    h ^= std::bit_cast<std::uint32_t>(v);
    return h * 1099511628211ull;
}

struct Outcome {
    std::uint64_t bodies; // every final position, rotation and velocity
    std::uint64_t all;    // the same and every contact callback
};

/// A pile of boxes and balls dropped on a bumpy heightfield, pushed around, with a fast round
/// and contact callbacks counted. With `bystanders`, trigger boxes lie across the pile and one
/// rides on every fourth body: they form pairs and manifolds of their own but push nothing.
Outcome simulate(int steps, float push, bool bystanders = false) {
    Scene scene("determinism");
    auto& terrain = object(scene, "terrain", Vec3(-20, 0, -20), "terrain");
    std::vector<float> h;
    for (int z = 0; z < 21; ++z)
        for (int x = 0; x < 21; ++x)
            h.push_back(std::sin(0.7f * static_cast<float>(x)) + std::cos(0.4f * static_cast<float>(z)));
    terrain.addComponent<HeightfieldCollider>().setHeights(21, 21, h, 2.0f, 2.0f);
    std::vector<RigidBody*> bodies;
    int events = 0;
    std::vector<std::string> log;
    for (int i = 0; i < 24; ++i) {
        auto& g = object(scene, "b" + std::to_string(i),
                         Vec3(static_cast<float>(i % 5) * 1.3f - 3.0f, 4.0f + static_cast<float>(i) * 0.9f,
                              static_cast<float>(i / 5) * 1.1f - 2.0f),
                         "crate");
        g.transform().setRotation(
            eulerToQuat(Vec3(static_cast<float>(i) * 17.0f, static_cast<float>(i) * 29.0f, 0)));
        if (i % 3 == 0) {
            g.addComponent<SphereCollider>(0.4f);
        } else {
            g.addComponent<BoxCollider>(Vec3(0.8f, 0.5f, 1.2f));
        }
        auto& rb = g.addComponent<RigidBody>();
        rb.setMass(1.0f + static_cast<float>(i % 4));
        if (bystanders && i % 4 == 0) {
            auto& rider = scene.createObject("rider", &g.transform());
            rider.transform().setLocalPosition(Vec3(0, 0.3f, 0));
            rider.addComponent<BoxCollider>(Vec3(1.5f, 0.6f, 1.5f)).setTrigger(true);
        }
        g.addComponent<physics_test::Recorder>(&log);
        bodies.push_back(&rb);
    }
    auto& round = object(scene, "round", Vec3(0, 3, -30), "bullit");
    auto& rrb = round.addComponent<RigidBody>();
    rrb.setContinuousCollision(true);
    rrb.setUseGravity(false);
    round.addComponent<SphereCollider>(0.05f);
    rrb.setVelocity(Vec3(0, 0, 800));

    if (bystanders)
        for (int i = 0; i < 6; ++i) {
            auto& zone =
                object(scene, "zone" + std::to_string(i),
                       Vec3(static_cast<float>(i) * 1.5f - 4.0f, 1.0f, static_cast<float>(i % 3) - 1.0f));
            zone.addComponent<BoxCollider>(Vec3(2.0f, 3.0f, 2.0f)).setTrigger(true);
        }
    auto& world = PhysicsWorld::of(scene);
    for (int s = 0; s < steps; ++s) {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            RigidBody& rb = *bodies[i];
            rb.addForceAtPosition(Vec3(push * std::sin(static_cast<float>(s + i)), 0, push),
                                  rb.worldCenterOfMass() + Vec3(0.3f, 0, 0));
            rb.addRelativeTorque(Vec3(0, 0.2f, 0));
        }
        world.step(0.02f);
        world.dispatchEvents();
    }
    std::uint64_t hash = 1469598103934665603ull;
    bodies.push_back(&rrb);
    for (RigidBody* rb : bodies) {
        const Vec3 p = rb->transform().position();
        const Quat q = rb->transform().rotation();
        const Vec3 v = rb->velocity();
        for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z}) hash = mix(hash, f);
    }
    Outcome out{hash, hash};
    events = static_cast<int>(log.size());
    out.all = mix(out.all, static_cast<float>(events));
    for (const auto& line : log)
        for (char c : line) out.all = (out.all ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    EXPECT_GT(events, 10);
    return out;
}

} // namespace

// The stored value pins the physics world bit for bit, in the sanitizer Debug build and in Release
// alike (the build turns off floating-point contraction and fast-math). A change to the wrapper
// or to Bullet's settings that alters the pile's motion changes it: run
//     build/debug/bin/engine_physics_test --gtest_filter='Determinism.*'
// take the value from the failure message, and store it in a commit that says why the motion
// changed. A change that only reorganises code keeps it.
constexpr std::uint64_t kPileHash = 0x992a66cd0dc54e23ull;

TEST(Determinism, SameRunSameState) {
    const std::uint64_t a = simulate(300, 2.0f).all;
    const std::uint64_t b = simulate(300, 2.0f).all;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, kPileHash) << std::hex << "pile hash 0x" << a;
    // The hash does see the simulation: a slightly different push ends elsewhere.
    EXPECT_NE(a, simulate(300, 2.001f).all);
}

// The solver meets the contacts in an order of their own, not in the order the broad phase found
// the pairs: triggers that touch everything change when and where pairs form, not how bodies move.
TEST(Determinism, TriggersDoNotChangeHowBodiesMove) {
    EXPECT_EQ(simulate(300, 2.0f).bodies, simulate(300, 2.0f, true).bodies);
}
