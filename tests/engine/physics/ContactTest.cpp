/*
 * Drops, flies and overlaps small objects in throwaway scenes and checks which contact callbacks
 * each side hears and what the collision data holds. Recorder components turn the enter and exit
 * callbacks into strings such as "enter terrain", so the tag given to one object is the text
 * expected on the other. Most tests advance with run(), which steps the world and then delivers
 * events. The destruction test ticks a whole Engine instead, and reads its last results through
 * the scene because the recording objects are gone by then.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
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

TEST(Contacts, CollisionEnterStayExitCarryTheOtherSide) {
    Scene scene("t");
    auto& ground = object(scene, "ground", Vec3(0, -1, 0), "terrain");
    auto& groundCollider = ground.addComponent<BoxCollider>(Vec3(100, 2, 100));
    auto& groundRec = ground.addComponent<Recorder>();
    auto& crate = object(scene, "crate", Vec3(0, 2, 0), "building");
    auto& crateCollider = crate.addComponent<BoxCollider>(Vec3(1.0f));
    auto& rb = crate.addComponent<RigidBody>();
    rb.setMass(3.0f);
    auto& crateRec = crate.addComponent<Recorder>();

    // The crate's underside starts 1.5 above the ground's top at y = 0, so it lands after about
    // 0.55 s, or 28 steps of 0.02 s. The remaining 70 or so steps give the stays counted below.
    run(scene, 100);
    ASSERT_EQ(crateRec.events, std::vector<std::string>{"enter terrain"});
    ASSERT_EQ(groundRec.events, std::vector<std::string>{"enter building"});
    EXPECT_GT(crateRec.stays, 50);
    EXPECT_EQ(groundRec.stays, crateRec.stays);

    // `collider` is the recorder's own side. `otherCollider`, `gameObject`, `rigidbody` and
    // `otherTag` describe the far side, so `rigidbody` is null here because the ground has no
    // body.
    const Collision& hit = crateRec.first;
    EXPECT_EQ(hit.collider, &crateCollider);
    EXPECT_EQ(hit.otherCollider, &groundCollider);
    EXPECT_EQ(hit.gameObject, &ground);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.otherTag, "terrain");
    EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);
    EXPECT_GT(hit.normal.y, 0.99f);          // from the ground toward the crate
    EXPECT_GT(hit.relativeVelocity.y, 3.0f); // the ground rushes up at the falling crate
    EXPECT_GT(hit.impulse.y, 0.0f);
    // At rest, the impulse of one step carries the crate's weight.
    EXPECT_NEAR(crateRec.last.impulse.y, 3.0f * 9.81f * 0.02f, 0.1f);
    // The ground hears the same contact mirrored: the other side is now the crate with its body,
    // and normal and impulse change sign.
    const Collision& seen = groundRec.first;
    EXPECT_EQ(seen.otherTag, "building");
    EXPECT_EQ(seen.rigidbody, &rb);
    EXPECT_LT(seen.normal.y, -0.99f);
    EXPECT_LT(seen.impulse.y, 0.0f);

    // Moving the crate well clear ends the contact, and a single step must be enough to report it.
    // The lists are compared whole, so a repeated enter would fail too.
    rb.setPosition(Vec3(0, 10, 0));
    run(scene, 1);
    EXPECT_EQ(crateRec.events, (std::vector<std::string>{"enter terrain", "exit terrain"}));
    EXPECT_EQ(groundRec.events, (std::vector<std::string>{"enter building", "exit building"}));
}

TEST(Contacts, TriggersReportEnterAndExitAndDoNotPush) {
    Scene scene("t");
    auto& zone = object(scene, "zone", Vec3(0, 0, 10), "obs_ball");
    zone.addComponent<BoxCollider>(Vec3(4, 4, 2)).setTrigger(true);
    auto& zoneRec = zone.addComponent<Recorder>();
    auto& plane = object(scene, "plane", Vec3(0, 0, 0), "aircraft");
    plane.addComponent<SphereCollider>(0.5f);
    auto& rb = plane.addComponent<RigidBody>();
    rb.setUseGravity(false);
    rb.setVelocity(Vec3(0, 0, 10));
    auto& planeRec = plane.addComponent<Recorder>();

    // At 0.2 units per step the ball ends near z = 40. It overlaps the zone, which spans z 9 to
    // 11, while its centre is between 8.5 and 11.5, so both enter and exit fall inside the run.
    run(scene, 200);
    EXPECT_EQ(planeRec.events, (std::vector<std::string>{"trigger-enter obs_ball", "trigger-exit obs_ball"}));
    EXPECT_EQ(zoneRec.events, (std::vector<std::string>{"trigger-enter aircraft", "trigger-exit aircraft"}));
    // With gravity off, an unchanged speed shows that the zone gave no impulse to the ball.
    EXPECT_NEAR(rb.velocity().z, 10.0f, 1e-4f);
    EXPECT_FALSE(planeRec.seenCollision);
}

TEST(Contacts, TriggerOnABodyHearsStaticTerrain) {
    // The aircraft's main trigger is a child of its body and must notice the terrain.
    Scene scene("t");
    auto& ground = object(scene, "ground", Vec3(0, -1, 0), "terrain");
    ground.addComponent<BoxCollider>(Vec3(100, 2, 100));
    auto& root = object(scene, "aircraft", Vec3(0, 3, 0), "aircraft");
    root.addComponent<RigidBody>();
    auto& rootRec = root.addComponent<Recorder>();
    // The sensor has no RigidBody of its own; its collider rides on the root's body. The trigger
    // event is therefore expected on both the sensor's object and the root's object.
    auto& sensor = scene.createObject("sensor", &root.transform());
    sensor.tag = "aircraft";
    // Reaches 1.5 below the root, lower than the wheel: it overlaps the ground at rest.
    sensor.addComponent<BoxCollider>(Vec3(2, 3, 2)).setTrigger(true);
    auto& sensorRec = sensor.addComponent<Recorder>();
    // The wheel is the only solid collider on the body, so it alone stops the fall. Its bottom is
    // 1.4 below the root, so the root rests at y = 1.4 and the sensor dips to -0.1.
    auto& wheel = scene.createObject("wheel", &root.transform());
    wheel.transform().setLocalPosition(Vec3(0, -1, 0));
    wheel.addComponent<SphereCollider>(0.4f);
    run(scene, 100);
    EXPECT_EQ(sensorRec.count("trigger-enter terrain"), 1);
    EXPECT_EQ(rootRec.count("trigger-enter terrain"), 1);
    EXPECT_EQ(rootRec.count("enter terrain"), 1); // the wheel's contact
}

TEST(Contacts, FastProjectilesHitThinZonesOnBothSides) {
    struct Case {
        const char* name;
        bool projectileTrigger;
        bool zoneTrigger;
        bool zoneOnBody;
    } cases[] = {
        {"trigger round, trigger zone on a body", true, true, true},
        {"trigger round, solid static plate", true, false, false},
        {"trigger round, solid zone among a body's colliders", true, false, true},
        {"solid round, trigger zone on a body", false, true, true},
        {"solid round, solid static plate", false, false, false},
    };
    // Fresh scenes for each case keep pairs and counts from leaking between cases; `c.name` tells
    // which case failed.
    for (const Case& c : cases) {
        Scene scene("t");
        GameObject* zoneObject = nullptr;
        Recorder* bodyRec = nullptr;
        if (c.zoneOnBody) {
            auto& aircraft = object(scene, "aircraft", Vec3(0, 0, 50), "aircraft");
            auto& body = aircraft.addComponent<RigidBody>();
            body.setUseGravity(false);
            // The body's own box sits 5 units above the line of flight, so the round can only meet
            // the tail. It also makes the tail one of several colliders on the same body.
            aircraft.addComponent<BoxCollider>(Vec3(1, 1, 1), Vec3(0, 5, 0));
            bodyRec = &aircraft.addComponent<Recorder>();
            zoneObject = &scene.createObject("tail", &aircraft.transform());
        } else {
            zoneObject = &object(scene, "plate", Vec3(0, 0, 50));
        }
        // Set after the branches so that a plate and a tail report the same tag, and the expected
        // strings do not depend on `zoneOnBody`.
        zoneObject->tag = "ac_tail";
        // Only 0.1 thick, from z 49.95 to 50.05, far less than the round covers in one step.
        zoneObject->addComponent<BoxCollider>(Vec3(2, 2, 0.1f)).setTrigger(c.zoneTrigger);
        auto& zoneRec = zoneObject->addComponent<Recorder>();

        auto& round = object(scene, "round", Vec3(0, 0, 3.3f), "bullit");
        auto& rb = round.addComponent<RigidBody>();
        rb.setMass(0.1f);
        rb.setUseGravity(false);
        rb.setContinuousCollision(true);
        round.addComponent<SphereCollider>(0.05f).setTrigger(c.projectileTrigger);
        auto& roundRec = round.addComponent<Recorder>();
        rb.setVelocity(Vec3(0, 0, 1000)); // 20 units per step
        run(scene, 4);

        // One trigger in the pair is enough to make both sides hear trigger events; collision
        // events need both to be solid.
        const bool trigger = c.projectileTrigger || c.zoneTrigger;
        const std::string onRound = trigger ? "trigger-enter ac_tail" : "enter ac_tail";
        const std::string onZone = trigger ? "trigger-enter bullit" : "enter bullit";
        EXPECT_EQ(roundRec.count(onRound), 1) << c.name;
        EXPECT_EQ(zoneRec.count(onZone), 1) << c.name;
        // The aircraft's recorder must also hear hits on its child's collider. `bodyRec` stays
        // null for the static plate, which has no body to report to.
        if (bodyRec) EXPECT_EQ(bodyRec->count(onZone), 1) << c.name;
        if (trigger) {
            EXPECT_GT(round.transform().position().z, 60.0f) << c.name; // flew on
        } else {
            EXPECT_LT(round.transform().position().z, 50.0f) << c.name; // stopped by the plate
            EXPECT_NEAR(roundRec.first.point.z, 49.95f, 0.1f) << c.name;
        }

        // Without the swept test the same shot passes unseen.
        Scene control("control");
        auto& plate = object(control, "plate", Vec3(0, 0, 50), "ac_tail");
        plate.addComponent<BoxCollider>(Vec3(2, 2, 0.1f)).setTrigger(c.zoneTrigger);
        auto& plateRec = plate.addComponent<Recorder>();
        auto& slow = object(control, "round", Vec3(0, 0, 3.3f), "bullit");
        // This body leaves continuous collision off. Its centre goes from z = 43.3 after two steps
        // to 63.3 after three, so no step ends with it touching the plate.
        auto& srb = slow.addComponent<RigidBody>();
        srb.setUseGravity(false);
        slow.addComponent<SphereCollider>(0.05f).setTrigger(c.projectileTrigger);
        srb.setVelocity(Vec3(0, 0, 1000));
        run(control, 4);
        EXPECT_TRUE(plateRec.events.empty()) << c.name;
    }
}

namespace {

/// Destroys whatever touches its object, and itself with it when asked.
struct Destroyer : Component {
    bool alsoSelf = false;
    int hits = 0;
    // `c.gameObject` is the other object. With `alsoSelf` set, both ends of the contact are
    // destroyed while its event is still being delivered.
    void onCollisionEnter(const Collision& c) override {
        ++hits;
        scene().destroy(*c.gameObject);
        if (alsoSelf) scene().destroy(gameObject());
    }
};

} // namespace

TEST(Contacts, DestroyingObjectsInsideCallbacksIsSafe) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("t");
    auto& ground = object(scene, "ground", Vec3(0, -1, 0), "terrain");
    ground.addComponent<BoxCollider>(Vec3(100, 2, 100));
    auto& destroyer = ground.addComponent<Destroyer>();
    auto& groundRec = ground.addComponent<Recorder>();
    // The log belongs to the test, so the crates' lines outlive their Recorders, which are
    // destroyed with them.
    std::vector<std::string> log;
    // Crates stand 3 units apart so they never touch each other, and start 0.1 above the ground so
    // all land well within the 20 ticks.
    for (int i = 0; i < 3; ++i) {
        auto& b =
            object(scene, "crate" + std::to_string(i), Vec3(static_cast<float>(i) * 3.0f, 0.6f, 0), "crate");
        b.addComponent<BoxCollider>(Vec3(1.0f));
        b.addComponent<RigidBody>();
        b.addComponent<Recorder>(&log);
    }
    for (int i = 0; i < 20; ++i) engine.tick(0.02f);
    EXPECT_EQ(destroyer.hits, 3);
    EXPECT_EQ(scene.find("crate0"), nullptr);
    EXPECT_EQ(scene.find("crate2"), nullptr);
    // Every crate heard its own landing once; no exit reached a destroyed crate.
    EXPECT_EQ(log.size(), 3u);
    // The ground's Recorder still gets each enter although the Destroyer beside it destroys the
    // crate during the same contact.
    EXPECT_EQ(groundRec.count("enter crate"), 3);
    EXPECT_EQ(PhysicsWorld::of(scene).bodyCount(), 0);

    // A collider destroyed together with its partner in the same callback.
    auto& a = object(scene, "a", Vec3(0, 3, 0), "crate");
    a.addComponent<BoxCollider>(Vec3(1.0f));
    a.addComponent<RigidBody>();
    // The ground survived the first part because this flag was off. After the next ticks it is
    // gone too, so `destroyer` and `groundRec` must not be read again.
    destroyer.alsoSelf = true;
    for (int i = 0; i < 60; ++i) engine.tick(0.02f);
    EXPECT_EQ(scene.find("a"), nullptr);
    EXPECT_EQ(scene.find("ground"), nullptr);
    EXPECT_EQ(PhysicsWorld::of(scene).colliderCount(), 0);
}

TEST(Contacts, LayersThatIgnoreEachOtherPassThrough) {
    Scene scene("t");
    auto& ground = object(scene, "ground", Vec3(0, -1, 0), "terrain");
    ground.addComponent<BoxCollider>(Vec3(100, 2, 100));
    // The ground's layer is set after its collider is added, the ghost's before. The ignore rule
    // must hold for both orders.
    ground.layer = 4;
    auto& ghost = object(scene, "ghost", Vec3(0, 1, 0));
    ghost.layer = 9;
    ghost.addComponent<BoxCollider>(Vec3(1.0f));
    ghost.addComponent<RigidBody>();
    // The control crate keeps the default layer and must come to rest with its centre half its
    // side above the ground, while the ghost falls through.
    auto& solid = object(scene, "solid", Vec3(5, 1, 0));
    solid.addComponent<BoxCollider>(Vec3(1.0f));
    solid.addComponent<RigidBody>();
    Physics::ignoreLayerCollision(scene, 4, 9);
    // Asked with the layers swapped, since the rule applies to the pair and not to an order.
    EXPECT_FALSE(Physics::layersCollide(scene, 9, 4));
    run(scene, 60);
    EXPECT_LT(ghost.transform().position().y, -1.0f);
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.05f);
}

namespace {

/// Hears trigger stays only; every other callback is the base one.
struct StayCounter : Component {
    void onTriggerStay(Collider&) override { ++stays; }
    int stays = 0;
};

} // namespace

// A component that does not override a callback is left out of that kind of event once the base
// version has run; the callbacks it does override, and its neighbours' callbacks, keep coming.
TEST(Contacts, ComponentsWithoutACallbackAreLeftOutOfThatEvent) {
    Scene scene("t");
    auto& ground = object(scene, "ground", Vec3(0, -1, 0), "terrain");
    ground.addComponent<BoxCollider>(Vec3(100, 2, 100));
    // The zone reaches up to y = 2.5, just where the crate's underside starts. The crate is thus
    // inside it almost from the first step and enters it before it lands, which fixes the event
    // order below.
    auto& zone = object(scene, "zone", Vec3(0, 0.5f, 0), "zone");
    zone.addComponent<BoxCollider>(Vec3(4.0f)).setTrigger(true);
    auto& crate = object(scene, "crate", Vec3(0, 3, 0), "building");
    crate.addComponent<BoxCollider>(Vec3(1.0f));
    crate.addComponent<RigidBody>();
    auto& counter = crate.addComponent<StayCounter>();
    auto& recorder = crate.addComponent<Recorder>();
    auto& plain = crate.addComponent<StayCounter>();
    run(scene, 60);
    using E = Component::ContactEvent;
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"trigger-enter zone", "enter terrain"}));
    // Recorder counts collision stays, which begin only on landing after about 36 of the 60 steps.
    // StayCounter counts trigger stays, which run nearly the whole time, hence the higher bound.
    EXPECT_GT(recorder.stays, 20);
    EXPECT_GT(counter.stays, 50);
    EXPECT_EQ(plain.stays, counter.stays);
    for (StayCounter* c : {&counter, &plain}) {
        EXPECT_TRUE(c->listensTo(E::TriggerStay));
        // Entering the zone and landing have already called the base versions of these three, so
        // the component no longer listens to them.
        EXPECT_FALSE(c->listensTo(E::TriggerEnter));
        EXPECT_FALSE(c->listensTo(E::CollisionEnter));
        EXPECT_FALSE(c->listensTo(E::CollisionStay));
        EXPECT_TRUE(c->listensTo(E::TriggerExit)); // never sent yet
    }
    EXPECT_TRUE(recorder.listensTo(E::CollisionStay));
    EXPECT_FALSE(recorder.listensTo(E::TriggerStay));
    // Moving the zone away sends the first trigger exit. It reaches the base version in
    // StayCounter, and only then does `listensTo` turn false for it.
    zone.transform().setPosition(Vec3(50, 40, 0));
    run(scene, 5);
    EXPECT_EQ(recorder.count("trigger-exit zone"), 1);
    EXPECT_FALSE(counter.listensTo(E::TriggerExit));
}
