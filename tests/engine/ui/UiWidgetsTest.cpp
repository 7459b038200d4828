/*
 * Exercises the widgets without a window: each test builds elements on a shared canvas, feeds
 * pointers, text or hardware input, and checks widget state, listener calls and the commands that
 * reach the scene controller. Most tests drive the fixture's own UiSystem directly with canvas
 * coordinates, y upward; others set the static Input state and let update() or a whole engine
 * frame pick it up. A press stays with the widget it began on until that pointer goes up, which is
 * why pointer numbers must match between down, move and up.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Input.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiDropdown.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiMask.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/VirtualStick.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

struct Recorder : MessageTarget {
    std::vector<std::string> messages;
    void OnMessage(const std::string& msg) override { messages.push_back(msg); }
};

// Members are initialised in the order they are declared, and the order matters: the scene comes
// from the engine, the canvas object from the scene, the canvas from that object. Each test gets a
// fresh fixture, while Input is static and shared between them.
struct UiWidgetsTest : ::testing::Test {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("UiWidgetsTest");
    Recorder controller;
    GameObject& canvasObject = scene.createObject("Canvas");
    UiCanvas& canvas = canvasObject.addComponent<UiCanvas>();
    UiSystem ui;

    UiWidgetsTest() {
        scene.setController(&controller);
        // Tests hand pointers and text straight to the system; those that want typed lines or the
        // mouse taken from Input switch this back on before calling update().
        ui.readInput = false;
    }

    // A null parent means the canvas itself, so the offsets in a layout are canvas units unless a
    // test nests the element.
    GameObject& element(const char* name, const UiLayout& layout, Transform* parent = nullptr) {
        GameObject& o = scene.createObject(name, parent ? parent : &canvasObject.transform());
        o.addComponent<UiRect>(layout);
        return o;
    }
    /// A button as scenes build it: picture, button, caption child.
    UiButton& button(const char* name, Vec2 at, const char* command, const char* caption = "Caption") {
        GameObject& o = element(name, UiLayout::at({0, 0}, at, {160, 60}));
        o.addComponent<UiImage>(Vec4(0.3f, 0.3f, 0.3f, 1.0f));
        UiButton& b = o.addComponent<UiButton>(command);
        element("Text", UiLayout::fill(), &o.transform()).addComponent<UiText>(caption);
        return b;
    }
    void frame() { engine.tick(0.02f); }
};

} // namespace

TEST_F(UiWidgetsTest, AButtonSendsItsCommandToTheSceneController) {
    UiButton& b = button("Back", {100, 100}, "back");
    int clicks = 0;
    b.onClick.addListener([&] { ++clicks; });
    frame();
    // One tap gives one message and one listener call. The later tapAt() and press() add one each,
    // hence 3 of both at the end.
    ui.tap(scene, b);
    EXPECT_EQ(controller.messages, std::vector<std::string>{"back"});
    EXPECT_EQ(clicks, 1);
    // A tap on the caption reaches the button under it; press() clicks without the pointer path.
    ui.tapAt(scene, {110, 110});
    b.press();
    EXPECT_EQ(controller.messages.size(), 3u);
    EXPECT_EQ(clicks, 3);
}

TEST_F(UiWidgetsTest, ClicksNeedPressAndReleaseOverAnInteractableVisibleButton) {
    UiButton& b = button("Fire", {100, 100}, "fire");
    int pressed = 0, released = 0;
    b.onPressed.addListener([&] { ++pressed; });
    b.onReleased.addListener([&] { ++released; });
    // Dragged off before release: held and let go, but no click.
    EXPECT_TRUE(ui.pointerDown(scene, 1, {150, 120}));
    EXPECT_TRUE(b.isPressed());
    ui.pointerMove(scene, 1, {600, 600});
    ui.pointerUp(scene, 1, {600, 600});
    EXPECT_FALSE(b.isPressed());
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(controller.messages.empty());

    // Three ways to switch a button off are tried one at a time: not interactable, object
    // inactive, component disabled. Each is undone before the next, so that none hides behind
    // another.
    b.interactable = false;
    ui.tap(scene, b);
    b.press();
    EXPECT_TRUE(controller.messages.empty());
    b.interactable = true;
    b.gameObject().setActive(false);
    ui.tap(scene, b);
    b.press();
    b.gameObject().setActive(true);
    b.setEnabled(false);
    ui.tap(scene, b);
    EXPECT_TRUE(controller.messages.empty());
    // The button's picture is still active at this point, yet the result is null: a disabled
    // button is not found, and a picture does not count as a widget.
    EXPECT_EQ(ui.widgetAt(scene, {150, 120}), nullptr);
}

TEST_F(UiWidgetsTest, TheTopmostElementTakesThePress) {
    // The button spans x 100..260. The cover takes its left half, 100..180, and the label the
    // right half, 180..260, so x = 120 tests the picture and x = 220 the text.
    UiButton& under = button("Under", {100, 100}, "under");
    // A later sibling draws over the button; a picture swallows the press, a caption does not.
    GameObject& cover = element("Cover", UiLayout::at({0, 0}, {100, 100}, {80, 60}));
    cover.addComponent<UiImage>(Vec4(0, 0, 0, 0.5f));
    GameObject& label = element("Label", UiLayout::at({0, 0}, {180, 100}, {80, 60}));
    label.addComponent<UiText>("over");
    ui.tapAt(scene, {120, 120});
    EXPECT_TRUE(controller.messages.empty());
    EXPECT_TRUE(ui.blocksAt(scene, {120, 120}));
    ui.tapAt(scene, {220, 120});
    EXPECT_EQ(controller.messages, std::vector<std::string>{"under"});
    // With raycastTarget off the picture still draws but lets presses through, so the same button
    // now gets its second message.
    cover.getComponent<UiImage>()->raycastTarget = false;
    ui.tap(scene, under);
    EXPECT_EQ(controller.messages.size(), 2u);
    EXPECT_FALSE(ui.blocksAt(scene, {900, 600}));
}

TEST_F(UiWidgetsTest, HigherCanvasesLieOverLowerOnes) {
    button("Low", {100, 100}, "low");
    GameObject& top = scene.createObject("Dialog");
    // The dialog starts above the main canvas, 10 against 5, and both buttons share one box, so
    // only the order decides who gets the tap. Lowering it to 0 turns the result round at the next
    // tap, with no frame in between.
    top.addComponent<UiCanvas>().sortingOrder = 10;
    canvas.sortingOrder = 5;
    GameObject& d = scene.createObject("Ok", &top.transform());
    d.addComponent<UiRect>(UiLayout::at({0, 0}, {100, 100}, {160, 60}));
    // No picture is added here; a button with a rect is enough to be hit.
    d.addComponent<UiButton>("ok");
    ui.tapAt(scene, {150, 120});
    EXPECT_EQ(controller.messages, std::vector<std::string>{"ok"});
    top.getComponent<UiCanvas>()->sortingOrder = 0;
    ui.tapAt(scene, {150, 120});
    EXPECT_EQ(controller.messages.back(), "low");
}

TEST_F(UiWidgetsTest, MasksClipTheHitTest) {
    GameObject& window = element("MapWindow", UiLayout::at({0, 0}, {0, 0}, {200, 200}));
    window.addComponent<UiMask>();
    GameObject& big = element("MapImage", UiLayout::at({0, 0}, {0, 0}, {1000, 1000}), &window.transform());
    big.addComponent<UiButton>("map_tap");
    // Both points lie in the 1000x1000 button, but (500, 500) is outside the parent's 200x200 mask
    // and must not count, which leaves one message.
    ui.tapAt(scene, {100, 100});
    ui.tapAt(scene, {500, 500});
    EXPECT_EQ(controller.messages, std::vector<std::string>{"map_tap"});
}

TEST_F(UiWidgetsTest, SlidersFollowTheDragAndNotifyChanges) {
    GameObject& o = element("Throttle", UiLayout::at({0, 0}, {100, 100}, {200, 40}));
    UiSlider& s = o.addComponent<UiSlider>(0.0f, 1.0f, 0.0f);
    std::vector<float> seen;
    s.onValueChanged.addListener([&](float v) { seen.push_back(v); });
    // The track runs from x = 100 to 300, so x = 150 gives (150 - 100) / 200 = 0.25 at the press
    // itself, before any move.
    ui.pointerDown(scene, 0, {150, 120});
    EXPECT_FLOAT_EQ(s.value(), 0.25f);
    ui.pointerMove(scene, 0, {250, 300}); // off the track: still dragging
    EXPECT_FLOAT_EQ(s.value(), 0.75f);
    // x = 900 would give 4.0 and is held at the maximum. Releasing at the same place adds no
    // further notification.
    ui.pointerMove(scene, 0, {900, 120});
    EXPECT_FLOAT_EQ(s.value(), 1.0f);
    ui.pointerUp(scene, 0, {900, 120});
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    s.setValue(1.0f); // unchanged: no notification
    // Clamped to the minimum 0, which differs from 1 and so makes the fourth notification; the
    // silent setter after it adds none.
    s.setValue(-4.0f);
    EXPECT_FLOAT_EQ(s.value(), 0.0f);
    s.setValueWithoutNotify(0.5f);
    EXPECT_EQ(seen.size(), 4u);

    // Vertical, whole numbers, a range that does not start at 0.
    s.vertical = true;
    s.wholeNumbers = true;
    s.minValue = 10.0f;
    s.maxValue = 130.0f;
    o.getComponent<UiRect>()->setLayout(UiLayout::at({0, 0}, {100, 100}, {40, 200}));
    // The track now runs from y = 100 to 300: 51 / 200 = 0.255 of a range of 120 is 30.6, plus 10
    // makes 40.6. Whole numbers round to the nearest, so 41 and not 40.
    ui.tapAt(scene, {120, 151});
    EXPECT_FLOAT_EQ(s.value(), 41.0f);
    s.interactable = false;
    // An interactable slider would move to 124 here (0.95 * 120 + 10).
    ui.tapAt(scene, {120, 290});
    EXPECT_FLOAT_EQ(s.value(), 41.0f);
}

TEST_F(UiWidgetsTest, InputFieldsTakeTypingAndSubmitOnEnter) {
    GameObject& o = element("Command", UiLayout::at({0, 0}, {10, 10}, {600, 40}));
    UiInputField& f = o.addComponent<UiInputField>();
    std::vector<std::string> submitted, ended;
    f.onSubmit.addListener([&](const std::string& t) { submitted.push_back(t); });
    f.onEndEdit.addListener([&](const std::string& t) { ended.push_back(t); });

    ui.typeText(scene, "ignored"); // nothing focused yet
    EXPECT_EQ(f.text(), "");
    ui.tap(scene, f);
    EXPECT_TRUE(f.isFocused());
    // Typing arrives in pieces and is appended: \".CT 1\" and \"2x\" make \".CT 12x\", and the
    // backspace takes the x off again.
    ui.typeText(scene, ".CT 1");
    ui.typeText(scene, "2x");
    ui.pressBackspace(scene);
    EXPECT_EQ(f.text(), ".CT 12");
    // Enter fires both listeners and drops the focus, but leaves the text in the field.
    ui.pressEnter(scene);
    EXPECT_EQ(submitted, std::vector<std::string>{".CT 12"});
    EXPECT_EQ(ended, std::vector<std::string>{".CT 12"});
    EXPECT_FALSE(f.isFocused());

    // A press elsewhere ends the edit without submitting.
    ui.tap(scene, f);
    // The field still holds the submitted line, so this extends it to \".CT 12!\". Only onEndEdit
    // hears about it, since the edit is ended by a press elsewhere.
    ui.typeText(scene, "!");
    ui.tapAt(scene, {900, 600});
    EXPECT_FALSE(f.isFocused());
    EXPECT_EQ(submitted.size(), 1u);
    EXPECT_EQ(ended.back(), ".CT 12!");
}

TEST_F(UiWidgetsTest, InputFieldsCountCharactersNotBytes) {
    GameObject& o = element("Name", UiLayout::at({0, 0}, {10, 10}, {600, 40}));
    UiInputField& f = o.addComponent<UiInputField>();
    // The limit counts characters: Z, é, ß and € fill it although they take 1 + 2 + 2 + 3 = 8
    // bytes in UTF-8. The dropped tab and newline use up no room, and \"abc\" no longer fits.
    f.characterLimit = 4;
    f.focus();
    f.typeText("Zé\tß\n€abc"); // control characters are dropped
    EXPECT_EQ(f.text(), "Zéß€");
    // Removes all three bytes of the euro sign; cutting one byte would leave broken UTF-8.
    f.backspace();
    EXPECT_EQ(f.text(), "Zéß");
    f.backspace();
    f.backspace();
    f.backspace();
    // Three characters were left for four backspaces, so this last one meets an empty field and
    // must do nothing.
    f.backspace();
    EXPECT_EQ(f.text(), "");
}

TEST_F(UiWidgetsTest, ASubmittedLineFillsAndSubmitsTheCommandLine) {
    GameObject& o = element("Command", UiLayout::at({0, 0}, {10, 10}, {600, 40}));
    UiInputField& f = o.addComponent<UiInputField>();
    std::vector<std::string> submitted;
    f.onSubmit.addListener([&](const std::string& t) { submitted.push_back(t); });
    ui.readInput = true;
    // The field was never tapped or focused: a complete line from Input finds it anyway and is
    // submitted in one go.
    Input::submitLine(".LOGR 12");
    ui.update(scene);
    EXPECT_EQ(submitted, std::vector<std::string>{".LOGR 12"});
    // An empty result shows that update() consumed the line, so no other reader sees it a second
    // time.
    EXPECT_FALSE(Input::takeTypedLine().has_value());
    // Hidden: the line is left for someone else.
    o.setActive(false);
    Input::submitLine("later");
    ui.update(scene);
    EXPECT_EQ(submitted.size(), 1u);
    // Taking the line here also shows that the update left it untouched while the field was
    // inactive.
    EXPECT_EQ(Input::takeTypedLine(), std::optional<std::string>("later"));
}

TEST_F(UiWidgetsTest, EveryFrameTheCanvasDeliversTypedLinesAndClicks) {
    // No explicit UiSystem here: the scene's canvas runs the game's own one each frame, as in a
    // headless run driven by a script's `type` line.
    GameObject& o = element("Command", UiLayout::at({0, 0}, {10, 10}, {600, 40}));
    UiInputField& f = o.addComponent<UiInputField>();
    std::vector<std::string> submitted;
    f.onSubmit.addListener([&](const std::string& t) { submitted.push_back(t); });
    UiButton& b = button("Back", {100, 100}, "back");
    frame();
    Input::submitLine(".CT 12");
    frame();
    EXPECT_EQ(submitted, std::vector<std::string>{".CT 12"});
    // Press and release are given a frame each, because Input holds the button's current state:
    // set and cleared between two frames, the press would leave no trace in that state.
    Input::setMousePosition({150, 120});
    Input::setMouseButton(0, true);
    frame();
    EXPECT_TRUE(b.isPressed());
    Input::setMouseButton(0, false);
    frame();
    EXPECT_EQ(controller.messages, std::vector<std::string>{"back"});
}

TEST_F(UiWidgetsTest, TheMouseFromInputPressesButtons) {
    UiButton& b = button("Back", {100, 100}, "back");
    ui.readInput = true;
    ui.setScreenSize({2560, 1440}); // scale 2
    // At scale 2 the mouse lands on canvas point (150, 130), inside the button. Taken unscaled,
    // (300, 260) would miss its 100..260 by 100..160.
    Input::setMousePosition({300, 260});
    ui.update(scene);
    EXPECT_TRUE(b.isHighlighted());
    Input::setMouseButton(0, true);
    ui.update(scene);
    EXPECT_TRUE(b.isPressed());
    Input::setMouseButton(0, false);
    ui.update(scene);
    EXPECT_EQ(controller.messages, std::vector<std::string>{"back"});
    // Canvas point (500, 500), off the button: the highlight follows the mouse without any press.
    Input::setMousePosition({1000, 1000});
    ui.update(scene);
    EXPECT_FALSE(b.isHighlighted());
}

TEST_F(UiWidgetsTest, DropdownsOpenPickAndClose) {
    GameObject& o = element("Level", UiLayout::at({0, 0}, {100, 400}, {200, 40}));
    UiDropdown& d = o.addComponent<UiDropdown>(std::vector<std::string>{"easy", "medium", "hard"});
    // Created after the dropdown, so sibling order alone would put this button on top; the open
    // list has to win over that.
    UiButton& below = button("Below", {100, 300}, "below"); // under the open list's rows
    std::vector<int> seen;
    d.onValueChanged.addListener([&](int v) { seen.push_back(v); });
    EXPECT_EQ(d.valueText(), "easy");
    ui.tap(scene, d);
    ASSERT_TRUE(d.expanded());
    ui.tapAt(scene, {150, 300}); // the third row, over the button
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(d.valueText(), "hard");
    // The press that picked a row must not also reach the button beneath it.
    EXPECT_TRUE(controller.messages.empty());
    ui.tap(scene, d);
    ui.tapAt(scene, {900, 600}); // elsewhere: closes, keeps the value
    EXPECT_FALSE(d.expanded());
    // With the list closed the same button is reachable again, so closing also gives up the area
    // the rows took.
    ui.tap(scene, below);
    EXPECT_EQ(controller.messages, std::vector<std::string>{"below"});
    EXPECT_EQ(seen, std::vector<int>{2});
    // Valid indices are 0 to 2; an index past the end leaves the value at 2.
    d.setValue(7);
    EXPECT_EQ(d.value(), 2);
}

// The deflection is the drag offset divided by half the box, 100 units here: (50, 0) gives 0.5. An
// offset longer than the radius is shortened to length 1 and keeps its direction, so (100, 100),
// about 141 long, becomes 0.7071 on both axes, while (-25, 75), about 79 long, passes unchanged.
TEST_F(UiWidgetsTest, SticksReportTheDragWithinTheUnitCircle) {
    GameObject& o = element("JoystickRight", UiLayout::at({1, 0}, {-50, 50}, {200, 200}));
    VirtualStick& s = o.addComponent<VirtualStick>();
    const Vec2 c = o.getComponent<UiRect>()->box().center();
    struct Case {
        Vec2 offset;
        float h, v;
    };
    const Case cases[] = {
        {{0, 0}, 0, 0},
        {{50, 0}, 0.5f, 0},
        {{0, -100}, 0, -1},
        {{300, 0}, 1, 0},
        {{100, 100}, 0.70711f, 0.70711f},
        {{-25, 75}, -0.25f, 0.75f},
    };
    ui.pointerDown(scene, 3, c);
    for (const Case& k : cases) {
        ui.pointerMove(scene, 3, c + k.offset);
        EXPECT_NEAR(s.horizontal(), k.h, 1e-4f);
        EXPECT_NEAR(s.vertical(), k.v, 1e-4f);
    }
    ui.pointerUp(scene, 3, c);
    // Letting go returns the stick to exactly 0, hence the comparison without a tolerance.
    EXPECT_EQ(s.horizontal(), 0.0f);
    EXPECT_EQ(s.vertical(), 0.0f);
}

TEST_F(UiWidgetsTest, TwoFingersFlyAndFireAtOnce) {
    GameObject& o = element("Stick", UiLayout::at({1, 0}, {-50, 50}, {200, 200}));
    VirtualStick& s = o.addComponent<VirtualStick>();
    UiButton& fire = button("FireButton", {50, 50}, "");
    const Vec2 c = o.getComponent<UiRect>()->box().center();
    // Pointer 1 holds the stick and pointer 2 the button. Each move and release must act on its
    // own widget: 60 of 100 units keeps the stick at 0.6 whatever pointer 2 does, and lifting
    // pointer 1 leaves the button held.
    ui.pointerDown(scene, 1, c);
    ui.pointerMove(scene, 1, c + Vec2(0, 60));
    ui.pointerDown(scene, 2, {100, 80});
    EXPECT_TRUE(fire.isPressed());
    EXPECT_NEAR(s.vertical(), 0.6f, 1e-4f);
    ui.pointerMove(scene, 2, {110, 85}); // the fire finger wobbles; the stick holds
    EXPECT_NEAR(s.vertical(), 0.6f, 1e-4f);
    ui.pointerUp(scene, 1, c);
    EXPECT_TRUE(fire.isPressed());
    EXPECT_EQ(s.vertical(), 0.0f);
    ui.pointerUp(scene, 2, {110, 85});
    EXPECT_FALSE(fire.isPressed());
}

TEST_F(UiWidgetsTest, SticksTakeGamepadAxesArrowKeysAndForcedInput) {
    GameObject& o = element("Stick", UiLayout::at({1, 0}, {-50, 50}, {200, 200}));
    // Axis 0 feeds the horizontal value and axis 1 the vertical one. The fixture's readInput stays
    // false, and the stick still gets axes and keys through update().
    VirtualStick& s = o.addComponent<VirtualStick>(0, 1, true);
    Input::setAxis(0, -0.5f);
    // Out of range on purpose: the reading is limited to 1.
    Input::setAxis(1, 2.0f);
    ui.update(scene);
    EXPECT_FLOAT_EQ(s.horizontal(), -0.5f);
    EXPECT_FLOAT_EQ(s.vertical(), 1.0f);
    // The stronger of key and axis wins, per axis.
    Input::setAxis(1, 0.25f);
    // Right is +1 against the axis at -0.5, Down is -1 against 0.25. The larger magnitude is taken
    // whole; a sum would give 0.5 and -0.75.
    Input::pressKey("Right");
    Input::pressKey("Down");
    ui.update(scene);
    EXPECT_FLOAT_EQ(s.horizontal(), 1.0f);
    EXPECT_FLOAT_EQ(s.vertical(), -1.0f);
    Input::releaseKey("Right");
    Input::releaseKey("Down");
    // A drag beats the hardware; forcing beats the drag, and 0 releases the force.
    const Vec2 c = o.getComponent<UiRect>()->box().center();
    ui.pointerDown(scene, 1, c + Vec2(-20, 0));
    ui.update(scene);
    EXPECT_FLOAT_EQ(s.horizontal(), -0.2f);
    // Axis 1 still reads 0.25, so a drag replaces both directions, even the one it does not
    // deflect.
    EXPECT_FLOAT_EQ(s.vertical(), 0.0f);
    // Forcing covers one direction at a time and shows at once, without an update(); the vertical
    // value stays with the drag.
    s.setForcedHorizontal(1.0f);
    EXPECT_FLOAT_EQ(s.horizontal(), 1.0f);
    EXPECT_FLOAT_EQ(s.vertical(), 0.0f);
    s.setForcedHorizontal(0.0f);
    EXPECT_FLOAT_EQ(s.horizontal(), -0.2f);
    ui.pointerUp(scene, 1, c);
    ui.update(scene);
    EXPECT_FLOAT_EQ(s.horizontal(), -0.5f);
    // A stick that is switched off lets go of its drag.
    ui.pointerDown(scene, 1, c + Vec2(0, 50));
    s.setEnabled(false);
    EXPECT_FALSE(s.dragging());
    // Input is static, so the axis values set here would otherwise carry over into later tests.
    Input::reset();
}

TEST_F(UiWidgetsTest, TextLabelsReadBackWithoutMarkup) {
    GameObject& o = element("LeftInfo", UiLayout::at({0, 1}, {10, -10}, {600, 200}));
    UiText& t = o.addComponent<UiText>();
    t.setText("<color=#FFFF00>B</color>\n<color=#0000FF>team</color>\n");
    EXPECT_EQ(t.plainText(), "B\nteam\n");
    // The line breaks outside the tags are runs of their own: \"B\", newline, \"team\", newline.
    // Index 2 is therefore the blue word.
    ASSERT_EQ(t.runs().size(), 4u);
    EXPECT_EQ(t.runs()[2].color, Vec4(0, 0, 1, 1));
    // Switching the flag is enough to change plainText() and runs(), without setting the text
    // again; the tags then count as ordinary characters.
    t.richText = false;
    EXPECT_EQ(t.plainText(), t.text());
    ASSERT_EQ(t.runs().size(), 1u);
    EXPECT_EQ(t.runs()[0].text, t.text());
}

TEST_F(UiWidgetsTest, TwoFingersOnAButtonPinchInsteadOfClicking) {
    struct Case {
        const char* what;
        Vec2 second;      // where the second finger goes down (the first at 110,130)
        Vec2 secondMoved; // where it moves to
        int pinches;
        bool spreads;
        int clicks;
    };
    // Finger distances start at 40, 140 and 40 and the second finger takes them to 100, 30 and 42.
    // A ratio above 1 means spreading. In the last case the first finger's move to x = 105 makes
    // the distance 47, which still has to pass as a wobble, and the two releases together give one
    // click.
    const Case cases[] = {
        {"spread apart", {150, 130}, {210, 130}, 1, true, 0},
        {"pinched together", {250, 130}, {140, 130}, 1, false, 0},
        {"a small wobble is no pinch", {150, 130}, {152, 130}, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiButton& b = button(c.what, {100, 100}, "map");
        std::vector<float> ratios;
        b.onPinched.addListener([&](float r) { ratios.push_back(r); });
        controller.messages.clear();
        ASSERT_TRUE(ui.pointerDown(scene, 1, {110, 130}));
        ASSERT_TRUE(ui.pointerDown(scene, 2, c.second));
        // Going by way of the midpoint gives the gesture two moves, so a second report for the
        // same pinch would show up in the count.
        ui.pointerMove(scene, 2, (c.second + c.secondMoved) * 0.5f);
        ui.pointerMove(scene, 2, c.secondMoved);
        // The first finger moving on keeps it one pinch.
        ui.pointerMove(scene, 1, {105, 130});
        ui.pointerUp(scene, 1, {105, 130});
        ui.pointerUp(scene, 2, c.secondMoved);
        ASSERT_EQ(static_cast<int>(ratios.size()), c.pinches);
        if (c.pinches) EXPECT_EQ(ratios[0] > 1.0f, c.spreads) << ratios[0];
        EXPECT_EQ(static_cast<int>(controller.messages.size()), c.clicks);
        // The next case puts its button in the same place, so this one has to leave the hit test.
        b.gameObject().setActive(false);
    }
    // One finger on each of two buttons is no pinch: each is a tap of its own.
    UiButton& left = button("Left", {100, 300}, "left");
    UiButton& right = button("Right", {400, 300}, "right");
    int pinches = 0;
    left.onPinched.addListener([&](float) { ++pinches; });
    right.onPinched.addListener([&](float) { ++pinches; });
    controller.messages.clear();
    ui.pointerDown(scene, 1, {110, 320});
    ui.pointerDown(scene, 2, {410, 320});
    // The fingers go from 300 to 390 units apart, which on a single button could look like
    // spreading. The messages follow the order of the releases.
    ui.pointerMove(scene, 2, {500, 320});
    ui.pointerUp(scene, 1, {110, 320});
    ui.pointerUp(scene, 2, {420, 320});
    EXPECT_EQ(pinches, 0);
    EXPECT_EQ(controller.messages, (std::vector<std::string>{"left", "right"}));
}
