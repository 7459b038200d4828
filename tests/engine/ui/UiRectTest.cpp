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

TEST(UiSystemScale, TheReferenceCanvasAlwaysFitsTheWindow) {
    struct Case {
        Vec2 screen;
        float scale;
        Vec2 canvas;
        UiBox safe;
    };
    const Case cases[] = {
        {{1280, 720}, 1.0f, {1280, 720}, {{0, 0}, {1280, 720}}},
        {{1920, 1080}, 1.5f, {1280, 720}, {{0, 0}, {1280, 720}}},
        {{640, 360}, 0.5f, {1280, 720}, {{0, 0}, {1280, 720}}},
        // 20:9: wider, with the rounded-corner margin at the left and right.
        {{2400, 1080}, 1.5f, {1600, 720}, {{40, 0}, {1560, 720}}},
        // 21:9 desktop: the margin fits in the spare width.
        {{2560, 1080}, 1.5f, {1706.67f, 720}, {{40, 0}, {1666.67f, 720}}},
        // Barely wider than 16:9: the margin never squeezes the reference.
        {{1300, 720}, 1.0f, {1300, 720}, {{10, 0}, {1290, 720}}},
        // 16:10 and 4:3: taller, no margin.
        {{1920, 1200}, 1.5f, {1280, 800}, {{0, 0}, {1280, 800}}},
        {{1024, 768}, 0.8f, {1280, 960}, {{0, 0}, {1280, 960}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
        UiSystem ui;
        ui.setScreenSize(c.screen);
        EXPECT_NEAR(ui.scale(), c.scale, 1e-4f);
        EXPECT_NEAR(ui.canvasSize().x, c.canvas.x, 0.05f);
        EXPECT_NEAR(ui.canvasSize().y, c.canvas.y, 0.05f);
        EXPECT_NEAR(ui.screenToCanvas(c.screen).x, ui.canvasSize().x, 1e-2f);
        EXPECT_NEAR(ui.safeArea().min.x, c.safe.min.x, 0.05f);
        EXPECT_NEAR(ui.safeArea().max.x, c.safe.max.x, 0.05f);
        EXPECT_NEAR(ui.safeArea().max.y, c.safe.max.y, 0.05f);
        EXPECT_GE(ui.safeArea().size().x, 1280.0f - 1e-3f);
        EXPECT_GE(ui.safeArea().size().y, 720.0f - 1e-3f);
    }
}

TEST(UiSystemScale, CutOutsShrinkTheScaleSoTheReferenceStaysClearOfThem) {
    UiSystem ui;
    ui.setScreenSize({2400, 1080});
    // A camera cut-out of 150 pixels at the left edge, rounded corners of 30 at the right.
    ui.setScreenInsets({150, 0, 30, 0});
    EXPECT_NEAR(ui.scale(), 1.5f, 1e-4f); // 2220 usable pixels still hold 1280 units at 1.5
    EXPECT_NEAR(ui.safeArea().min.x, 100.0f + 40.0f, 0.05f);
    EXPECT_NEAR(ui.safeArea().max.x, 1600.0f - 20.0f - 40.0f, 0.05f);
    // A cut-out that eats into the reference: the scale drops instead.
    ui.setScreenSize({1920, 1080});
    ui.setScreenInsets({0, 0, 0, 120});
    EXPECT_NEAR(ui.scale(), 960.0f / 720.0f, 1e-4f);
    EXPECT_NEAR(ui.safeArea().max.y, 720.0f, 0.05f);
    EXPECT_GE(ui.safeArea().size().x, 1280.0f);
    // Nonsense insets (more than the screen) are ignored.
    ui.setScreenInsets({2000, 0, 2000, 0});
    EXPECT_NEAR(ui.safeArea().size().x, ui.canvasSize().x, 0.05f);
}

TEST(UiSystemScale, TextStaysReadableAtAPhonesPixelDensity) {
    UiSystem ui;
    ui.setScreenSize({2400, 1080});
    EXPECT_FLOAT_EQ(ui.textPixels(22), 33.0f); // a desktop screen: the canvas scale decides
    ui.setPixelDensity(400.0f);                // a 6.5 inch 20:9 phone
    EXPECT_FLOAT_EQ(ui.textPixels(22), 33.0f);
    EXPECT_FLOAT_EQ(ui.textPixels(14), 30.0f); // 12 dp at 400 dpi
    ui.setScreenSize({1024, 768});
    ui.setPixelDensity(0.0f); // unknown: taken as 96
    EXPECT_FLOAT_EQ(ui.textPixels(16), 12.8f);
    EXPECT_FLOAT_EQ(ui.textPixels(8), 7.2f);
}

TEST_F(UiRectTest, CanvasSizeFollowsTheWindow) {
    UiRect& right = element("Right", UiLayout::at({1, 0.5f}, {-50, 0}, {100, 100}));
    UiSystem ui;
    ui.setScreenSize({2560, 1080});
    ui.update(scene);
    EXPECT_NEAR(right.box().max.x, 1706.67f - 40.0f - 50.0f, 0.05f);
    EXPECT_NEAR(right.box().center().y, 720.0f / 2, 0.05f);
}

TEST_F(UiRectTest, CentredElementsTakeTheEdgeOfTheThirdTheyLieIn) {
    struct Case {
        const char* what;
        UiLayout layout;
        Vec2 minAt1280x720;
        Vec2 min20by9;
        Vec2 min4by3;
    };
    // 2400x1080: canvas 1600x720, safe x 40..1560. 1024x768: canvas 1280x960.
    const Case cases[] = {
        {"left third, upper third",
         UiLayout::at({0.5f, 0.5f}, {-500, 250}, {200, 60}),
         {40, 580},
         {80, 580},
         {40, 820}},
        {"right third, lower third",
         UiLayout::at({0.5f, 0.5f}, {480, -300}, {160, 50}),
         {1040, 35},
         {1320, 35},
         {1040, 35}},
        {"across the middle stays centred",
         UiLayout::at({0.5f, 0.5f}, {-230, -80}, {210, 60}),
         {305, 250},
         {465, 250},
         {305, 370}},
        {"top-centred title: x centred, y at the top as given",
         UiLayout::at({0.5f, 1}, {0, -40}, {900, 80}),
         {190, 600},
         {350, 600},
         {190, 840}},
        {"pinned: stays centred although it lies in the left third",
         UiLayout::pinned({0.5f, 0.5f}, {-500, 0}, {200, 60}),
         {40, 330},
         {200, 330},
         {40, 450}},
        {"bottom-left as given, in the safe area",
         UiLayout::at({0, 0}, {24, 18}, {300, 30}),
         {24, 18},
         {64, 18},
         {24, 18}},
        {"filled background spans the whole canvas", UiLayout::fill(), {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiRect& r = element(c.what, c.layout);
        const Vec2 size = r.box().size();
        struct Screen {
            Vec2 pixels;
            Vec2 min;
        } screens[] = {{{1280, 720}, c.minAt1280x720}, {{2400, 1080}, c.min20by9}, {{1024, 768}, c.min4by3}};
        for (const Screen& s : screens) {
            UiSystem ui;
            ui.setScreenSize(s.pixels);
            ui.update(scene);
            expectBox(r.box(), s.min,
                      s.min + (c.layout.anchorMin == c.layout.anchorMax ? size : ui.canvasSize()));
        }
    }
}

TEST_F(UiRectTest, InferredAnchorsHoldWhileTheElementMovesAndChildrenOfPanelsAreLeftAlone) {
    UiSystem ui;
    ui.setScreenSize({2400, 1080});
    ui.update(scene);
    UiRect& marker = element("Marker", UiLayout::at({0.5f, 0.5f}, {-500, 0}, {40, 40}));
    // In the left third: its pivot keeps its reference distance (140) from the safe edge at 40.
    EXPECT_NEAR(marker.position().x, 180.0f, 1e-3f);
    // Dragged across the middle it stays anchored to the left edge: no jump.
    marker.setPosition({800, 360});
    EXPECT_NEAR(marker.position().x, 800.0f, 1e-3f);
    EXPECT_EQ(marker.effectiveAnchor(), Vec2(0.0f, 0.5f));
    marker.setPosition({1400, 360});
    EXPECT_NEAR(marker.position().x, 1400.0f, 1e-3f);
    // A new layout is inferred anew.
    marker.setLayout(UiLayout::at({0.5f, 0.5f}, {500, 0}, {40, 40}));
    EXPECT_EQ(marker.effectiveAnchor(), Vec2(1.0f, 0.5f));

    // A dialog panel keeps its children where its builder put them, relative to the panel.
    UiRect& panel = element("Panel", UiLayout::at({0.5f, 0.5f}, {0, 0}, {780, 480}));
    UiRect& button =
        element("LeftButton", UiLayout::at({0.5f, 0}, {-190, 24}, {220, 56}), &panel.transform());
    expectBox(panel.box(), {410, 120}, {1190, 600});
    expectBox(button.box(), {800 - 190 - 110, 144}, {800 - 190 + 110, 200});
    // A panel that fills the canvas passes it on: its children are laid out like the canvas's own.
    UiRect& root = element("GuiObjects", UiLayout::fill());
    UiRect& corner = element("Corner", UiLayout::at({0.5f, 0.5f}, {550, 300}, {100, 50}), &root.transform());
    expectBox(corner.box(), {1560 - 140, 635}, {1560 - 40, 685});
}
