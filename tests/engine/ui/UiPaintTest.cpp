/*
 * Paints small scenes into a recording painter and compares what arrives, and in which order. The
 * shared fixture builds one canvas in a scene; tests hang widgets under it, call the paint system
 * and read the recorded strings, or override the text call to capture an argument the recorder
 * drops. Between them they cover draw order, hidden parts, clipping, text fading, caption
 * placement, sorting of several canvases, and an instrument panel that also needs engine ticks to
 * take its readings.
 */
#include "RecordingPainter.hpp"

#include "engine/core/Engine.hpp"
#include "engine/ui/InstrumentPanel.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiMask.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiText.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace engine;

namespace {

// Members initialise in declaration order, and each reference is obtained from the one before it,
// so engine, scene, canvas object and canvas must keep this sequence.
struct UiPaintTest : ::testing::Test {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("UiPaintTest");
    GameObject& canvasObject = scene.createObject("Canvas");
    UiCanvas& canvas = canvasObject.addComponent<UiCanvas>();
    UiSystem ui;
    RecordingPainter painter;

    GameObject& element(const char* name, const UiLayout& layout, Transform* parent = nullptr) {
        // Without a parent the element goes directly under the canvas. The object is returned, not
        // its rectangle, so that callers can chain the widget onto it.
        GameObject& o = scene.createObject(name, parent ? parent : &canvasObject.transform());
        o.addComponent<UiRect>(layout);
        return o;
    }
};

} // namespace

TEST_F(UiPaintTest, WidgetsDrawParentsFirstThenLines) {
    GameObject& panel = element("Panel", UiLayout::at({0, 0}, {0, 0}, {300, 300}));
    panel.addComponent<UiPanel>();
    element("Title", UiLayout::at({0, 1}, {0, 0}, {300, 40}), &panel.transform())
        .addComponent<UiText>("<b>Menu</b>");
    // Three ways of hiding are covered: a disabled component here, an inactive object for "Off",
    // and an inactive line further down. None may leave an entry.
    element("Hidden", UiLayout::fill(), &panel.transform()).addComponent<UiText>("gone").setEnabled(false);
    GameObject& off = element("Off", UiLayout::fill(), &panel.transform());
    off.addComponent<UiText>("off too");
    off.setActive(false);
    UiLine& outline = canvas.addLine("Line");
    outline.points = {{0, 0}, {10, 0}, {10, 10}};
    UiLine& pairs = canvas.addLine("Pairs");
    // Points are now taken two at a time as separate segments, so these four give two "polyline 2"
    // entries, whereas the continuous outline gives one "polyline 3".
    pairs.continuous = false;
    pairs.points = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    canvas.addLine("Inactive").points = {{0, 0}, {5, 5}};
    canvas.line("Inactive")->active = false;
    ui.paint(scene, painter);
    EXPECT_EQ(painter.calls,
              (std::vector<std::string>{"quad", "text Menu", "polyline 3", "polyline 2", "polyline 2"}));
}

// The mask does not clip the window's own image, hence the plain first "quad"; only the child's is
// clipped. Both images have no texture and so arrive as quads, not as "image".
TEST_F(UiPaintTest, MasksClipDescendantsAndLines) {
    GameObject& window = element("MapWindow", UiLayout::at({0, 0}, {0, 0}, {200, 200}));
    window.addComponent<UiMask>();
    window.addComponent<UiImage>(Vec4(1.0f));
    element("MapImage", UiLayout::at({0, 0}, {0, 0}, {666, 666}), &window.transform())
        .addComponent<UiImage>();
    UiLine& top = canvas.addLine("topLine");
    top.points = {{0, 0}, {300, 0}};
    // The line belongs to the canvas and is not below the window, so it is clipped only through
    // this explicit link.
    top.mask = window.getComponent<UiRect>();
    ui.paint(scene, painter);
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"quad", "quad clip", "polyline 2 clip"}));
    canvas.removeLine(top);
    EXPECT_EQ(canvas.line("topLine"), nullptr);
}

TEST_F(UiPaintTest, TextAlphaFadesColouredRunsToo) {
    struct Fader : RecordingPainter {
        // Lies outside the 0 to 1 range of alpha, so a value still at -1 shows that no text call
        // came.
        float alpha = -1.0f;
        void text(const UiBox&, std::span<const TextRun> runs, float, TextAlign) override {
            alpha = runs[0].color.a;
        }
    } fader;
    UiText& t =
        element("OutsideText", UiLayout::fill()).addComponent<UiText>("<color=#FF0000>OUTSIDE</color>");
    // The tag sets red with alpha 1, and the widget's 0.5 must scale it: 1 x 0.5 = 0.5. At zero
    // the text is expected to be skipped entirely.
    t.color.a = 0.5f;
    ui.paint(scene, fader);
    EXPECT_FLOAT_EQ(fader.alpha, 0.5f);
    t.color.a = 0.0f;
    fader.alpha = -1.0f;
    ui.paint(scene, fader);
    EXPECT_EQ(fader.alpha, -1.0f);
}

// The scale 0 to 200 spans 270 degrees, or 1.35 per unit: 50 gives -135 + 67.5 = -67.5. Values
// beyond either end hold at that end's angle.
TEST(InstrumentPanelDial, NeedleAnglesStopAtTheScaleEnds) {
    struct Case {
        float value, angle;
    };
    for (const Case& c :
         {Case{0, -135}, Case{100, 0}, Case{200, 135}, Case{-50, -135}, Case{500, 135}, Case{50, -67.5f}})
        EXPECT_FLOAT_EQ(InstrumentPanel::dialAngle(c.value, 0, 200), c.angle) << c.value;
}

TEST_F(UiPaintTest, TheInstrumentPanelReadsTheAircraftsTransform) {
    GameObject& aircraft = scene.createObject("Camel");
    aircraft.transform().setPosition({0.0f, 100.0f, 0.0f});
    aircraft.transform().setRotation(eulerToQuat({0.0f, 90.0f, 0.0f})); // nose east
    GameObject& gui = element("InstrumentsGui", UiLayout::at({0.5f, 0}, {0, 10}, {600, 130}));
    InstrumentPanel& panel = gui.addComponent<InstrumentPanel>();
    EXPECT_FALSE(panel.hasAircraft());
    panel.setAircraft(&aircraft);
    // The 1.5 exceeds a full tank and is expected to read back as a fraction of 1, drawn as
    // "100%".
    panel.setEngine(1200.0f, 1.5f);
    for (int i = 0; i < 60; ++i) {
        // 10 world units per second eastwards.
        aircraft.transform().setPosition(aircraft.transform().position() + Vec3(0.2f, 0.0f, 0.0f));
        // Ticks after each move, so the panel sees 0.2 units per 0.02 seconds. No speed is ever
        // handed to it; the reading has to come from the movement.
        engine.tick(0.02f);
    }
    const InstrumentReadings& r = panel.readings();
    EXPECT_NEAR(r.airspeedMph, 10.0f * InstrumentPanel::kMphPerUnitPerSecond, 0.5f);
    EXPECT_NEAR(r.altitudeFeet, 100.0f * 34.8684f, 0.1f);
    EXPECT_NEAR(r.headingDeg, 90.0f, 0.01f);
    EXPECT_FLOAT_EQ(r.engineRpm, 1200.0f);
    EXPECT_FLOAT_EQ(r.fuelFraction, 1.0f);
    ui.paint(scene, painter);
    // Counts whole strings, so a longer caption that merely contains "RPM" would not match.
    EXPECT_EQ(std::count(painter.texts.begin(), painter.texts.end(), "RPM"), 1);
    EXPECT_EQ(std::count(painter.texts.begin(), painter.texts.end(), "E"), 1);
    EXPECT_EQ(std::count(painter.texts.begin(), painter.texts.end(), "100%"), 1);
    // The aircraft is destroyed: the panel lets go and waits for the next one.
    scene.destroy(aircraft);
    engine.tick(0.02f);
    EXPECT_FALSE(panel.hasAircraft());
}

TEST_F(UiPaintTest, CaptionsCentreTheirLinesInTheButton) {
    struct Boxes : RecordingPainter {
        std::vector<UiBox> boxes;
        // Replaces the recorder's version without calling it, so only boxes are kept here and the
        // inherited lists stay empty.
        void text(const UiBox& box, std::span<const TextRun>, float, TextAlign) override {
            boxes.push_back(box);
        }
    } boxes;
    UiBuilder build(scene);
    UiButton& b =
        build.button(canvasObject.transform(), "Ok", UiLayout::at({0, 0}, {100, 100}, {200, 60}), "OK", "ok");
    ui.paint(scene, boxes);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // One 30-unit line centred in 100..160: its top at 145.
    EXPECT_FLOAT_EQ(boxes.boxes[0].max.y, 145.0f);
    // Two 30-unit lines fill the 60-unit button, which puts the top at 160. The closing line break
    // must not count as a third line.
    b.gameObject().findChild("Text")->getComponent<UiText>()->setText("two\nlines\n");
    boxes.boxes.clear();
    ui.paint(scene, boxes);
    EXPECT_FLOAT_EQ(boxes.boxes[0].max.y, 160.0f);
}

// Sorting order decides first, then creation order among equals. "Early" is made before "Late" and
// woken after it, yet must still draw before it.
TEST_F(UiPaintTest, CanvasesMadeOrWokenLaterDrawInSortingThenCreationOrder) {
    auto makeCanvas = [&](const char* name, int sortingOrder, bool active,
                          Transform* parent = nullptr) -> GameObject& {
        GameObject& o = scene.createObject(name, parent);
        // Set before the canvas component is added, so a sleeping canvas has never been active
        // when it is first painted.
        o.setActive(active);
        o.addComponent<UiCanvas>().sortingOrder = sortingOrder;
        GameObject& label = scene.createObject(std::string(name) + "Text", &o.transform());
        label.addComponent<UiRect>(UiLayout::fill());
        label.addComponent<UiText>(name);
        return o;
    };
    element("BaseText", UiLayout::fill()).addComponent<UiText>("Base");
    // Made before "Late" but asleep until it is shown.
    GameObject& early = makeCanvas("Early", 0, false);
    ui.paint(scene, painter);
    EXPECT_EQ(painter.texts, (std::vector<std::string>{"Base"}));

    GameObject& late = makeCanvas("Late", 0, true);
    // Inside another canvas's tree, yet drawn once, as a canvas of its own.
    makeCanvas("Nested", 1, true, &late.transform());
    makeCanvas("Back", -1, true);
    GameObject& gone = makeCanvas("Gone", 0, true);
    // Disables only the canvas component; its object and label stay active, but the label must not
    // be drawn.
    makeCanvas("Off", 0, true).getComponent<UiCanvas>()->setEnabled(false);
    early.setActive(true);
    // The steps run in sequence on one scene, each starting from what the last one left, so they
    // cannot be reordered. Hiding "Late" also removes "Nested", which sorts as its own canvas but
    // still lies in that tree.
    const struct {
        const char* step;
        std::function<void()> act;
        std::vector<std::string> drawn;
    } steps[] = {
        {"all made", [] {}, {"Back", "Base", "Early", "Late", "Gone", "Nested"}},
        {"one destroyed",
         [&] {
             scene.destroy(gone);
             engine.tick(0.02f);
         },
         {"Back", "Base", "Early", "Late", "Nested"}},
        {"one hidden", [&] { early.setActive(false); }, {"Back", "Base", "Late", "Nested"}},
        {"shown again", [&] { early.setActive(true); }, {"Back", "Base", "Early", "Late", "Nested"}},
        {"outer hidden", [&] { late.setActive(false); }, {"Back", "Base", "Early"}},
    };
    for (const auto& s : steps) {
        s.act();
        // The painter is shared by all steps, so texts from the previous paint would otherwise
        // pile up.
        painter.texts.clear();
        ui.paint(scene, painter);
        EXPECT_EQ(painter.texts, s.drawn) << s.step;
    }
}
