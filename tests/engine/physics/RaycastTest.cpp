/*
 * Casts rays through small scenes and compares the hits with values worked out by hand from
 * collider positions and sizes. Hits are mostly compared as ordered lists of object names, so a
 * wrong order fails just as a missing or extra hit does. The tagged query is checked against the
 * general one, whose result is filtered by tag in the test itself. Where a body has to move, the
 * test sets its velocity, runs fixed steps and casts again from a new origin.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Math.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsTestSupport.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/SphereCollider.hpp"

using namespace engine;
using physics_test::object;
using physics_test::run;

namespace {

struct Row {
    const char* name;
    float z;
    int layer;
    bool trigger;
};

/// Boxes 1 unit deep along +z, created out of distance order.
void buildRow(Scene& scene) {
    // Creation order gives z = 30, 10, 15, 20, so a query that returned hits in creation order
    // would fail the sorted expectations.
    const Row rows[] = {
        {"far", 30, 0, false}, {"near", 10, 0, false}, {"zone", 15, 0, true}, {"middle", 20, 3, false}};
    for (const Row& r : rows) {
        // The name is passed twice because it also serves as the tag, which lets the tagged ray
        // test look these boxes up by the same strings.
        auto& g = object(scene, r.name, Vec3(0, 0, r.z), r.name);
        g.layer = r.layer;
        // The size is the full extent, so a box at z has its near face at z - 0.5: the ray from
        // the origin meets "near" at 9.5, "zone" at 14.5, "middle" at 19.5 and "far" at 29.5.
        g.addComponent<BoxCollider>(Vec3(2, 2, 1)).setTrigger(r.trigger);
    }
}

// Keeps the order of the hits, so comparing the result checks sorting and filtering at once.
std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.gameObject->name);
    return out;
}

} // namespace

TEST(Raycast, AllHitsSortedByDistanceAndFiltered) {
    Scene scene("t");
    buildRow(scene);
    // The two short lengths are picked around the near faces: 16 reaches "zone" at 14.5 but not
    // "middle" at 19.5, and 9 stops short of "near" at 9.5.
    struct Case {
        const char* what;
        float maxDistance;
        LayerMask mask;
        TriggerQuery triggers;
        std::vector<std::string> expected;
    } cases[] = {
        {"everything",
         std::numeric_limits<float>::infinity(),
         kAllLayers,
         TriggerQuery::Collide,
         {"near", "zone", "middle", "far"}},
        {"layer 3 masked out",
         1000.0f,
         kAllLayers & ~(1u << 3),
         TriggerQuery::Collide,
         {"near", "zone", "far"}},
        {"only layer 3", 1000.0f, 1u << 3, TriggerQuery::Collide, {"middle"}},
        {"triggers ignored", 1000.0f, kAllLayers, TriggerQuery::Ignore, {"near", "middle", "far"}},
        {"short ray", 16.0f, kAllLayers, TriggerQuery::Collide, {"near", "zone"}},
        {"too short", 9.0f, kAllLayers, TriggerQuery::Collide, {}},
    };
    // The direction has length 2 on purpose. The length limit must count world units, not
    // multiples of the direction: if 16 were scaled to 32, the "short ray" case would also return
    // "middle" and "far".
    for (const Case& c : cases)
        EXPECT_EQ(
            names(Physics::raycastAll(scene, Vec3(0), Vec3(0, 0, 2), c.maxDistance, c.mask, c.triggers)),
            c.expected)
            << c.what;

    // Starting at x = 0.5 stays within the boxes' half width of 1 and shows that the hit point
    // keeps the ray's own x instead of snapping to the box centre. The normal faces back towards
    // the origin, hence z = -1.
    const auto hits = Physics::raycastAll(scene, Vec3(0.5f, 0, 0), Vec3(0, 0, 1));
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_NEAR(hits[0].distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.z, 9.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, 0.5f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-4f);
    // The row has colliders but no bodies, so the hit carries a null rigidbody.
    EXPECT_EQ(hits[0].rigidbody, nullptr);
    EXPECT_EQ(hits[3].collider, hits[3].gameObject->getComponent<BoxCollider>());

    const auto nearest =
        Physics::raycast(scene, Vec3(0), Vec3(0, 0, 1), 1000.0f, kAllLayers, TriggerQuery::Ignore);
    // Stops the test here on a miss, because the next line dereferences the result.
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->gameObject->name, "near");
    // Nothing lies behind the origin, so the single ray reports no hit; a zero direction likewise
    // gives an empty list.
    EXPECT_FALSE(Physics::raycast(scene, Vec3(0), Vec3(0, 0, -1)));
    EXPECT_TRUE(Physics::raycastAll(scene, Vec3(0), Vec3(0.0f)).empty());
}

// Child colliders belong to the body on the root object: a hit on the tail names the tail as its
// game object but the root's body as its rigidbody.
TEST(Raycast, ReportsEachChildColliderOfABodyAndFollowsItsMotion) {
    Scene scene("t");
    auto& root = object(scene, "aircraft", Vec3(0, 0, 0), "aircraft");
    auto& rb = root.addComponent<RigidBody>();
    rb.setUseGravity(false);
    root.addComponent<SphereCollider>(0.5f);
    auto& tail = scene.createObject("tail", &root.transform());
    tail.tag = "ac_tail";
    tail.transform().setLocalPosition(Vec3(0, 0, -4));
    tail.addComponent<BoxCollider>(Vec3(1.0f));
    auto& wing = scene.createObject("wing", &root.transform());
    wing.tag = "ac_pwing";
    wing.transform().setLocalPosition(Vec3(-3, 0, 0));
    wing.addComponent<BoxCollider>(Vec3(1.0f)).setTrigger(true);

    // Along x = 0 the ray meets the tail first, at -4 - 0.5 = -4.5, which is 15.5 from the start,
    // then the sphere. The wing spans x from -3.5 to -2.5 and is missed.
    const auto hits = Physics::raycastAll(scene, Vec3(0, 0, -20), Vec3(0, 0, 1));
    ASSERT_EQ(names(hits), (std::vector<std::string>{"tail", "aircraft"}));
    EXPECT_EQ(hits[0].rigidbody, &rb);
    EXPECT_NEAR(hits[0].distance, 15.5f, 1e-3f);
    // The wing is a trigger and no trigger option is given, so this also fixes the default:
    // triggers are hit unless the caller asks to ignore them.
    const auto side = Physics::raycast(scene, Vec3(-3, 0, -20), Vec3(0, 0, 1));
    ASSERT_TRUE(side);
    EXPECT_EQ(side->gameObject->tag, "ac_pwing");

    // After the body moves, rays see it where the step left it.
    rb.setVelocity(Vec3(10, 0, 0));
    // Ten steps of 0.02 s at speed 10 carry the body 2 units along x. The wing then spans -1.5 to
    // -0.5 and the sphere 1.5 to 2.5, so the old ray at x = 0 passes between them.
    run(scene, 10);
    EXPECT_FALSE(Physics::raycast(scene, Vec3(0, 0, -20), Vec3(0, 0, 1)));
    const auto moved = Physics::raycastAll(scene, Vec3(2, 0, -20), Vec3(0, 0, 1));
    EXPECT_EQ(names(moved), (std::vector<std::string>{"tail", "aircraft"}));
}

// The ray starts at the centre of the plane's own trigger sphere and has no length limit. The
// ground is read from the last hit, the farthest one. Its box is 2 high and centred at y = -1, so
// its top is y = 0 and the height comes out as 5000.
TEST(Raycast, DownwardProbeFindsTerrainBelowTheAircraftAtAnyHeight) {
    Scene scene("t");
    auto& ground = object(scene, "ground", Vec3(0, -1, 0), "terrain");
    ground.addComponent<BoxCollider>(Vec3(1000, 2, 1000));
    auto& plane = object(scene, "plane", Vec3(0, 5000, 0), "aircraft");
    plane.addComponent<SphereCollider>(1.0f).setTrigger(true);
    const auto hits = Physics::raycastAll(scene, plane.transform().position(), Vec3(0, -1, 0));
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back().gameObject->tag, "terrain");
    EXPECT_NEAR(plane.transform().position().y - hits.back().point.y, 5000.0f, 1e-2f);
}

// A tagged ray sees the same hits as raycastAll keeps of that tag's solid colliders, including the
// tagged child colliders of a moving body and static ones; triggers of the tag are left out.
TEST(Raycast, TaggedRayKeepsTheHitsOfItsTagOnly) {
    Scene scene("t");
    buildRow(scene);
    // Body and child reuse the tags "far" and "near" of the static row, so those two tags match
    // both a static collider and one carried by a body.
    auto& body = object(scene, "body", Vec3(0, 0, 40), "far");
    body.addComponent<RigidBody>().setUseGravity(false);
    body.addComponent<SphereCollider>(0.5f);
    auto& child = scene.createObject("child", &body.transform());
    child.tag = "near";
    child.transform().setLocalPosition(Vec3(0, 0, 5));
    child.addComponent<BoxCollider>(Vec3(1.0f));
    auto& zone2 = object(scene, "zone2", Vec3(0, 0, 50), "near");
    zone2.addComponent<BoxCollider>(Vec3(2, 2, 1)).setTrigger(true);
    run(scene, 1);
    // "zone" marks only a trigger and "nothing" marks no object, so both must give an empty list.
    for (const char* tag : {"near", "far", "middle", "zone", "nothing"}) {
        std::vector<std::string> expected;
        for (const RaycastHit& h :
             Physics::raycastAll(scene, Vec3(0), Vec3(0, 0, 1), 1000.0f, kAllLayers, TriggerQuery::Ignore))
            if (h.gameObject->tag == tag) expected.push_back(h.gameObject->name);
        const auto hits = Physics::raycastTagged(scene, Vec3(0), Vec3(0, 0, 1), tag);
        EXPECT_EQ(names(hits), expected) << tag;
        for (const RaycastHit& h : hits) EXPECT_FALSE(h.collider->isTrigger()) << tag;
    }
    // "near" is static at 9.5 and "child" lies at 40 + 5 - 0.5 = 44.5; "zone2" has the tag too but
    // is a trigger.
    EXPECT_EQ(names(Physics::raycastTagged(scene, Vec3(0), Vec3(0, 0, 1), "near")),
              (std::vector<std::string>{"near", "child"}));
    // A limit of 35 keeps the box at 29.5 and drops the sphere, whose surface begins at 39.5.
    EXPECT_EQ(names(Physics::raycastTagged(scene, Vec3(0), Vec3(0, 0, 1), "far", 35.0f)),
              (std::vector<std::string>{"far"}));

    // A tagged body is seen where the last step left it.
    body.getComponent<RigidBody>()->setVelocity(Vec3(25, 0, 0));
    // 25 units/s over 0.2 s moves body and child to x = 5, clear of the static boxes, which end at
    // x = 1. The tag "near" therefore gives one hit on each of the two lines.
    run(scene, 10);
    EXPECT_EQ(names(Physics::raycastTagged(scene, Vec3(0), Vec3(0, 0, 1), "near")),
              (std::vector<std::string>{"near"}));
    EXPECT_EQ(names(Physics::raycastTagged(scene, Vec3(5, 0, 0), Vec3(0, 0, 1), "near")),
              (std::vector<std::string>{"child"}));
    EXPECT_EQ(names(Physics::raycastTagged(scene, Vec3(5, 0, 0), Vec3(0, 0, 1), "far")),
              (std::vector<std::string>{"body"}));
}

// Each origin is the centre of one convex collider, which must be reported neither at the start
// nor where the ray leaves it. Only the ground remains, with its top at -10 + 0.5 = -9.5, hence a
// distance of 9.5.
TEST(Raycast, RayStartingInsideAConvexColliderDoesNotHitIt) {
    Scene scene("t");
    auto& box = object(scene, "box", Vec3(0.0f), "inside");
    box.addComponent<BoxCollider>(Vec3(4.0f));
    auto& ball = object(scene, "ball", Vec3(10, 0, 0), "inside");
    ball.addComponent<SphereCollider>(2.0f);
    auto& ground = object(scene, "ground", Vec3(0, -10, 0), "terrain");
    ground.addComponent<BoxCollider>(Vec3(100, 1, 100));
    for (Vec3 origin : {Vec3(0.0f), Vec3(10, 0, 0)}) {
        const auto hits = Physics::raycastAll(scene, origin, Vec3(0, -1, 0));
        ASSERT_EQ(names(hits), std::vector<std::string>{"ground"});
        EXPECT_NEAR(hits[0].distance, 9.5f, 1e-3f);
    }
}
