/*
 * Checks the transform tree: conversion between local and world space, changes of parent, removal
 * of children and the change stamp. Most cases build a small parent and child, change one of them
 * and read the other in world space, with numbers simple enough to work out by hand. Forward is
 * +z, and a yaw of 90 degrees turns it to +x.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"

using namespace engine;

namespace {
// Compares each component on its own, so a failure shows which axis is off.
void expectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
} // namespace

TEST(TransformTree, WorldAndLocalConversions) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("T");
    GameObject& plane = scene.createObject("Plane");
    plane.transform().setPosition({10, 0, 0});
    plane.transform().setEulerAngles({0, 90, 0}); // facing east
    plane.transform().setLocalScale(Vec3(2.0f));
    GameObject& gun = scene.createObject("Gun", &plane.transform());
    gun.transform().setLocalPosition({0, 0, 1}); // one unit ahead in the plane's axes

    // One unit ahead is doubled by the plane's scale and turned to +x: 10 + 2 = 12.
    expectVec(gun.transform().position(), {12, 0, 0});
    expectVec(gun.transform().forward(), {1, 0, 0});
    expectVec(plane.transform().right(), {0, 0, -1});
    // The point (1, 0, 0) is scaled to 2 and turned to (0, 0, -2), then moved by the plane's
    // position.
    expectVec(plane.transform().transformPoint({1, 0, 0}), {10, 0, -2});
    expectVec(plane.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
    expectVec(plane.transform().transformDirection({0, 0, 1}), {1, 0, 0});
    expectVec(plane.transform().inverseTransformDirection({1, 0, 0}), {0, 0, 1});
    // transformVector applies the scale and gives length 2, while transformDirection above just
    // turns and keeps length 1.
    expectVec(plane.transform().transformVector({0, 0, 1}), {2, 0, 0});
    expectVec(gun.transform().lossyScale(), {2, 2, 2});
    // The fourth component of 1 makes the matrix apply its translation, so the result must equal
    // transformPoint.
    Vec4 m = plane.transform().localToWorldMatrix() * Vec4(1, 0, 0, 1);
    expectVec(Vec3(m), {10, 0, -2});

    gun.transform().setPosition({10, 5, 0});
    // The world offset of 5 is divided by the parent's scale of 2; the yaw does not affect y.
    expectVec(gun.transform().localPosition(), {0, 2.5f, 0});
    gun.transform().setRotation(eulerToQuat({0, 0, 0}));
    // No rotation in the world under a parent turned by 90 means -90 locally, which is reported as
    // 270.
    expectVec(gun.transform().localEulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST(TransformTree, ReparentingKeepsWorldPoseOrLocalValues) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("T");
    GameObject& a = scene.createObject("A");
    a.transform().setPosition({0, 10, 0});
    a.transform().setEulerAngles({0, 90, 0});
    GameObject& b = scene.createObject("B");
    b.transform().setPosition({5, 0, 0});

    // By default the world pose is kept and the local values are worked out anew, so b still faces
    // +z under a parent that faces +x.
    b.transform().setParent(&a.transform());
    expectVec(b.transform().position(), {5, 0, 0});
    expectVec(b.transform().forward(), {0, 0, 1});
    EXPECT_EQ(a.transform().childCount(), 1);
    EXPECT_EQ(b.transform().parent(), &a.transform());

    // With false the local values are kept and the world pose changes. Under a, the local position
    // is (0, -10, 5); detached, that becomes b's world position, and attaching it again brings it
    // back to (5, 0, 0).
    b.transform().setParent(nullptr, false);
    EXPECT_EQ(a.transform().childCount(), 0);
    b.transform().setParent(&a.transform(), false);
    Vec3 local = b.transform().localPosition();
    expectVec(b.transform().position(), a.transform().transformPoint(local));

    // Cycles are refused.
    a.transform().setParent(&b.transform());
    // b already hangs below a, so making a its child would close a loop; the call leaves a without
    // a parent.
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_TRUE(b.transform().isChildOf(a.transform()));
    EXPECT_EQ(a.transform().find("B"), &b.transform());
    EXPECT_EQ(&b.transform().root(), &a.transform());
}

TEST(TransformTree, DestroyedChildLeavesItsParent) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("T");
    GameObject& a = scene.createObject("A");
    GameObject& b = scene.createObject("B", &a.transform());
    scene.destroy(b);
    engine.tick(0.02f);
    // Once the destruction has been carried out in the tick, the parent must no longer list the
    // child.
    EXPECT_EQ(a.transform().childCount(), 0);
    EXPECT_EQ(a.findChild("B"), nullptr);
}

TEST(TransformTree, LookAtAndRotate) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("T");
    Transform& t = scene.createObject("A").transform();
    t.lookAt({-5, 0, 0});
    expectVec(t.forward(), {-1, 0, 0});
    // Headings are signed: +z is 0, so facing -x gives -90 and not 270.
    EXPECT_NEAR(headingDeg(t.forward()), -90.0f, 1e-3f);
    t.setRotation(identityQuat());
    t.rotate({0, 90, 0});
    expectVec(t.forward(), {1, 0, 0});
    // With true the movement is along the object's own axes, so 2 units ahead while facing +x
    // changes x.
    t.translate({0, 0, 2}, true);
    expectVec(t.position(), {2, 0, 0});
}

// Every change of local values or parent gives the transform a newer stamp; reads do not.
TEST(TransformTree, EveryLocalChangeAdvancesTheStamp) {
    Scene scene("t");
    auto& a = scene.createObject("a");
    auto& b = scene.createObject("b");
    Transform& t = b.transform();
    // The entries run in order on one transform, so each starts from the state the previous one
    // left. The last detaches the parent that the one before it attached. None of the lambdas
    // captures anything, which lets them convert to plain function pointers.
    const std::pair<const char*, void (*)(Transform&, Transform&)> changes[] = {
        {"local position", [](Transform& x, Transform&) { x.setLocalPosition(Vec3(1, 2, 3)); }},
        {"local rotation", [](Transform& x, Transform&) { x.setLocalRotation(eulerToQuat(Vec3(0, 30, 0))); }},
        {"local scale", [](Transform& x, Transform&) { x.setLocalScale(Vec3(2.0f)); }},
        {"position", [](Transform& x, Transform&) { x.setPosition(Vec3(4, 0, 0)); }},
        {"rotation", [](Transform& x, Transform&) { x.setRotation(eulerToQuat(Vec3(10, 0, 0))); }},
        {"euler angles", [](Transform& x, Transform&) { x.setEulerAngles(Vec3(0, 0, 45)); }},
        {"local euler angles", [](Transform& x, Transform&) { x.setLocalEulerAngles(Vec3(0, 5, 0)); }},
        {"translate", [](Transform& x, Transform&) { x.translate(Vec3(1, 0, 0)); }},
        {"rotate", [](Transform& x, Transform&) { x.rotate(Vec3(0, 10, 0)); }},
        {"rotate in world axes", [](Transform& x, Transform&) { x.rotate(Vec3(0, 10, 0), false); }},
        {"look at", [](Transform& x, Transform&) { x.lookAt(Vec3(50, 3, 9)); }},
        {"parent", [](Transform& x, Transform& p) { x.setParent(&p); }},
        {"parent kept local", [](Transform& x, Transform&) { x.setParent(nullptr, false); }},
    };
    for (const auto& [what, change] : changes) {
        // Taken anew for each entry, so one that fails to advance the stamp cannot hide behind an
        // earlier change.
        const std::uint64_t before = t.localStamp();
        (void)t.position();
        (void)t.rotation();
        EXPECT_EQ(t.localStamp(), before) << what;
        change(t, a.transform());
        EXPECT_GT(t.localStamp(), before) << what;
    }
}
