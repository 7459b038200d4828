// A practice flight in the game's window played by hand through SDL's own event queue: two thumbs
// on the two sticks and a finger on FIRE at once, and a phone's accelerometer stream that tilts the
// aircraft once the present attitude is calibrated as level.
#include "app/Scenes.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/DataDir.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiWindowFrontend.hpp"
#include "engine/ui/VirtualStick.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkBullitControl.hpp"
#include "scenes/flight/VkDeviceRotation.hpp"
#include "scenes/flight/VkTargetDronesSceneController.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

using engine::Vec2;
using engine::Vec3;

// Gives each test a practice flight in a hidden window with the briefing already closed. Input
// travels the whole way: the helpers push SDL events, frames() lets the frontend read them and
// ticks the engine, and the tests then look at sticks, device axes and aircraft. Settings,
// preferences and input are static, so SetUp and TearDown both reset them.
class TouchAndTilt : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStdout(false);
        engine::Application::reset();
        engine::Application::setOption("server", "127.0.0.1");
        engine::Application::setOption("base-port", "9");
        engine::Application::setOption("content-dir", "/nonexistent");
        VkSessionState::resetToStartValues();
        VkPlayerSettings::resetToStartValues();
        VkDeviceRotation::reset();
        // Set after the reset above, which would otherwise undo it. roundsFired() picks out the
        // player's rounds by this name.
        VkPlayerSettings::PlayerName = "Thumbs";
        // One directory per test, emptied at the start and left in place afterwards.
        const auto dir = std::filesystem::path(VELKOR_BINARY_DIR) / "touch-and-tilt" /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::DataDir::set(dir);
        engine::Prefs::reset();
        engine::Prefs::open(dir);
        // Both preferences are stored before the scene loads, so they are in place when its
        // controller starts.
        engine::Prefs::setString("ShowControlDialog", "NO");
        engine::Prefs::setString("PractiseLevel", "easy");
        engine::Input::reset();

        engine::WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        options.resizable = false;
        frontend = std::make_unique<engine::UiWindowFrontend>(options);
        // Skipping here leaves SetUp without running the test body, but TearDown still runs, with
        // engine still null.
        if (!frontend->open()) GTEST_SKIP() << "no display for a window";
        engine = std::make_unique<engine::Engine>();
        engine->setRenderHook(frontend->renderHook());
        app::registerScenes();
        ASSERT_TRUE(engine->loadScene("TargetDronesScene"));
        frames(3);
        controller = engine->currentScene()->findObjectOfType<VkTargetDronesSceneController>();
        ASSERT_NE(controller, nullptr);
        // The briefing's Ok, as a finger would press it.
        if (controller->vkDialogController && controller->vkDialogController->isOpen()) {
            // Goes through the same event queue as the tests' own fingers; the check below stops
            // the test if the dialog did not close.
            tapFinger(*controller->vkDialogController->focusedButton()->rect());
            frames(3);
        }
        ASSERT_FALSE(controller->vkDialogController && controller->vkDialogController->isOpen());
    }

    void TearDown() override {
        // The engine goes before the frontend because it was given the frontend's render hook.
        engine.reset();
        frontend.reset();
        engine::Prefs::reset();
        engine::Input::reset();
        VkDeviceRotation::reset();
        VkPlayerSettings::resetToStartValues();
    }

    // Events are polled before the tick, so whatever was pushed beforehand is read in the first of
    // these frames. Each frame is 0.02 s of simulation: 30 frames make 0.6 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frontend->pollEvents();
            engine->tick(0.02f);
            frontend->present();
        }
    }

    /// SDL's touch coordinates (0..1, y down) of a canvas point.
    Vec2 touchPoint(Vec2 canvas) const {
        const Vec2 px = engine::UiSystem::main().canvasToScreen(canvas);
        const Vec2 screen = engine::UiSystem::main().screenSize();
        // Screen pixels count up from the bottom and SDL's touch counts down from the top, hence
        // the flip: y = 180 of 720 becomes 0.75.
        return {px.x / screen.x, 1.0f - px.y / screen.y};
    }

    // Fingers share one touch device and are told apart by their finger id. The ASSERT leaves only
    // this helper, so after a failed push the calling test still goes on.
    static void pushFinger(Uint32 type, SDL_FingerID finger, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = at.x;
        e.tfinger.y = at.y;
        e.tfinger.pressure = 1.0f;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // Press and release fall in separate frames, so the press is handled before the release
    // arrives. Id 99 keeps clear of the fingers 1 to 3 used in the tests.
    void tapFinger(const engine::UiRect& rect) {
        const Vec2 at = touchPoint(rect.box().center());
        pushFinger(SDL_FINGERDOWN, 99, at);
        frames(1);
        pushFinger(SDL_FINGERUP, 99, at);
        frames(1);
    }

    // Takes the axes in SDL's order and unit, where a device at rest reads about 9.81 in total.
    static void pushAccelerometer(Vec3 metresPerSecond2) {
        SDL_Event e{};
        e.type = SDL_SENSORUPDATE;
        e.sensor.which = 1;
        e.sensor.data[0] = metresPerSecond2.x;
        e.sensor.data[1] = metresPerSecond2.y;
        e.sensor.data[2] = metresPerSecond2.z;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // Counts the player's rounds found in the scene at this moment, not a running total of shots.
    int roundsFired() const {
        int n = 0;
        for (VkBullitControl* b : engine->currentScene()->findObjectsOfType<VkBullitControl>())
            if (b->from_Name == "Thumbs") ++n;
        return n;
    }

    std::unique_ptr<engine::UiWindowFrontend> frontend;
    // Shares its name with the namespace; in front of :: the compiler ignores variables, so
    // engine:: still means the namespace.
    std::unique_ptr<engine::Engine> engine;
    // Belongs to the loaded scene, so it must not be used once the engine is gone.
    VkTargetDronesSceneController* controller = nullptr;
};

TEST_F(TouchAndTilt, TwoThumbsOnTheSticksAndAFingerOnFireActTogether) {
    engine::VirtualStick* left = controller->joystickLeft;
    engine::VirtualStick* right = controller->joystickRightStd;
    ASSERT_TRUE(left && right && controller->fireButton);
    ASSERT_TRUE(left->visible() && right->visible());
    const Vec2 leftCentre = left->rect()->box().center();
    const Vec2 rightCentre = right->rect()->box().center();
    const Vec2 fireCentre = controller->fireButton->getComponent<engine::UiRect>()->box().center();
    const int before = roundsFired();

    // All three go down in one frame, then both thumbs push: the left one right, the right one up.
    pushFinger(SDL_FINGERDOWN, 1, touchPoint(leftCentre));
    pushFinger(SDL_FINGERDOWN, 2, touchPoint(rightCentre));
    pushFinger(SDL_FINGERDOWN, 3, touchPoint(fireCentre));
    // The fingers must land on the centres in a frame of their own, so that the motion below
    // counts as a drag from there.
    frames(1);
    pushFinger(SDL_FINGERMOTION, 1, touchPoint(leftCentre + Vec2(80, 0)));
    pushFinger(SDL_FINGERMOTION, 2, touchPoint(rightCentre + Vec2(0, 80)));
    frames(1);
    EXPECT_EQ(engine::Input::touchCount(), 3);
    EXPECT_GT(left->horizontal(), 0.5f);
    // The cross axis of each stick stays near zero, which shows that neither thumb's motion leaks
    // into the other stick.
    EXPECT_NEAR(left->vertical(), 0.0f, 0.05f);
    EXPECT_GT(right->vertical(), 0.5f);
    EXPECT_NEAR(right->horizontal(), 0.0f, 0.05f);
    EXPECT_TRUE(controller->fireButtonDown);
    // No new events are pushed here: held fingers must keep acting for 0.6 s, long enough for
    // rounds to appear and the elevator to move.
    frames(30);
    EXPECT_GT(roundsFired(), before) << "the guns fired while the sticks were held";
    VkAircraft* player = controller->getPlayerVkAircraft();
    ASSERT_NE(player, nullptr);
    // Only the size is checked; the elevator's sign is left open.
    EXPECT_GT(std::abs(player->elevatorInput), 0.2f) << "the right thumb moves the elevator";

    // The thumbs and the finger lift: the sticks spring back and the guns stop.
    pushFinger(SDL_FINGERUP, 1, touchPoint(leftCentre + Vec2(80, 0)));
    pushFinger(SDL_FINGERUP, 2, touchPoint(rightCentre + Vec2(0, 80)));
    pushFinger(SDL_FINGERUP, 3, touchPoint(fireCentre));
    // Lets the lifted fingers be read and the sticks and button settle before they are checked.
    frames(2);
    EXPECT_EQ(engine::Input::touchCount(), 0);
    EXPECT_FLOAT_EQ(left->horizontal(), 0.0f);
    EXPECT_FLOAT_EQ(right->vertical(), 0.0f);
    EXPECT_FALSE(controller->fireButtonDown);
}

TEST_F(TouchAndTilt, TheAccelerometerTiltsTheAircraftAfterCalibration) {
    VkPlayerSettings::currentControlMode = VkPlayerSettings::CONTROL_MODE_TILT;
    engine::Screen::setOrientation(engine::Screen::Orientation::LandscapeLeft);
    const float g = 9.80665f;
    // The player holds the phone leaning back 40 degrees (screen towards the sky) and calibrates.
    const float back = 40.0f * 3.14159265f / 180.0f;
    // Gravity split over two axes: about 7.51 on x and 6.30 on z, together still 9.81.
    const Vec3 resting(g * std::cos(back), 0.0f, g * std::sin(back));
    // Several resting samples come first, so that calibration has a current attitude to take as
    // level.
    for (int i = 0; i < 10; ++i) {
        pushAccelerometer(resting);
        frames(1);
    }
    controller->OnMessage("calibrate");
    // The tilt axes are smoothed over the frames: long enough for them to settle.
    for (int i = 0; i < 60; ++i) {
        pushAccelerometer(resting);
        frames(1);
    }
    VkAircraft* player = controller->getPlayerVkAircraft();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(VkDeviceRotation::axis_x, 0.0f, 0.02f) << "calibrated: the resting attitude is neutral";
    EXPECT_NEAR(VkDeviceRotation::axis_y, 0.0f, 0.02f);
    // Measured rather than taken as zero, so the check below sees only the change that the roll
    // causes.
    const float restingAileron = player->aileronInput;

    // Rolled 20 degrees to the right from there: the stream moves the aircraft's ailerons.
    const float roll = 20.0f * 3.14159265f / 180.0f;
    // Turns the resting vector 20 degrees about z: x falls to about 7.06, y rises to 2.57 and z
    // stays at 6.30, so its length is still that of gravity.
    const Vec3 rolled(resting.x * std::cos(roll), g * std::cos(back) * std::sin(roll), resting.z);
    for (int i = 0; i < 60; ++i) {
        pushAccelerometer(rolled);
        frames(1);
    }
    EXPECT_GT(std::abs(VkDeviceRotation::axis_x), 0.2f);
    EXPECT_GT(std::abs(player->aileronInput - restingAileron), 0.2f) << "the tilt reached the ailerons";
    const float rolledRight = player->aileronInput;

    // The other way round gives the other aileron.
    const Vec3 rolledLeft(rolled.x, -rolled.y, rolled.z);
    // The same 1.2 s as for the first roll, so the smoothed axes can pass through neutral and
    // settle on the other side.
    for (int i = 0; i < 60; ++i) {
        pushAccelerometer(rolledLeft);
        frames(1);
    }
    // A negative product means opposite signs, whichever sign a right roll gives; a zero aileron
    // would fail as well.
    EXPECT_LT(player->aileronInput * rolledRight, 0.0f) << "rolling the phone left turns the ailerons over";
}

} // namespace
