/*
 * Checks the menu's small UI components by running them in an engine without a window, one fixed
 * frame at a time. The fixture builds a fresh engine, an empty scene and a virtual clock for each
 * of its tests; a test then adds the component, changes its state or fires its button events,
 * ticks, and reads back texts, colours, child order or the quit request. The donation test loads
 * its own scene instead, and the time formatting is tested without an engine.
 */
#include "authoring/DonateScene.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiText.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "scenes/menu/VkDonationSceneController.hpp"
#include "scenes/menu/VkHangarTime.hpp"
#include "scenes/menu/VkReactiveButton.hpp"
#include "scenes/menu/VkSortOrder.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MenuHelpersTest : public ::testing::Test {
protected:
    // The global application and input state is reset before the engine is built, so nothing set
    // by an earlier test is carried in.
    void SetUp() override {
        engine::setLogToStdout(false);
        engine::Application::reset();
        engine::Input::reset();
        engine_ = std::make_unique<engine::Engine>();
        // This is 2023-11-14 22:13:20 UTC, exactly on a second; the hangar clock test relies on
        // it.
        engine::Time::useVirtualClock(1'700'000'000'000);
        scene_ = &engine_->loadEmptyScene("MenuTest");
    }
    void TearDown() override {
        // The engine goes first, while the application state it ran with is still there. The reset
        // then drops what the test left, such as a quit request.
        engine_.reset();
        engine::Application::reset();
    }

    /// A dialog panel with title, text and three buttons, closed.
    VkDialogController& buildDialog() {
        engine::UiBuilder ui(*scene_);
        engine::Transform& canvas = ui.canvas("Canvas");
        auto& panel = ui.panel(canvas, "Dialog", engine::UiLayout::at({0.5f, 0.5f}, {0, 0}, {600, 400}));
        engine::Transform& p = panel.gameObject().transform();
        // The controller sits on the panel's own object, so the panel's active flag is also the
        // dialog's. Its texts and buttons are wired by hand here, but the button objects the tests
        // read are not.
        auto& d = panel.gameObject().addComponent<VkDialogController>();
        d.titleText = &ui.text(p, "Title", engine::UiLayout::at({0.5f, 1}, {0, -10}, {500, 30}), "");
        d.panelText = &ui.text(p, "Text", engine::UiLayout::at({0.5f, 0.5f}, {0, 0}, {500, 200}), "");
        d.leftButton = &ui.button(p, "Left", engine::UiLayout::at({0.5f, 0}, {-180, 20}, {150, 50}), "", "");
        d.centerButton = &ui.button(p, "Center", engine::UiLayout::at({0.5f, 0}, {0, 20}, {150, 50}), "", "");
        d.rightButton = &ui.button(p, "Right", engine::UiLayout::at({0.5f, 0}, {180, 20}, {150, 50}), "", "");
        panel.gameObject().setActive(false);
        tick();
        return d;
    }

    static std::string caption(engine::UiButton* b) {
        return b->gameObject().getComponentInChildren<engine::UiText>(true)->text();
    }

    // A frame is 0.02 s, so 50 frames make one second of game time.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->tick(0.02f);
    }

    std::unique_ptr<engine::Engine> engine_;
    // Owned by the engine, and meant for the scene loaded in SetUp; a test that loads another
    // scene must ask the engine for the current one.
    engine::Scene* scene_ = nullptr;
};

} // namespace

TEST_F(MenuHelpersTest, TwoButtonQuestionNeverReplacesAnOpenDialog) {
    VkDialogController& d = buildDialog();
    int ok = 0, yes = 0;
    engine::GameObject& hidden = scene_->createObject("Hidden");
    d.Show(
        "Note", "Saved", "OK", [&] { ++ok; }, &hidden);
    EXPECT_TRUE(d.isOpen());
    EXPECT_FALSE(hidden.activeSelf());
    // The dialog is still open, so this call must change neither the texts, the buttons nor the
    // listeners.
    d.Show(
        "Buy?", "Buy it?", "Yes", [&] { ++yes; }, "No", [] {}, nullptr);
    EXPECT_EQ(d.titleText->text(), "Note");
    EXPECT_EQ(d.panelText->text(), "Saved");
    EXPECT_TRUE(d.centerButtonObject->activeSelf());
    EXPECT_FALSE(d.leftButtonObject->activeSelf());
    EXPECT_EQ(caption(d.centerButton), "OK");
    // Pressing the button shows whose listener is attached: the first message's counter moves and
    // the question's stays at 0.
    d.centerButton->press();
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(yes, 0);
}

TEST_F(MenuHelpersTest, OneButtonMessageReplacesAQuestion) {
    VkDialogController& d = buildDialog();
    int yes = 0, no = 0, ok = 0;
    d.Show(
        "Buy?", "Buy it?", "Yes", [&] { ++yes; }, "No", [&] { ++no; }, nullptr);
    EXPECT_EQ(caption(d.leftButton), "Yes");
    EXPECT_EQ(caption(d.rightButton), "No");
    EXPECT_FALSE(d.centerButtonObject->activeSelf());
    // The opposite of the case above: a one-button message takes over even though a question is
    // open and unanswered.
    d.Show(
        "Error", "No funds", "OK", [&] { ++ok; }, nullptr);
    EXPECT_EQ(d.titleText->text(), "Error");
    EXPECT_FALSE(d.leftButtonObject->activeSelf());
    EXPECT_FALSE(d.rightButtonObject->activeSelf());
    EXPECT_TRUE(d.centerButtonObject->activeSelf());
    // Exactly one listener means the message did not add its own on top of an older one.
    EXPECT_EQ(d.centerButton->onClick.listenerCount(), 1u);
    d.centerButton->press();
    EXPECT_EQ(ok, 1);
    // After the dialog was closed a question shows, with fresh listeners.
    d.Hide();
    // The Hide before this is needed, because pressing OK ran a handler that only counts, and a
    // question does not replace an open dialog.
    d.Show(
        "Sell?", "Sell it?", "Yes", [&] { ++yes; }, "No", [&] { ++no; }, nullptr);
    EXPECT_TRUE(d.isOpen());
    EXPECT_EQ(d.titleText->text(), "Sell?");
    EXPECT_EQ(d.leftButton->onClick.listenerCount(), 1u);
    d.leftButton->press();
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(no, 0);
}

TEST_F(MenuHelpersTest, ATapOnAHiddenDialogDoesNothing) {
    VkDialogController& d = buildDialog();
    engine::UiSystem ui;
    int keepOpen = 0, closing = 0;
    d.Show(
        "A", "a", "OK", [&] { ++keepOpen; }, nullptr);
    tick();
    // Taps go through the UI system, unlike press() in the tests above. This handler leaves the
    // dialog open, so both taps count.
    ui.tap(*scene_, *d.centerButton);
    ui.tap(*scene_, *d.centerButton);
    EXPECT_EQ(keepOpen, 2);
    d.Show(
        "B", "b", "OK",
        [&] {
            ++closing;
            d.Hide();
        },
        nullptr);
    tick();
    ui.tap(*scene_, *d.centerButton);
    // The first tap's handler has hidden the dialog, so this one must not reach the button: the
    // count stays at 1, where the open dialog above gave 2.
    ui.tap(*scene_, *d.centerButton);
    EXPECT_EQ(closing, 1);
}

TEST_F(MenuHelpersTest, ReactiveButtonColoursFollowItsState) {
    engine::UiBuilder ui(*scene_);
    engine::Transform& canvas = ui.canvas("Canvas");
    engine::UiButton& b =
        ui.button(canvas, "Buy", engine::UiLayout::at({0.5f, 0.5f}, {0, 0}, {200, 60}), "Buy", "");
    auto& r = b.gameObject().addComponent<VkReactiveButton>();
    r.normalColor = {1, 1, 1, 1};
    r.disabledColor = {0.5f, 0.5f, 0.5f, 1};
    r.pressedColor = {1, 0, 0, 1};
    tick();
    ASSERT_NE(r.txt, nullptr);
    EXPECT_EQ(r.txt->color, r.normalColor);
    // Capturing starts after the first frame, so the message found below comes from the change to
    // disabled.
    engine::LogCapture log;
    b.interactable = false;
    tick();
    EXPECT_EQ(r.lastButtonStatus, VkReactiveButton::ButtonStatus::Disabled);
    EXPECT_EQ(r.txt->color, r.disabledColor);
    EXPECT_TRUE(log.contains("Button Buy disabled"));
    // Selection wins over the disabled colour: the button is still not interactable here, yet the
    // text takes pressedColor.
    r.isSelected = true;
    tick();
    EXPECT_EQ(r.txt->color, r.pressedColor);
    r.isSelected = false;
    b.interactable = true;
    b.onPressed.invoke();
    tick();
    EXPECT_EQ(r.lastButtonStatus, VkReactiveButton::ButtonStatus::Pressed);
    // Being pressed changes the status but not the text colour; pressedColor showed above for the
    // selected state.
    EXPECT_EQ(r.txt->color, r.normalColor);
    b.onReleased.invoke();
    // Release and enter both arrive before the next frame, and the status after it reflects the
    // two together.
    b.onEnter.invoke();
    tick();
    EXPECT_EQ(r.lastButtonStatus, VkReactiveButton::ButtonStatus::Highlighted);
    b.onExit.invoke();
    tick();
    EXPECT_EQ(r.lastButtonStatus, VkReactiveButton::ButtonStatus::Normal);
}

TEST_F(MenuHelpersTest, SortOrderKeepsItsObjectLast) {
    engine::GameObject& parent = scene_->createObject("Parent");
    engine::GameObject& top = scene_->createObject("Top", &parent.transform());
    // Top is created before its sibling, so without the component it would stay first. The value
    // is BOTTOM, yet the object is expected at the end of the child list.
    top.addComponent<VkSortOrder>().sortOrder = VkSortOrder::SORT::BOTTOM;
    scene_->createObject("Later", &parent.transform());
    top.transform().setLocalPosition({3, 4, 5});
    tick();
    ASSERT_EQ(parent.transform().childCount(), 2);
    EXPECT_EQ(parent.transform().children().back(), &top.transform());
    EXPECT_EQ(top.transform().localPosition(), engine::Vec3(3, 4, 5));
    // A child added after the first reordering shows that the order is restored on later frames
    // too, not just once.
    scene_->createObject("Newest", &parent.transform());
    tick();
    EXPECT_EQ(parent.transform().children().back(), &top.transform());
}

TEST(VkHangarTimeTest, FormatsUtcOnATwelveHourClock) {
    struct Case {
        std::int64_t millis;
        const char* text;
    };
    // The cases cover an evening hour (22 becomes 10), midnight and noon, which both read 12, and
    // 999 ms that are cut off, not rounded up. Month and day have no leading zero, while hours,
    // minutes and seconds do.
    const Case cases[] = {
        {1'700'000'000'000, "2023/11/14 10:13:20"},
        {0, "1970/1/1 12:00:00"},
        {43'200'000 + 5'000, "1970/1/1 12:00:05"},
        {1'704'070'861'999, "2024/1/1 01:01:01"},
    };
    for (const Case& k : cases) EXPECT_EQ(VkHangarTime::format(k.millis), k.text) << k.millis;
}

TEST_F(MenuHelpersTest, HangarClockShowsTheGameClock) {
    auto& label = scene_->createObject("Clock").addComponent<engine::UiText>();
    auto& clock = scene_->createObject("HangarTime").addComponent<VkHangarTime>();
    clock.hangarTime = &label;
    tick();
    EXPECT_EQ(label.text(), VkHangarTime::format(engine::Time::wallMillis()));
    // A search from position 0 that returns 0 is a prefix test. One 20 ms frame from a whole
    // second cannot reach the next, so the text is still :20.
    EXPECT_EQ(label.text().rfind("2023/11/14 10:13:20", 0), 0u);
}

TEST_F(MenuHelpersTest, DonateSceneQuitsAtOnceOrAfterTheDonationPage) {
    engine::SceneManager::registerScene("DonateScene", buildDonateScene);
    ASSERT_TRUE(engine_->loadScene("DonateScene"));
    tick();
    engine::Scene& s = *engine_->currentScene();
    ASSERT_NE(s.controller(), nullptr);
    s.controller()->OnMessage("show_ad");
    tick(10);
    EXPECT_FALSE(engine::Application::quitRequested());
    // An address the browser opener refuses: nothing is started, and the scene still quits 3 s later.
    VkDonationSceneController::donationPage = "not a web address";
    s.controller()->OnMessage("donate");
    // 145 frames are 2.9 s, just short of the delay; the 10 after them bring it to 3.1 s.
    tick(145);
    EXPECT_FALSE(engine::Application::quitRequested());
    tick(10);
    EXPECT_TRUE(engine::Application::quitRequested());
    // Clears the first quit request, so the one checked below can only come from the exit message,
    // which must act without a frame in between.
    engine::Application::reset();
    s.controller()->OnMessage("exit");
    EXPECT_TRUE(engine::Application::quitRequested());
}
