/*
 * Checks where world points land in the picture, first with the projection functions on a plain
 * ViewSetup and then through a Camera component on an object. An unturned view looks along +z with
 * +x to the right and +y up. The two ways differ in their origin: worldToScreen counts y down from
 * the top, worldToScreenPoint up from the bottom.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Projection.hpp"

namespace engine {
namespace {

struct ScreenCase {
    const char* what;
    Vec3 cameraEuler;
    Vec3 point;
    int side;   // -1 left of centre, 0 centre, +1 right
    int height; // -1 below centre, 0 centre, +1 above
};

TEST(Projection, WorldPointsLandOnTheMatchingSideOfThePicture) {
    const ScreenCase cases[] = {
        {"ahead", {0, 0, 0}, {0, 0, 10}, 0, 0},
        {"right", {0, 0, 0}, {3, 0, 10}, +1, 0},
        {"left", {0, 0, 0}, {-3, 0, 10}, -1, 0},
        {"above", {0, 0, 0}, {0, 3, 10}, 0, +1},
        {"below", {0, 0, 0}, {0, -3, 10}, 0, -1},
        // Turned +90 degrees about y the camera looks along +x; its right is then -z.
        {"turned right, point at -z", {0, 90, 0}, {10, 0, -3}, +1, 0},
        {"turned right, point at +z", {0, 90, 0}, {10, 0, 3}, -1, 0},
        // Pitched down 30 degrees (positive x), a point ahead on the level appears above centre.
        {"pitched down", {30, 0, 0}, {0, 0, 10}, 0, +1},
    };
    for (const ScreenCase& c : cases) {
        ViewSetup view;
        view.rotation = eulerToQuat(c.cameraEuler);
        view.width = 200;
        view.height = 100;
        auto pixel = worldToScreen(view, c.point);
        ASSERT_TRUE(pixel) << c.what;
        // The middle of the 200 x 100 picture is (100, 50); y is subtracted the other way round
        // because rows grow downwards.
        float dx = pixel->x - 100, dy = 50 - pixel->y;
        // Half a pixel either way counts as the centre, so rounding does not turn a centred point
        // into a side.
        auto sign = [](float v) { return v > 0.5f ? 1 : (v < -0.5f ? -1 : 0); };
        EXPECT_EQ(sign(dx), c.side) << c.what << " x=" << pixel->x;
        EXPECT_EQ(sign(dy), c.height) << c.what << " y=" << pixel->y;
    }
}

TEST(Projection, PointsBehindTheCameraAreNotOnScreen) {
    ViewSetup view;
    EXPECT_FALSE(worldToScreen(view, Vec3(0, 0, -5)));
    // The same point comes into view after a half turn, which shows that it was refused for being
    // behind and not for its distance.
    view.rotation = eulerToQuat(Vec3(0, 180, 0));
    EXPECT_TRUE(worldToScreen(view, Vec3(0, 0, -5)));
}

TEST(Projection, DepthGrowsWithDistanceInsideTheClipRange) {
    ViewSetup view;
    view.nearClip = 0.5f;
    view.farClip = 100;
    glm::mat4 m = viewProjectionMatrix(view);
    auto depth = [&](float z) {
        glm::vec4 c = m * glm::vec4(0, 0, z, 1);
        return c.z / c.w;
    };
    // After the division by w the near plane lies at -1 and the far plane at +1, the depth range
    // OpenGL clips to.
    EXPECT_NEAR(depth(0.5f), -1.0f, 1e-4f);
    EXPECT_NEAR(depth(100), 1.0f, 1e-4f);
    EXPECT_LT(depth(10), depth(20));
}

TEST(Projection, OrthographicSizeIsHalfTheViewHeight) {
    ViewSetup view;
    view.orthographic = true;
    view.orthographicSize = 5;
    view.width = view.height = 100;
    view.nearClip = 0.1f;
    view.farClip = 50;
    // A half height of 5 spreads 10 units over 100 pixels, 10 pixels a unit: y = 5 lands on row 0,
    // and in this square picture x = 5 lands on column 100.
    auto top = worldToScreen(view, Vec3(0, 5, 10));
    auto right = worldToScreen(view, Vec3(5, 0, 10));
    ASSERT_TRUE(top && right);
    EXPECT_NEAR(top->y, 0.0f, 1e-3f);
    EXPECT_NEAR(right->x, 100.0f, 1e-3f);
}

TEST(CameraComponent, ScreenPointsUseTheObjectsTransformAndABottomLeftOrigin) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("ProjectionTest");
    GameObject& object = scene.createObject("Cam");
    object.transform().setPosition(Vec3(100, 50, 0));
    object.transform().setRotation(eulerToQuat(Vec3(0, 90, 0)));
    Camera& camera = object.addComponent<Camera>();
    camera.setPixelSize(640, 480);
    // Turned 90 degrees, the camera at x = 100 looks along +x, so this point is 20 straight ahead:
    // the middle of 640 x 480, with that distance in z.
    Vec3 ahead = camera.worldToScreenPoint(Vec3(120, 50, 0));
    EXPECT_NEAR(ahead.x, 320, 0.01f);
    EXPECT_NEAR(ahead.y, 240, 0.01f);
    EXPECT_NEAR(ahead.z, 20, 1e-3f);
    Vec3 above = camera.worldToScreenPoint(Vec3(120, 55, 0));
    EXPECT_GT(above.y, 240);
    // A point behind still gives a result here; the negative z is what tells it apart.
    Vec3 behind = camera.worldToScreenPoint(Vec3(80, 50, 0));
    EXPECT_LT(behind.z, 0);
}

} // namespace
} // namespace engine
