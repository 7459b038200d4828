#include "engine/ui/UiRect.hpp"
#include "engine/core/Engine.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiSystem.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct UiRectTest : ::testing::Test {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("UiRectTest");
    GameObject& canvasObject = scene.createObject("Canvas");
    UiCanvas& canvas = canvasObject.addComponent<UiCanvas>();

    UiRect& element(const char* name, const UiLayout& layout, Transform* parent = nullptr) {
        GameObject& o = scene.createObject(name, parent ? parent : &canvasObject.transform());
        return o.addComponent<UiRect>(layout);
    }
};

void expectBox(const UiBox& b, Vec2 min, Vec2 max) {
    EXPECT_NEAR(b.min.x, min.x, 1e-3f);
    EXPECT_NEAR(b.min.y, min.y, 1e-3f);
    EXPECT_NEAR(b.max.x, max.x, 1e-3f);
    EXPECT_NEAR(b.max.y, max.y, 1e-3f);
}

} // namespace

TEST_F(UiRectTest, AnchorsPlaceElementsInTheirParent) {
    struct Case {
        const char* what;
        UiLayout layout;
        Vec2 min, max;
    };
    const Case cases[] = {
        {"centred", UiLayout::at({0.5f, 0.5f}, {0, 0}, {200, 100}), {540, 310}, {740, 410}},
        {"top-left corner", UiLayout::at({0, 1}, {10, -10}, {100, 50}), {10, 660}, {110, 710}},
        {"bottom-right", UiLayout::at({1, 0}, {-20, 20}, {100, 50}), {1160, 20}, {1260, 70}},
        {"filled with an inset", UiLayout::fill(8), {8, 8}, {1272, 712}},
        {"top strip", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 40}}, {0, 680}, {1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectBox(element(c.what, c.layout).box(), c.min, c.max);
    }
}

TEST_F(UiRectTest, ChildrenFollowTheirParentBox) {
    UiRect& panel = element("Panel", UiLayout::at({0, 0}, {100, 100}, {400, 200}));
    // A non-UI object in between passes its parent's box through.
    GameObject& group = scene.createObject("Group", &panel.transform());
    UiRect& child = element("Child", UiLayout::at({1, 1}, {0, 0}, {50, 20}), &group.transform());
    expectBox(panel.box(), {100, 100}, {500, 300});
    expectBox(child.box(), {450, 280}, {500, 300});
    panel.setPosition({0, 0});
    expectBox(child.box(), {350, 180}, {400, 200});
}

TEST_F(UiRectTest, PositionAndSizeAreInCanvasCoordinates) {
    UiRect& map = element("MapImage", UiLayout::at({1, 1}, {-130, -130}, {230, 230}));
    EXPECT_EQ(map.position(), Vec2(1150, 590));
    map.setSize({666, 666});
    EXPECT_EQ(map.position(), Vec2(1150, 590));
    EXPECT_EQ(map.size(), Vec2(666, 666));
    map.setPosition({2000, 2000});
    expectBox(map.box(), {1334, 1334}, {2000, 2000}); // the pivot is the top-right corner
    const auto c = map.corners();
    EXPECT_EQ(c[0], map.box().min);    // bottom-left
    EXPECT_EQ(c[1], Vec2(1334, 2000)); // top-left
    EXPECT_EQ(c[2], map.box().max);    // top-right
    EXPECT_EQ(c[3], Vec2(2000, 1334)); // bottom-right
}

TEST_F(UiRectTest, TurnedElementsTurnCornersAndHitTest) {
    UiRect& arrow = element("Arrow", UiLayout::at({0.5f, 0.5f}, {0, 0}, {100, 20}));
    EXPECT_TRUE(arrow.contains({680, 360}));
    EXPECT_FALSE(arrow.contains({640, 400}));
    arrow.rotation = 90.0f; // counter-clockwise: the long side now runs up the screen
    const auto c = arrow.corners();
    EXPECT_NEAR(c[0].x, 650, 1e-3f); // bottom-left went to the lower right
    EXPECT_NEAR(c[0].y, 310, 1e-3f);
    EXPECT_FALSE(arrow.contains({680, 360}));
    EXPECT_TRUE(arrow.contains({640, 400}));
}

TEST(UiSystemScale, TheReferenceCanvasStretchesToTheWindowShape) {
    struct Case {
        Vec2 screen;
        float scale;
        Vec2 canvas;
    };
    const Case cases[] = {
        {{1280, 720}, 1.0f, {1280, 720}},
        {{1920, 1080}, 1.5f, {1280, 720}},
        {{640, 360}, 0.5f, {1280, 720}},
        {{2560, 1080}, 1.7320508f, {1478.02f, 623.54f}},
    };
    for (const Case& c : cases) {
        UiSystem ui;
        ui.setScreenSize(c.screen);
        EXPECT_NEAR(ui.scale(), c.scale, 1e-4f);
        EXPECT_NEAR(ui.canvasSize().x, c.canvas.x, 0.05f);
        EXPECT_NEAR(ui.canvasSize().y, c.canvas.y, 0.05f);
        EXPECT_NEAR(ui.screenToCanvas(c.screen).x, ui.canvasSize().x, 1e-2f);
    }
}

TEST_F(UiRectTest, CanvasSizeFollowsTheWindow) {
    UiRect& right = element("Right", UiLayout::at({1, 0.5f}, {-50, 0}, {100, 100}));
    UiSystem ui;
    ui.setScreenSize({2560, 1080});
    ui.update(scene);
    EXPECT_NEAR(right.box().max.x, 1478.02f - 50.0f, 0.05f);
    EXPECT_NEAR(right.box().center().y, 623.54f / 2, 0.05f);
}
