/*
 * Checks collider shapes and the bodies they belong to by letting a physics scene run and looking
 * where things end up. Most tests build a static ground, drop or push a body, advance a fixed
 * number of steps and compare its height, speed or contacts with values that follow from the
 * shapes' sizes. Others cast rays to see where a collider is and which body it reports. A collider
 * belongs to the nearest body on its own object or an ancestor and is static without one, so
 * several tests change that chain at run time.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/HeightfieldCollider.hpp"
#include "engine/physics/MeshCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsTestSupport.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/SphereCollider.hpp"

using namespace engine;
using physics_test::object;
using physics_test::Recorder;
using physics_test::run;

namespace {

/// A flat 11 x 11 heightfield of height 5 with 4-unit cells, its first sample at (100, -2, 200):
/// it covers x 100..140 and z 200..240 with its surface at y = 3.
HeightfieldCollider& plateau(Scene& scene) {
    auto& g = object(scene, "terrain", Vec3(100, -2, 200), "terrain");
    auto& hf = g.addComponent<HeightfieldCollider>();
    EXPECT_TRUE(hf.setHeights(11, 11, std::vector<float>(121, 5.0f), 4.0f, 4.0f));
    return hf;
}

// The size is the full edge length, so the default box rests with its centre 0.5 above a surface.
// Returns the body, through which the tests read position and velocity.
RigidBody& box(Scene& scene, const char* name, Vec3 pos, Vec3 size = Vec3(1.0f)) {
    auto& g = object(scene, name, pos, name);
    g.addComponent<BoxCollider>(size);
    return g.addComponent<RigidBody>();
}

} // namespace

TEST(Heightfield, BoxComesToRestOnTheSurface) {
    Scene scene("t");
    plateau(scene);
    RigidBody& inside = box(scene, "inside", Vec3(120, 10, 220));
    RigidBody& outside = box(scene, "outside", Vec3(95, 10, 220)); // west of the grid's first column
    run(scene, 200);
    // The surface at y = 3 plus half the box's height.
    EXPECT_NEAR(inside.transform().position().y, 3.5f, 0.03f);
    EXPECT_NEAR(inside.transform().position().x, 120.0f, 0.01f);
    EXPECT_LT(glm::length(inside.velocity()), 0.05f);
    // Beside the grid there is nothing to land on: the heightfield ends at its first column.
    EXPECT_LT(outside.transform().position().y, -20.0f);
}

TEST(Heightfield, SlopedGridIsPlacedSampleBySample) {
    Scene scene("t");
    auto& g = object(scene, "terrain", Vec3(0, 0, 0), "terrain");
    auto& hf = g.addComponent<HeightfieldCollider>();
    // Height rises with the column (x): h = 2 * column, 2-unit cells along x, 3-unit cells along z.
    std::vector<float> h;
    // Samples are passed row by row with the column varying fastest, so sample (col, row) stands
    // at row * 6 + col.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col) h.push_back(2.0f * static_cast<float>(col));
    ASSERT_TRUE(hf.setHeights(6, 4, h, 2.0f, 3.0f));
    // The last ray falls between samples: x = 7.5 lies three quarters of the way from column 3
    // (height 6) to column 4 (height 8), which gives 7.5.
    for (float x : {1.0f, 4.0f, 7.5f}) {
        auto hit = Physics::raycast(scene, Vec3(x, 50, 4), Vec3(0, -1, 0));
        ASSERT_TRUE(hit) << x;
        EXPECT_NEAR(hit->point.y, x, 1e-3f) << x; // 2 units of height per 2-unit cell
        EXPECT_EQ(hit->gameObject, &g);
    }
    EXPECT_FALSE(Physics::raycast(scene, Vec3(1, 50, 9.5f), Vec3(0, -1, 0))); // beyond the last row (z 9)
    // A 6 x 4 grid needs 24 samples, so five are refused.
    EXPECT_FALSE(hf.setHeights(6, 4, std::vector<float>(5, 0.0f), 1.0f, 1.0f));
    EXPECT_EQ(hf.columns(), 6);
}

// Raised patches of a 33 x 33 grid (blocks of eight cells) at block edges, the grid's corners and
// well inside, on ground below and above zero: each box rests on its patch, none falls through.
TEST(Heightfield, BoxesRestOnPatchesAtBlockEdgesAndCorners) {
    constexpr int N = 33;
    // The centres 8, 16 and 24 lie on block edges, 1 and 31 put a patch against the rim of the
    // grid, and (12, 5) lies inside a block. A patch reaches one sample to each side, so centres
    // must stay within 1..31.
    struct Patch {
        int column, row;
    } patches[] = {{8, 8}, {16, 24}, {1, 1}, {31, 31}, {1, 31}, {12, 5}};
    for (float ground : {-30.0f, 0.0f, 12.0f}) {
        Scene scene("t");
        std::vector<float> h(N * N, ground);
        for (const Patch& p : patches)
            for (int z = p.row - 1; z <= p.row + 1; ++z)
                for (int x = p.column - 1; x <= p.column + 1; ++x) h[z * N + x] = ground + 4.0f;
        auto& g = object(scene, "terrain", Vec3(-10, 0, 20), "terrain");
        // The object's vertical scale doubles the heights: ground lies at 2 * ground in the world
        // and a patch at 2 * (ground + 4). The boxes start with their centres at 2 * ground + 12,
        // which is 4 above the patches.
        g.transform().setLocalScale(Vec3(1.0f, 2.0f, 1.0f));
        ASSERT_TRUE(g.addComponent<HeightfieldCollider>().setHeights(N, N, h, 2.0f, 2.0f));
        std::vector<RigidBody*> boxes;
        for (const Patch& p : patches)
            boxes.push_back(&box(
                scene, "box", Vec3(-10.0f + 2.0f * p.column, 2.0f * ground + 12.0f, 20.0f + 2.0f * p.row)));
        // Column 24, row 12 belongs to no patch, so this box shows that the ground between them
        // holds as well.
        RigidBody& low =
            box(scene, "low", Vec3(-10.0f + 2.0f * 24, 2.0f * ground + 12.0f, 20.0f + 2.0f * 12));
        run(scene, 200);
        // For ground -30 a box on a patch rests at 2 * -26 + 0.5 = -51.5, and the low one at
        // -59.5.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            EXPECT_NEAR(boxes[i]->transform().position().y, 2.0f * (ground + 4.0f) + 0.5f, 0.05f)
                << "patch " << i << ", ground " << ground;
        EXPECT_NEAR(low.transform().position().y, 2.0f * ground + 0.5f, 0.05f) << ground;
    }
}

TEST(Colliders, ShapesRestAtTheirSize) {
    // The rest height is the distance from the shape's centre to its lowest point: half the box's
    // edge, the sphere's radius, half the capsule's full height of 3, and 0.25 for the hull.
    struct Case {
        const char* name;
        float restHeight;
    } cases[] = {{"box", 0.5f}, {"sphere", 0.75f}, {"capsule", 1.5f}, {"hull", 0.25f}};
    for (const Case& c : cases) {
        Scene scene("t");
        // Two units thick and centred at y = -1, so the top face is at 0 and heights can be read
        // directly.
        auto& ground = object(scene, "ground", Vec3(0, -1, 0), "terrain");
        ground.addComponent<BoxCollider>(Vec3(100, 2, 100));
        auto& g = object(scene, c.name, Vec3(0, 4, 0));
        std::string n = c.name;
        if (n == "box") g.addComponent<BoxCollider>(Vec3(1.0f));
        if (n == "sphere") g.addComponent<SphereCollider>(0.75f);
        // The last argument picks the axis, here y, so the capsule stands upright.
        if (n == "capsule") g.addComponent<CapsuleCollider>(0.5f, 3.0f, 1);
        if (n == "hull") {
            // A flat tetrahedron-like slab: its lowest vertices are 0.25 below the origin.
            g.addComponent<MeshCollider>(
                std::vector<Vec3>{{-1, -0.25f, -1}, {1, -0.25f, -1}, {0, -0.25f, 1}, {0, 0.25f, 0}},
                std::vector<std::uint32_t>{0, 1, 2, 0, 1, 3, 1, 2, 3, 2, 0, 3});
        }
        auto& rb = g.addComponent<RigidBody>();
        // Strong angular drag damps turning, which helps the capsule stay on its end; lying down
        // it would rest at its radius of 0.5.
        rb.setAngularDrag(5.0f);
        run(scene, 150);
        EXPECT_NEAR(g.transform().position().y, c.restHeight, 0.05f) << c.name;
    }
}

TEST(Colliders, StaticTriangleMeshStopsABody) {
    Scene scene("t");
    auto& floor = object(scene, "floor", Vec3(0, 1, 0), "terrain");
    // A flat sheet of two triangles without thickness. They share the diagonal through the middle,
    // exactly below the falling box, so the seam has to carry it too.
    floor.addComponent<MeshCollider>(
        std::vector<Vec3>{{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}},
        std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3});
    RigidBody& b = box(scene, "b", Vec3(0, 5, 0));
    run(scene, 150);
    // The sheet lies at y = 1 and the box adds half its edge.
    EXPECT_NEAR(b.transform().position().y, 1.5f, 0.05f);
}

TEST(Colliders, ChildCollidersJoinTheAncestorsBody) {
    Scene scene("t");
    auto& ground = object(scene, "ground", Vec3(0, -1, 0), "terrain");
    ground.addComponent<BoxCollider>(Vec3(100, 2, 100));
    auto& root = object(scene, "root", Vec3(0, 5, 0), "aircraft");
    // The body is added before any of its colliders; those added later, on the root or below it,
    // still join it.
    auto& rb = root.addComponent<RigidBody>();
    auto& rootRec = root.addComponent<Recorder>();
    // A wheel hanging 2 units below the root, on a grandchild.
    auto& strut = scene.createObject("strut", &root.transform());
    auto& wheel = scene.createObject("wheel", &strut.transform());
    wheel.transform().setLocalPosition(Vec3(0, -2, 0));
    auto& wheelCollider = wheel.addComponent<SphereCollider>(0.5f);
    auto& wheelRec = wheel.addComponent<Recorder>();
    root.addComponent<BoxCollider>(Vec3(4, 0.5f, 4));

    run(scene, 200);
    // The search for a body passes the strut, which has none, and ends at the root.
    EXPECT_EQ(wheelCollider.attachedRigidbody(), &rb);
    // The wheel carries the body: root at wheel radius + 2.
    EXPECT_NEAR(root.transform().position().y, 2.5f, 0.05f);
    // The wheel touches the ground at its radius. The root's own box ends at 2.5 - 0.25 = 2.25 and
    // stays clear of the ground.
    EXPECT_NEAR(wheel.transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(wheelRec.count("enter terrain"), 1);
    EXPECT_EQ(rootRec.count("enter terrain"), 1); // the body's object hears its children's contacts
    // The contact names the body's own collider that touched, so the root can tell that it was the
    // wheel.
    EXPECT_EQ(rootRec.first.collider, &wheelCollider);

    // A child with its own body is separate.
    auto& loose = scene.createObject("loose", &root.transform());
    loose.transform().setLocalPosition(Vec3(0, 3, 0));
    auto& looseCollider = loose.addComponent<BoxCollider>(Vec3(0.5f));
    auto& looseBody = loose.addComponent<RigidBody>();
    run(scene, 1);
    // The nearest body wins: the one on the object itself goes before the one on its parent, and
    // the wheel keeps the root's.
    EXPECT_EQ(looseCollider.attachedRigidbody(), &looseBody);
    EXPECT_EQ(wheelCollider.attachedRigidbody(), &rb);
}

// A wheel two links below its body: whichever link moves, and however, the body's shape follows
// (turned sideways the body tips onto its box; the wheel's radius keeps its own scale).
TEST(Colliders, MovingALinkBetweenAChildColliderAndItsBodyReshapesTheBody) {
    struct Case {
        const char* what;
        void (*move)(Transform& strut, Transform& wheel);
        // Where the root should rest after the move. Lowering by 1 puts the wheel 3 below the
        // root: 3 + 0.5 = 3.5. Scaling the strut by 1.5 gives the same, since 2 * 1.5 = 3 and the
        // radius stays 0.5. Turned sideways, the wheel holds one side at 0.5 while the box's far
        // edge lies on the ground, where its middle is 0.25 high; the root is halfway, at 0.375.
        float rootHeight;
    } cases[] = {
        {"strut lowered", [](Transform& s, Transform&) { s.setLocalPosition(Vec3(0, -1, 0)); }, 3.5f},
        {"strut placed in the world",
         [](Transform& s, Transform&) { s.setPosition(s.position() + Vec3(0, -1, 0)); }, 3.5f},
        {"strut turned sideways", [](Transform& s, Transform&) { s.setLocalEulerAngles(Vec3(0, 0, 90)); },
         0.375f},
        {"strut rotated", [](Transform& s, Transform&) { s.rotate(Vec3(0, 0, 90)); }, 0.375f},
        {"wheel lowered", [](Transform&, Transform& w) { w.setLocalPosition(Vec3(0, -3, 0)); }, 3.5f},
        {"strut scaled", [](Transform& s, Transform&) { s.setLocalScale(Vec3(1.5f)); }, 3.5f},
    };
    for (const Case& c : cases) {
        Scene scene("t");
        auto& ground = object(scene, "ground", Vec3(0, -1, 0), "terrain");
        ground.addComponent<BoxCollider>(Vec3(100, 2, 100));
        auto& root = object(scene, "root", Vec3(0, 5, 0), "aircraft");
        root.addComponent<RigidBody>().setAngularDrag(5.0f);
        auto& strut = scene.createObject("strut", &root.transform());
        auto& wheel = scene.createObject("wheel", &strut.transform());
        wheel.transform().setLocalPosition(Vec3(0, -2, 0));
        wheel.addComponent<SphereCollider>(0.5f);
        root.addComponent<BoxCollider>(Vec3(4, 0.5f, 4));
        run(scene, 150);
        // Confirms the starting shape first, so that the later height can come from the move
        // alone.
        EXPECT_NEAR(root.transform().position().y, 2.5f, 0.05f) << c.what;
        c.move(strut.transform(), wheel.transform());
        // A wheel lowered by 1 now reaches 1 unit into the ground, and the contact has to push the
        // whole body up.
        run(scene, 150);
        EXPECT_NEAR(root.transform().position().y, c.rootHeight, 0.05f) << c.what;
    }
}

TEST(Colliders, WithoutBodyTheyAreStaticAndMoveWhenTheirTransformDoes) {
    Scene scene("t");
    auto& wall = object(scene, "wall", Vec3(0, 0, 10));
    auto& c = wall.addComponent<BoxCollider>(Vec3(4, 4, 1));
    run(scene, 1);
    EXPECT_EQ(c.attachedRigidbody(), nullptr);
    // The near face is half the wall's depth in front of its centre: 10 - 0.5.
    EXPECT_NEAR(Physics::raycast(scene, Vec3(0), Vec3(0, 0, 1))->distance, 9.5f, 1e-3f);
    wall.transform().setPosition(Vec3(0, 0, 20));
    // One step lets the static collider follow its object before the ray is cast.
    run(scene, 1);
    EXPECT_NEAR(Physics::raycast(scene, Vec3(0), Vec3(0, 0, 1))->distance, 19.5f, 1e-3f);
    wall.setActive(false);
    // No step is run in between: switching the object off or on takes effect for the next query,
    // and so does the new centre below.
    EXPECT_FALSE(Physics::raycast(scene, Vec3(0), Vec3(0, 0, 1)));
    wall.setActive(true);
    EXPECT_TRUE(Physics::raycast(scene, Vec3(0), Vec3(0, 0, 1)));
    c.setCenter(Vec3(0, 0, 5));
    // The centre offset adds to the object's position: 20 + 5 - 0.5.
    EXPECT_NEAR(Physics::raycast(scene, Vec3(0), Vec3(0, 0, 1))->distance, 24.5f, 1e-3f);
}

TEST(Materials, FrictionAndBouncinessFollowTheMaterialsAtEveryStep) {
    auto slide = [](float friction, bool changeLater) {
        Scene scene("t");
        auto& ground = object(scene, "ground", Vec3(0, -1, 0), "terrain");
        auto& gc = ground.addComponent<BoxCollider>(Vec3(1000, 2, 1000));
        // Both surfaces get the same values, so averaging them or taking the smaller or larger
        // would give the same friction.
        gc.material() = PhysicsMaterial{friction, friction, 0.0f};
        auto& g = object(scene, "sled", Vec3(0, 0.5f, 0));
        auto& c = g.addComponent<BoxCollider>(Vec3(1.0f));
        c.material() = PhysicsMaterial{friction, friction, 0.0f};
        auto& rb = g.addComponent<RigidBody>();
        // Lets the sled settle, so that the contact exists before it is pushed.
        run(scene, 20);
        rb.setVelocity(Vec3(0, 0, 5));
        run(scene, 10);
        if (changeLater) {
            // Like a wheel brake: raised while the contact already exists.
            c.material().dynamicFriction = 1.0f;
            gc.material().dynamicFriction = 1.0f;
        }
        run(scene, 40);
        return rb.velocity().z;
    };
    // Without friction nothing slows the sled. With friction 1 it stops within the 50 steps after
    // the push.
    EXPECT_NEAR(slide(0.0f, false), 5.0f, 0.05f);
    EXPECT_LT(slide(1.0f, false), 0.05f);
    // Starts without friction, so it can stop just because the raised values reach a contact that
    // already exists.
    EXPECT_LT(slide(0.0f, true), 0.05f);

    auto bounce = [](float bounciness) {
        Scene scene("t");
        auto& ground = object(scene, "ground", Vec3(0, -1, 0));
        ground.addComponent<BoxCollider>(Vec3(100, 2, 100)).material().bounciness = bounciness;
        auto& g = object(scene, "ball", Vec3(0, 5, 0));
        g.addComponent<SphereCollider>(0.5f).material().bounciness = bounciness;
        g.addComponent<RigidBody>();
        float top = 0.0f;
        run(scene, 60); // lands after about 0.95 s
        for (int i = 0; i < 60; ++i) {
            // Steps one at a time to catch the highest point. Measuring starts after the landing,
            // so the drop height of 5 is not counted.
            run(scene, 1);
            top = std::max(top, g.transform().position().y);
        }
        return top;
    };
    // Height goes with the square of the rebound speed: at best 0.81 * 4.5 + 0.5, about 4.1, so
    // 2.5 leaves room for losses.
    EXPECT_GT(bounce(0.9f), 2.5f);
    // The resting centre is at 0.5, so staying below 0.6 means practically no rebound.
    EXPECT_LT(bounce(0.0f), 0.6f);
}

TEST(Colliders, BodiesAndCollidersCanComeAndGoAtRunTime) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("t");
    auto& root = object(scene, "root", Vec3(0, 10, 0));
    auto& rb = root.addComponent<RigidBody>();
    // Without gravity the body keeps its height and speed, so the ray can be aimed and the
    // velocity compared.
    rb.setUseGravity(false);
    rb.setVelocity(Vec3(0, 0, 5));
    engine.tick(0.02f);
    // A collider added later joins the moving body.
    auto& wing = scene.createObject("wing", &root.transform());
    wing.transform().setLocalPosition(Vec3(3, 0, 0));
    auto& wingCollider = wing.addComponent<BoxCollider>(Vec3(1.0f));
    // The collider finds its body as soon as it is added, before any tick.
    EXPECT_EQ(wingCollider.attachedRigidbody(), &rb);
    for (int i = 0; i < 10; ++i) engine.tick(0.02f);
    // Aimed straight down at the wing, 3 units beside the root and at the depth the root has
    // reached by now.
    auto hit = Physics::raycast(scene, Vec3(3, 20, root.transform().position().z), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, &rb);
    EXPECT_NEAR(rb.velocity().z, 5.0f, 1e-4f);

    // Without its body the collider stays where it is, static.
    scene.destroy(rb);
    // The body's removal has been carried out by the end of these ticks; the collider is then
    // looked at as a static one.
    engine.tick(0.02f);
    engine.tick(0.02f);
    EXPECT_EQ(wingCollider.attachedRigidbody(), nullptr);
    const Vec3 at = wing.transform().position();
    for (int i = 0; i < 10; ++i) engine.tick(0.02f);
    // Exact equality is meant: a static collider must not drift, though its body was moving at 5
    // units per second before.
    EXPECT_EQ(wing.transform().position(), at);
    hit = Physics::raycast(scene, at + Vec3(0, 10, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, nullptr);
    EXPECT_EQ(hit->collider, &wingCollider);
}

TEST(Colliders, KinematicBodiesPushDynamicOnes) {
    Scene scene("t");
    auto& pusher = object(scene, "pusher", Vec3(0, 0, 0));
    pusher.addComponent<BoxCollider>(Vec3(2.0f));
    auto& krb = pusher.addComponent<RigidBody>();
    // A kinematic body goes where its transform is set and is not moved by forces or contacts.
    krb.setKinematic(true);
    auto& crate = object(scene, "crate", Vec3(0, 0, 3));
    crate.addComponent<BoxCollider>(Vec3(1.0f));
    auto& rb = crate.addComponent<RigidBody>();
    // There is no floor here, so gravity would pull the crate out of the pusher's path.
    rb.setUseGravity(false);
    // Moves 0.1 per step and ends at 0.1 * 49 = 4.9. The two touch once the centres are 1 + 0.5 =
    // 1.5 apart, so pushing begins at about z = 1.5.
    for (int i = 0; i < 50; ++i) {
        pusher.transform().setPosition(Vec3(0, 0, 0.1f * static_cast<float>(i)));
        run(scene, 1);
    }
    // Compared exactly, because the crate's resistance must not shift the pusher at all.
    EXPECT_EQ(pusher.transform().position().z, 4.9f);
    // Touching shapes have centres 1.5 apart; 1.4 allows a small overlap while the pusher drives
    // into the crate.
    EXPECT_GT(crate.transform().position().z, 4.9f + 1.4f);
}
