// Triggers riding on bodies that pair with no static collider (an aircraft's hit zones, which only
// rounds touch) are left out of the broad phase while nothing that could touch them is near. These
// tests fly the same scenes twice: once as they are, and once with a far-away static collider on
// the rounds' layer, which keeps every hit zone in the broad phase at every step. Events and ray
// hits must not tell the two apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsTestSupport.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/SphereCollider.hpp"

using namespace engine;
using physics_test::object;
using physics_test::Recorder;
using physics_test::run;

namespace {

constexpr int kRoundLayer = 8;
constexpr int kZoneLayer = 9;

struct Shot {
    const char* name;
    Vec3 targetVelocity;
    Vec3 targetSpin;
    Vec3 roundStart;
    Vec3 roundVelocity;
    Vec3 roundForce; // added before every step
    bool roundUsesGravity;
    bool continuous;
    bool roundTrigger;
    float roundRadius;
    int steps;
};

struct Range {
    Scene scene{"range"};
    std::vector<std::string> log;
    RigidBody* target = nullptr;
    RigidBody* round = nullptr;
};

/// A body with a solid box and a hit zone behind it, and a round on the rounds' layer.
void build(Range& r, const Shot& s, bool anchored) {
    Scene& scene = r.scene;
    for (int layer = 0; layer < 32; ++layer)
        if (layer != kRoundLayer) Physics::ignoreLayerCollision(scene, kZoneLayer, layer);
    Physics::ignoreLayerCollision(scene, kRoundLayer, kRoundLayer);

    auto& target = object(scene, "target", Vec3(0.0f), "aircraft");
    target.addComponent<BoxCollider>(Vec3(1.0f));
    r.target = &target.addComponent<RigidBody>();
    r.target->setUseGravity(false);
    r.target->setVelocity(s.targetVelocity);
    r.target->setAngularVelocity(s.targetSpin);
    auto& zone = scene.createObject("zone", &target.transform());
    zone.tag = "ac_tail";
    zone.layer = kZoneLayer;
    zone.transform().setLocalPosition(Vec3(0, 0, -3));
    zone.addComponent<BoxCollider>(Vec3(2, 1, 1)).setTrigger(true);
    zone.addComponent<Recorder>(&r.log);

    auto& round = object(scene, "round", s.roundStart, "bullit");
    round.layer = kRoundLayer;
    r.round = &round.addComponent<RigidBody>();
    r.round->setMass(0.1f);
    r.round->setUseGravity(s.roundUsesGravity);
    r.round->setContinuousCollision(s.continuous);
    r.round->setVelocity(s.roundVelocity);
    round.addComponent<SphereCollider>(s.roundRadius).setTrigger(s.roundTrigger);
    round.addComponent<Recorder>(&r.log);

    if (anchored) {
        auto& anchor = object(scene, "anchor", Vec3(5000, 0, 5000));
        anchor.layer = kRoundLayer;
        anchor.addComponent<BoxCollider>(Vec3(1.0f));
    }
}

void fly(Range& r, const Shot& s) {
    for (int i = 0; i < s.steps; ++i) {
        if (s.roundForce != Vec3(0.0f)) r.round->addForce(s.roundForce);
        run(r.scene, 1);
        r.log.push_back("step " + std::to_string(i));
    }
}

const Shot kShots[] = {
    // name, target velocity, spin, round start, velocity, force, gravity, continuous, trigger, radius, steps
    {"fast round from far off", Vec3(0, 0, 30), Vec3(0), Vec3(0.3f, 0, -90), Vec3(0, 0, 1000), Vec3(0), false,
     true, true, 0.05f, 12},
    {"slow solid ball drifting through", Vec3(0), Vec3(0), Vec3(0.5f, 0, -10), Vec3(0, 0, 5), Vec3(0), false,
     false, false, 0.3f, 200},
    {"spinning target flies onto a resting ball", Vec3(0, 0, -50), Vec3(0, 0.4f, 0), Vec3(0, 0, -40), Vec3(0),
     Vec3(0), false, false, true, 0.3f, 80},
    {"ball pushed from rest by a force", Vec3(0), Vec3(0), Vec3(0, 0, -14), Vec3(0), Vec3(0, 0, 20), false,
     true, true, 0.05f, 40},
    {"ball falling under gravity", Vec3(0), Vec3(0), Vec3(0.2f, 20, -3), Vec3(0), Vec3(0), true, false, true,
     0.3f, 150},
};

} // namespace

TEST(RidingTriggers, OutOfReachTheyHearTheSameEventsAsInTheBroadPhase) {
    for (const Shot& s : kShots) {
        Range plain, anchored;
        build(plain, s, false);
        build(anchored, s, true);
        fly(plain, s);
        fly(anchored, s);
        const auto count = [](const std::vector<std::string>& log, const std::string& e) {
            return std::count(log.begin(), log.end(), e);
        };
        EXPECT_EQ(count(anchored.log, "zone: trigger-enter bullit"), 1) << s.name;
        EXPECT_EQ(count(anchored.log, "zone: trigger-exit bullit"), 1) << s.name;
        EXPECT_EQ(plain.log, anchored.log) << s.name;
        EXPECT_EQ(plain.round->position(), anchored.round->position()) << s.name;
        EXPECT_EQ(plain.target->position(), anchored.target->position()) << s.name;
    }
}

TEST(RidingTriggers, RaysFindThemWhereTheBodyIsNow) {
    const Shot still{"no round near",
                     Vec3(3, 1, 20),
                     Vec3(0.2f, 0.5f, 0),
                     Vec3(0, 500, 0),
                     Vec3(0),
                     Vec3(0),
                     false,
                     false,
                     true,
                     0.05f,
                     0};
    Range plain, anchored;
    build(plain, still, false);
    build(anchored, still, true);
    struct Ray {
        Vec3 origin;
        Vec3 direction;
        LayerMask mask;
        TriggerQuery triggers;
        bool seesZone;
    };
    for (int step = 0; step < 50; step += 7) {
        run(plain.scene, 7);
        run(anchored.scene, 7);
        // Aimed at the zone's centre as the body carries it now, from beside and from above.
        const Vec3 zone = plain.target->position() + plain.target->rotation() * Vec3(0, 0, -3);
        const Ray rays[] = {
            {zone + Vec3(-20, 0, 0), Vec3(1, 0, 0), kAllLayers, TriggerQuery::Collide, true},
            {zone + Vec3(0, 30, 0), Vec3(0, -1, 0), kAllLayers, TriggerQuery::Collide, true},
            {zone + Vec3(0, 30, 0), Vec3(0, -1, 0), kAllLayers, TriggerQuery::Ignore, false},
            {zone + Vec3(0, 30, 0), Vec3(0, -1, 0), ~(1u << kZoneLayer), TriggerQuery::Collide, false},
            {zone + Vec3(0, 0.2f, 0), Vec3(0, 0, 1), kAllLayers, TriggerQuery::Collide,
             false}, // starts inside
        };
        for (const Ray& ray : rays) {
            const auto a =
                Physics::raycastAll(plain.scene, ray.origin, ray.direction, 100.0f, ray.mask, ray.triggers);
            const auto b = Physics::raycastAll(anchored.scene, ray.origin, ray.direction, 100.0f, ray.mask,
                                               ray.triggers);
            ASSERT_EQ(a.size(), b.size()) << "step " << step;
            bool zoneHit = false;
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].gameObject->name, b[i].gameObject->name) << "step " << step;
                EXPECT_EQ(a[i].distance, b[i].distance) << "step " << step;
                EXPECT_EQ(a[i].normal, b[i].normal) << "step " << step;
                zoneHit = zoneHit || a[i].gameObject->name == "zone";
            }
            EXPECT_EQ(zoneHit, ray.seesZone)
                << "step " << step << " from " << ray.origin.x << "," << ray.origin.y << "," << ray.origin.z;
        }
    }
}
