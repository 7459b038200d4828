/*
 * Checks how a rigid body answers forces, torques, gravity, drag, mass settings and teleports by
 * stepping a scene and comparing the result with closed-form values. Most tests take a body from
 * freeBody, which has gravity and angular drag switched off, so that what changes its motion is
 * what the test does. Many run one step before they push, so that the body already exists in the
 * simulation. Expected numbers rest on a step of 0.02 s, so 50 steps make one second.
 */
#include <algorithm>
#include <array>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/PhysicsTestSupport.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/SphereCollider.hpp"

using namespace engine;
using physics_test::object;
using physics_test::run;

namespace {

// Returns a unit cube with neither gravity nor angular drag, so velocities change only through
// what the test applies. The scene owns the body, so the reference must not be used once the scene
// is gone.
RigidBody& freeBody(Scene& scene, Vec3 pos = Vec3(0.0f), float mass = 2.0f) {
    auto& g = object(scene, "body", pos);
    g.addComponent<BoxCollider>(Vec3(1.0f));
    auto& rb = g.addComponent<RigidBody>();
    rb.setMass(mass);
    rb.setUseGravity(false);
    rb.setAngularDrag(0.0f);
    return rb;
}

} // namespace

// The modes differ in whether mass and step length enter. A push of 4 on mass 2 gives 0.04 as a
// force, 0.08 as an acceleration, 2 as an impulse and 4 as a velocity change.
TEST(RigidBody, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expectedDv; // for a push of 4 along x on a body of mass 2 over one 0.02 s step
    } cases[] = {
        {ForceMode::Force, 4.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 4.0f * 0.02f},
        {ForceMode::Impulse, 4.0f / 2.0f},
        {ForceMode::VelocityChange, 4.0f},
    };
    for (const Case& c : cases) {
        Scene scene("t");
        RigidBody& rb = freeBody(scene);
        run(scene, 1);
        rb.addForce(Vec3(4.0f, 0.0f, 0.0f), c.mode);
        run(scene, 1);
        EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode);
        EXPECT_NEAR(rb.velocity().y, 0.0f, 1e-6f);
        // A force lasts one step only.
        run(scene, 1);
        EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode);
    }
}

// Fifty steps are one second, so the speed reaches 9.81. The fall is about 5 units; the bound of 4
// leaves room for the way the steps are summed. The floating body must not move at all, so it is
// compared exactly.
TEST(RigidBody, GravityMovesBodiesThatUseIt) {
    Scene scene("t");
    RigidBody& falling = freeBody(scene, Vec3(0, 0, 0));
    falling.setUseGravity(true);
    RigidBody& floating = freeBody(scene, Vec3(10, 0, 0));
    run(scene, 50);
    EXPECT_NEAR(falling.velocity().y, -9.81f, 1e-3f);
    EXPECT_LT(falling.transform().position().y, -4.0f);
    EXPECT_EQ(floating.velocity(), Vec3(0.0f));
    EXPECT_EQ(floating.transform().position(), Vec3(10, 0, 0));
}

// The step divides by 1 + dt * drag: 10 / 1.1 = 9.091. Subtracting 10% would give 9.0 and
// exponential decay 9.048, both well outside the tolerance.
TEST(RigidBody, DragDividesVelocityEachStep) {
    Scene scene("t");
    RigidBody& rb = freeBody(scene);
    rb.setDrag(5.0f);
    rb.setVelocity(Vec3(0, 0, 10));
    run(scene, 1);
    EXPECT_NEAR(rb.velocity().z, 10.0f / (1.0f + 0.02f * 5.0f), 1e-3f);
}

TEST(RigidBody, OffCentreForceTurnsTheWayTheCrossProductSays) {
    // Left-handed axes, torque = r x F: pushing the right side forward yaws left, pushing the nose
    // up pitches up, pushing the right wing up rolls the right wing up.
    struct Case {
        const char* name;
        Vec3 offset;
        Vec3 force;
        // A nonzero entry gives the sign the spin must have about that axis; a zero entry means
        // there must be no spin about it.
        Vec3 omegaSign;
    } cases[] = {
        {"right side pushed forward", Vec3(1, 0, 0), Vec3(0, 0, 5), Vec3(0, -1, 0)},
        {"nose pushed up", Vec3(0, 0, 1), Vec3(0, 5, 0), Vec3(-1, 0, 0)},
        {"right wing pushed up", Vec3(1, 0, 0), Vec3(0, 5, 0), Vec3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        Scene scene("t");
        RigidBody& rb = freeBody(scene);
        run(scene, 1);
        for (int i = 0; i < 10; ++i) {
            // The offset is added in world axes to the current centre of mass, so the lever arm,
            // and with it the torque, stays the same while the body moves and turns.
            rb.addForceAtPosition(c.force, rb.worldCenterOfMass() + c.offset);
            run(scene, 1);
        }
        const Vec3 w = rb.angularVelocity();
        for (int k = 0; k < 3; ++k) {
            if (c.omegaSign[k] == 0.0f) {
                EXPECT_NEAR(w[k], 0.0f, 1e-4f) << c.name;
            } else {
                // Multiplying by the expected sign turns both directions into one test for a
                // clearly positive value.
                EXPECT_GT(w[k] * c.omegaSign[k], 0.05f) << c.name;
            }
        }
        const Transform& t = rb.transform();
        // Two case names begin with 'r', so the forward force is what singles out the first case.
        // These three checks confirm that the visible rotation agrees with the sign of the angular
        // velocity.
        if (c.name[0] == 'r' && c.force.z > 0) EXPECT_LT(t.forward().x, -0.01f) << c.name; // nose swings left
        if (c.offset.z > 0) EXPECT_GT(t.forward().y, 0.01f) << c.name;                     // nose rises
        if (c.force.y > 0 && c.offset.x > 0) EXPECT_GT(t.right().y, 0.01f) << c.name;      // right wing rises
        // The same push through the centre of mass only translates.
        RigidBody& straight = freeBody(scene, Vec3(20, 0, 0));
        // This body joined a scene that was already running, so it gets a step of its own before
        // the push. It stands 20 units away so that the two cannot touch.
        run(scene, 1);
        straight.addForceAtPosition(c.force, straight.worldCenterOfMass());
        run(scene, 1);
        EXPECT_LT(glm::length(straight.angularVelocity()), 1e-5f) << c.name;
    }
}

// VelocityChange makes the torque a direct change in angular velocity, so the inertia of the cube
// does not enter the expected angle. After 0.2 rad forward.x is sin(0.2), about 0.199.
TEST(RigidBody, TorqueAboutUpMatchesAngleAxisSign) {
    Scene scene("t");
    RigidBody& rb = freeBody(scene);
    run(scene, 1);
    rb.addTorque(Vec3(0, 1, 0), ForceMode::VelocityChange);
    run(scene, 10);
    // +1 rad/s about y for 0.2 s: the same as angleAxis(+11.46 deg, up), which turns forward right.
    const Quat expected = angleAxis(0.2f * kRadToDeg, kUp);
    EXPECT_LT(angleBetween(rb.transform().rotation(), expected), 0.05f);
    EXPECT_GT(rb.transform().forward().x, 0.1f);
}

TEST(RigidBody, RelativeForceAndTorqueUseTheBodyAxes) {
    Scene scene("t");
    RigidBody& rb = freeBody(scene);
    // Set before the first step, so the body enters the simulation already turned, and its local
    // axes differ from the world axes when the pushes are converted.
    rb.transform().setRotation(angleAxis(90.0f, kUp)); // forward is now +x
    run(scene, 1);
    rb.addRelativeForce(Vec3(0, 0, 2), ForceMode::VelocityChange);
    rb.addRelativeTorque(Vec3(1, 0, 0), ForceMode::VelocityChange); // local x is world -z
    run(scene, 1);
    EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().z, 0.0f, 1e-4f);
    EXPECT_NEAR(rb.angularVelocity().z, -1.0f, 1e-3f);
}

// The centre of mass is the volume-weighted mean of the colliders, children included, until it is
// set by hand. Here that is (8 * 0 + 2 * -9) / 10 = -1.8, and it can be read before any step has
// run.
TEST(RigidBody, CentreOfMassFollowsVolumesAndCanBeMoved) {
    Scene scene("t");
    auto& root = object(scene, "root", Vec3(0.0f));
    auto& rb = root.addComponent<RigidBody>();
    rb.setUseGravity(false);
    rb.setAngularDrag(0.0f);
    root.addComponent<BoxCollider>(Vec3(2.0f), Vec3(0, 0, 0)); // volume 8 at the origin
    auto& tail = scene.createObject("tail", &root.transform());
    tail.transform().setLocalPosition(Vec3(0, 0, -9));
    tail.addComponent<BoxCollider>(Vec3(2.0f, 1.0f, 1.0f)); // volume 2 at z = -9
    EXPECT_NEAR(rb.centerOfMass().z, -9.0f * 2.0f / 10.0f, 1e-4f);
    EXPECT_NEAR(rb.worldCenterOfMass().z, -1.8f, 1e-4f);

    rb.setCenterOfMass(Vec3(0, 0, 1));
    run(scene, 1);
    EXPECT_NEAR(rb.worldCenterOfMass().z, 1.0f, 1e-4f);
    // Moving the centre of mass must not shift the object: position() still reports the object's
    // origin, 1 unit behind the new centre.
    EXPECT_NEAR(rb.position().z, 0.0f, 1e-5f);
    // A push at the object's origin is now behind the centre of mass: an upward push there
    // pitches the nose down (+x), while a push through the centre of mass does not turn it.
    rb.addForceAtPosition(Vec3(0, 10, 0), rb.position());
    run(scene, 1);
    EXPECT_GT(rb.angularVelocity().x, 0.0f);
    // The body is already spinning from the first push, so the second one is judged by the spin
    // staying unchanged, not by it being zero.
    const Vec3 before = rb.angularVelocity();
    rb.addForce(Vec3(0, 10, 0));
    run(scene, 1);
    EXPECT_NEAR(rb.angularVelocity().x, before.x, 1e-4f);

    // Gravity acts at the centre of mass: a free fall does not rotate the body.
    Scene fall("fall");
    auto& g = object(fall, "g", Vec3(0.0f));
    g.addComponent<BoxCollider>(Vec3(1.0f));
    auto& frb = g.addComponent<RigidBody>();
    // The centre of mass lies 3 units to the side of the collider. Were gravity applied at the
    // object's origin, that lever arm would roll the body about z.
    frb.setCenterOfMass(Vec3(3, 0, 0));
    run(fall, 50);
    EXPECT_LT(glm::length(frb.angularVelocity()), 1e-5f);
    EXPECT_LT(angleBetween(g.transform().rotation(), identityQuat()), 1e-3f);
}

TEST(RigidBody, InertiaTensorComesFromTheColliders) {
    Scene scene("t");
    auto& g = object(scene, "g", Vec3(0.0f));
    g.addComponent<BoxCollider>(Vec3(1.0f, 2.0f, 3.0f));
    auto& rb = g.addComponent<RigidBody>();
    // Mass 12 makes m/12 equal to 1, so the expected moments are plain sums of squares: 13, 10 and
    // 5.
    rb.setMass(12.0f);
    const Vec3 i = rb.inertiaTensor();
    // Solid box: I = m/12 (b^2 + c^2) per axis; compare as a sorted set, the principal axes may be permuted.
    std::array<float, 3> got{i.x, i.y, i.z}, want{4 + 9, 1 + 9, 1 + 4};
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-3f);

    // A tensor set by hand wins over the computed one and survives a change of mass. Only the
    // reset brings back the computed values, now for mass 24 and so doubled to 26, 20 and 10.
    rb.setInertiaTensor(Vec3(1.0f));
    EXPECT_EQ(rb.inertiaTensor(), Vec3(1.0f));
    rb.setMass(24.0f);
    EXPECT_EQ(rb.inertiaTensor(), Vec3(1.0f));
    rb.resetInertiaTensor();
    got = {rb.inertiaTensor().x, rb.inertiaTensor().y, rb.inertiaTensor().z};
    std::sort(got.begin(), got.end());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], 2.0f * want[k], 2e-3f);
}

// The limit applies at once when a velocity is set, before any step, and again in every step while
// torque builds up speed.
TEST(RigidBody, AngularSpeedNeverExceedsTheLimit) {
    Scene scene("t");
    RigidBody& rb = freeBody(scene);
    EXPECT_FLOAT_EQ(rb.maxAngularVelocity(), 7.0f);
    run(scene, 1);
    rb.setAngularVelocity(Vec3(0, 100, 0));
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 7.0f, 1e-4f);
    rb.setMaxAngularVelocity(8.5f);
    // The torque is strong enough to reach the limit within a few steps, so the last check proves
    // that the raised limit of 8.5 is in force and not the earlier 7.
    for (int i = 0; i < 30; ++i) {
        rb.addTorque(Vec3(50, 80, -30));
        run(scene, 1);
        EXPECT_LE(glm::length(rb.angularVelocity()), 8.5f + 1e-3f);
    }
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 8.5f, 1e-3f);
}

TEST(RigidBody, VelocityAtPointAddsTheSpin) {
    Scene scene("t");
    RigidBody& rb = freeBody(scene);
    run(scene, 1);
    rb.setVelocity(Vec3(0, 0, 3));
    rb.setAngularVelocity(Vec3(0, 2, 0));
    // The point lies 1 unit to the right of the centre of mass, where the spin takes 2 from the
    // forward speed: 3 - 2 = 1.
    const Vec3 v = rb.velocityAtPoint(rb.worldCenterOfMass() + Vec3(1, 0, 0));
    // w x r = (0,2,0) x (1,0,0) = (0,0,-2)
    EXPECT_NEAR(v.z, 1.0f, 1e-5f);
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
}

TEST(RigidBody, TransformsFollowBodiesAndTeleportsAreRead) {
    Scene scene("t");
    RigidBody& rb = freeBody(scene);
    rb.setVelocity(Vec3(1, 0, 0)); // before the body exists in the world: kept
    run(scene, 10);
    EXPECT_NEAR(rb.transform().position().x, 0.2f, 1e-4f);
    // A position written to the transform is picked up by the next step, which then moves the body
    // on by 1 * 0.02 to 50.02. The velocity survives the jump.
    rb.transform().setPosition(Vec3(50, 5, 0));
    run(scene, 1);
    EXPECT_NEAR(rb.transform().position().x, 50.02f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
    // Setting the position through the body updates the transform immediately, so no step is run
    // before the checks.
    rb.setPosition(Vec3(-3, 0, 0));
    EXPECT_EQ(rb.transform().position(), Vec3(-3, 0, 0));
    EXPECT_NEAR(rb.position().x, -3.0f, 1e-5f);
    rb.setRotation(angleAxis(30.0f, kRight));
    EXPECT_LT(angleBetween(rb.rotation(), angleAxis(30.0f, kRight)), 1e-3f);
}

TEST(RigidBody, EngineRunsOnePhysicsStepPerFixedStep) {
    // Finds the body in start() and uses it unchecked in fixedUpdate(), so it must share a game
    // object with a RigidBody and be started before the first fixed step.
    struct Pusher : Component {
        RigidBody* rb = nullptr;
        int steps = 0;
        void start() override { rb = gameObject().getComponent<RigidBody>(); }
        void fixedUpdate() override {
            ++steps;
            rb->addForce(Vec3(0, 0, 2));
        }
    };
    Engine engine;
    Scene& scene = engine.loadEmptyScene("t");
    RigidBody& rb = freeBody(scene);
    rb.setMass(1.0f);
    auto& pusher = rb.gameObject().addComponent<Pusher>();
    // 25 frames of 0.04 s make one second, or about 50 fixed steps.
    for (int i = 0; i < 25; ++i) engine.tick(0.04f); // two fixed steps per frame
    // Without this check the test could pass on nothing: zero steps would give an expected speed
    // of zero, which an unpushed body also has.
    ASSERT_GT(pusher.steps, 40);
    // Each fixed step pushes once and simulates once: v = steps * F/m * dt.
    EXPECT_NEAR(rb.velocity().z, static_cast<float>(pusher.steps) * 2.0f * Time::fixedDeltaTime(), 1e-3f);
}

// While kinematic the body must stay exactly in place despite its gravity flag and the force. The
// flag is remembered, so the body starts to fall once it is released.
TEST(RigidBody, KinematicBodiesIgnoreForcesAndGravity) {
    Scene scene("t");
    RigidBody& rb = freeBody(scene);
    rb.setUseGravity(true);
    rb.setKinematic(true);
    run(scene, 1);
    rb.addForce(Vec3(100, 0, 0));
    run(scene, 10);
    EXPECT_EQ(rb.transform().position(), Vec3(0.0f));
    rb.setKinematic(false);
    run(scene, 10);
    EXPECT_LT(rb.transform().position().y, -0.01f);
}

// One bad component makes the whole call a no-op. A NaN that got through would fail the exact
// comparisons at the end, since NaN equals nothing, itself included.
TEST(RigidBody, NonFiniteInputIsIgnored) {
    Scene scene("t");
    RigidBody& rb = freeBody(scene);
    run(scene, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rb.addForce(Vec3(nan, 0, 0));
    rb.addTorque(Vec3(0, std::numeric_limits<float>::infinity(), 0));
    rb.setVelocity(Vec3(0, nan, 0));
    rb.setPosition(Vec3(nan));
    run(scene, 5);
    EXPECT_EQ(rb.transform().position(), Vec3(0.0f));
    EXPECT_EQ(rb.velocity(), Vec3(0.0f));
}

// The three box sides differ, so the principal moments do too. With a gyroscopic term such a body
// would wobble and its components would drift; here they must stay constant for 100 steps. The
// spin of about 2.3 rad/s is well below the default limit of 7.
TEST(RigidBody, FreeSpinOfAnUnevenBodyKeepsItsAngularVelocity) {
    Scene scene("t");
    auto& g = object(scene, "slab", Vec3(0.0f));
    g.addComponent<BoxCollider>(Vec3(4.0f, 0.5f, 1.0f));
    auto& rb = g.addComponent<RigidBody>();
    rb.setUseGravity(false);
    rb.setAngularDrag(0.0f);
    rb.setAngularVelocity(Vec3(1.0f, 2.0f, 0.5f));
    run(scene, 100);
    EXPECT_NEAR(rb.angularVelocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(rb.angularVelocity().y, 2.0f, 1e-4f);
    EXPECT_NEAR(rb.angularVelocity().z, 0.5f, 1e-4f);
}
