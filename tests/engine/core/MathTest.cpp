/*
 * Pins down the conventions of the math helpers: axis directions, Euler order, angle ranges and
 * behaviour at degenerate inputs. Conversions are checked against hand-known axes and quaternion
 * components, then round-tripped. Rotations are compared by the angle between them, since one
 * rotation has two quaternions, while vectors are compared per component. The table of known
 * rotations drives the forward, inverse and look-rotation checks together, so a changed convention
 * shows up in several places.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.hpp"

using namespace engine;

namespace {

void expectVec(Vec3 actual, Vec3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Same rotation: q and -q are one rotation.
void expectSameRotation(Quat a, Quat b, float tolDeg = 0.05f) {
    EXPECT_LT(angleBetween(a, b), tolDeg);
}

// Forward and up together fix a rotation completely, so each row can also be rebuilt with
// lookRotation.
struct KnownRotation {
    const char* what;
    Vec3 euler;   // degrees, z then x then y
    Vec3 forward; // rotation * (0,0,1)
    Vec3 up;      // rotation * (0,1,0)
};

// Both the sine and the cosine of 45 degrees, about 0.7071.
const float h = std::sqrt(0.5f);

// Angles are written the way quatToEuler returns them, from 0 up to but not including 360, because
// the round trip compares them directly. A left yaw of 90 is therefore 270, and a pitch up of 30
// is 330.
const KnownRotation kKnown[] = {
    {"identity", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {"yaw right 90", {0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
    {"yaw left 90", {0, 270, 0}, {-1, 0, 0}, {0, 1, 0}},
    {"yaw 180", {0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
    {"yaw 45", {0, 45, 0}, {h, 0, h}, {0, 1, 0}},
    {"pitch down 90", {90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    {"pitch up 30", {330, 0, 0}, {0, 0.5f, std::sqrt(0.75f)}, {0, std::sqrt(0.75f), -0.5f}},
    {"roll 90 (left wing down)", {0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
    // Roll is applied first, then pitch, then yaw: the nose ends east and down.
    {"roll 90 pitch 45 yaw 90", {45, 90, 90}, {h, -h, 0}, {0, 0, 1}},
    {"pitch 30 yaw 90", {30, 90, 0}, {std::sqrt(0.75f), -0.5f, 0}, {0.5f, std::sqrt(0.75f), 0}},
};

} // namespace

TEST(Math, KnownEulerRotationsGiveKnownAxesAndRoundTrip) {
    for (const KnownRotation& k : kKnown) {
        SCOPED_TRACE(k.what);
        Quat q = eulerToQuat(k.euler);
        expectVec(q * kForward, k.forward);
        expectVec(q * kUp, k.up);
        Vec3 back = quatToEuler(q);
        expectSameRotation(eulerToQuat(back), q);
        // Stricter than comparing rotations: the angles themselves must come back, including the
        // row with pitch 90, where yaw and roll could otherwise be traded against each other.
        expectVec(back, k.euler, 0.01f);
        expectSameRotation(lookRotation(k.forward, k.up), q);
    }
}

TEST(Math, EulerOrderIsZThenXThenY) {
    Vec3 e{20, 35, 50};
    // Quaternion products apply from right to left, so the z turn on the right acts first and the
    // y turn last.
    Quat expected = angleAxis(e.y, kUp) * angleAxis(e.x, kRight) * angleAxis(e.z, kForward);
    expectSameRotation(eulerToQuat(e), expected);
    // A different order gives a different rotation, so the test above is meaningful.
    EXPECT_GT(
        angleBetween(eulerToQuat(e), angleAxis(e.z, kForward) * angleAxis(e.x, kRight) * angleAxis(e.y, kUp)),
        1.0f);
}

TEST(Math, QuatToEulerRangesAndGimbalLock) {
    // Pitches of 90 and -90 are gimbal lock: yaw and roll then turn about the same line, so many
    // angle pairs describe one rotation. Hence only the resulting rotation is compared here, not
    // the angles that went in.
    for (float x : {-80.0f, -30.0f, 0.0f, 45.0f, 89.0f, 90.0f, -90.0f}) {
        for (float y : {-170.0f, -10.0f, 0.0f, 100.0f, 359.0f}) {
            for (float z : {-120.0f, 0.0f, 60.0f, 179.0f}) {
                SCOPED_TRACE(testing::Message() << x << " " << y << " " << z);
                Quat q = eulerToQuat({x, y, z});
                Vec3 e = quatToEuler(q);
                for (float a : {e.x, e.y, e.z}) {
                    // Zero is allowed and 360 is not, so a negative input such as -170 has to come
                    // back in another form.
                    EXPECT_GE(a, 0.0f);
                    EXPECT_LT(a, 360.0f);
                }
                expectSameRotation(eulerToQuat(e), q, 0.2f);
            }
        }
    }
}

TEST(Math, HeadingIsAtan2OfDxDz) {
    struct Case {
        Vec3 d;
        float heading;
    } cases[] = {{{0, 0, 1}, 0},    {{1, 0, 0}, 90}, {{0, 5, -1}, 180},
                 {{-1, 0, 0}, -90}, {{1, 0, 1}, 45}, {{-3, 0, -3}, -135}};
    // The vertical part plays no role: (0, 5, -1) gives atan2(0, -1), which is 180. Headings are
    // signed, so west is -90, unlike the 270 that quatToEuler gives.
    for (auto& c : cases) EXPECT_NEAR(headingDeg(c.d), c.heading, 1e-4f);
    // The heading of a yawed forward equals the yaw.
    EXPECT_NEAR(headingDeg(eulerToQuat({0, 60, 0}) * kForward), 60.0f, 1e-3f);
}

TEST(Math, LookRotationAndSlerp) {
    Quat q = lookRotation({1, 0, 0}, kUp);
    expectVec(q * kForward, {1, 0, 0});
    expectVec(q * kRight, {0, 0, -1});
    // Straight up: still a valid rotation pointing up.
    expectVec(lookRotation({0, 3, 0}, kUp) * kForward, {0, 1, 0});
    // A zero vector has no direction, and the result is then the identity rotation.
    expectSameRotation(lookRotation({0, 0, 0}), identityQuat());

    Quat a = eulerToQuat({0, 0, 0});
    Quat b = eulerToQuat({0, 90, 0});
    expectSameRotation(slerp(a, b, 0.5f), eulerToQuat({0, 45, 0}));
    expectSameRotation(slerp(a, b, 0.0f), a);
    // The factor is clamped, so 2 ends at b instead of turning on to 180 degrees.
    expectSameRotation(slerp(a, b, 2.0f), b);
    // Shortest path even when the quaternions have opposite signs.
    expectSameRotation(slerp(a, -b, 0.5f), eulerToQuat({0, 45, 0}));
}

TEST(Math, AngleHelpers) {
    EXPECT_FLOAT_EQ(wrapDegrees360(-90.0f), 270.0f);
    EXPECT_FLOAT_EQ(wrapDegrees360(720.0f), 0.0f);
    EXPECT_FLOAT_EQ(wrapDegrees180(270.0f), -90.0f);
    // The upper end stays positive: 180 is not turned into -180.
    EXPECT_FLOAT_EQ(wrapDegrees180(180.0f), 180.0f);
    // The signed short way round: 10 - 350 is -340, and adding a full turn gives 20.
    EXPECT_FLOAT_EQ(deltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(deltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_NEAR(angleBetween(Vec3(1, 0, 0), Vec3(0, 0, 1)), 90.0f, 1e-4f);
    expectVec(fromToRotation({0, 0, 1}, {1, 0, 0}) * kForward, {1, 0, 0});
    // Opposite vectors have a zero cross product and so no unique turning axis; only the place
    // where forward ends up is checked.
    expectVec(fromToRotation({0, 0, 1}, {0, 0, -1}) * kForward, {0, 0, -1});
}

TEST(Math, KnownQuaternionComponents) {
    // Hand-computed: single-axis turns are (cos(a/2), axis * sin(a/2)); pitch 30 then yaw 90 is
    // qy(90) * qx(30).
    struct Case {
        // The scalar part w comes first, matching the argument order of the Quat constructor. In
        // the last row, w is cos 45 * cos 15 = 0.68301 and z is -(sin 45 * sin 15) = -0.18301.
        Vec3 euler;
        float w, x, y, z;
    } cases[] = {
        {{0, 90, 0}, 0.70711f, 0, 0.70711f, 0},
        {{90, 0, 0}, 0.70711f, 0.70711f, 0, 0},
        {{0, 0, 90}, 0.70711f, 0, 0, 0.70711f},
        {{0, 180, 0}, 0, 0, 1, 0},
        {{30, 90, 0}, 0.68301f, 0.18301f, 0.68301f, -0.18301f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << " " << c.euler.y << " " << c.euler.z);
        Quat q = eulerToQuat(c.euler);
        // A negative dot product means the opposite sign was returned, which would fail the
        // component checks although the rotation is the same.
        if (glm::dot(q, Quat(c.w, c.x, c.y, c.z)) < 0) q = -q; // q and -q are one rotation
        EXPECT_NEAR(q.w, c.w, 1e-4f);
        EXPECT_NEAR(q.x, c.x, 1e-4f);
        EXPECT_NEAR(q.y, c.y, 1e-4f);
        EXPECT_NEAR(q.z, c.z, 1e-4f);
        // The table components are rounded to five decimals, so the angles get a wider tolerance
        // than elsewhere.
        expectVec(quatToEuler(Quat(c.w, c.x, c.y, c.z)), c.euler, 0.02f);
    }
}
