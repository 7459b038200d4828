/*
 * Follows device input from SDL events to the state the game reads, and checks when the
 * application counts as suspended. The mapping functions are tested as plain tables first. The
 * SdlEvents tests then pass hand-made events straight to SdlInput::handle and read the outcome
 * from the static Input class, whose state outlives a test and is therefore reset around each one.
 * The lifecycle tests go through SDL's real event queue instead, so they start and stop its event
 * subsystem themselves.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Input.hpp"
#include "engine/platform/AppLifecycle.hpp"
#include "engine/platform/InputMapping.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/platform/SdlInput.hpp"
#include "engine/platform/TiltEmulator.hpp"

namespace engine {
namespace {

TEST(InputMapping, AxesFlipVerticalsAndKeepADeadZone) {
    struct Case {
        int slot;
        std::int16_t raw;
        float expected;
    };
    // The dead zone is 0.12 and the rest is stretched back to the full range. Raw 2000 is about
    // 0.06 and reads 0; raw 16384 is about 0.5 and reads (0.5 - 0.12) / 0.88, about 0.43. The
    // stretching avoids a jump at the edge of the zone.
    const Case cases[] = {
        {0, 32767, 1.0f},  {0, -32768, -1.0f},
        {0, 2000, 0.0f},                      // inside the dead zone
        {1, -32768, 1.0f}, {1, 32767, -1.0f}, // stick pushed up reads +1
        {3, -32768, 1.0f}, {2, 16384, (0.5f - 0.12f) / 0.88f},
        {5, 32767, 1.0f},  {5, -32768, 0.0f}, // triggers stay 0..1
    };
    for (const Case& c : cases)
        EXPECT_NEAR(inputmap::axisValue(c.slot, c.raw), c.expected, 1e-3f)
            << "slot " << c.slot << " raw " << c.raw;
}

TEST(InputMapping, DevicesMapOntoTheGamesSlotsAndKeys) {
    // The right stick takes the first two slots and the left stick the next two.
    EXPECT_EQ(inputmap::gamepadAxis(SDL_CONTROLLER_AXIS_RIGHTX), 0);
    EXPECT_EQ(inputmap::gamepadAxis(SDL_CONTROLLER_AXIS_RIGHTY), 1);
    EXPECT_EQ(inputmap::gamepadAxis(SDL_CONTROLLER_AXIS_LEFTX), 2);
    EXPECT_EQ(inputmap::gamepadAxis(SDL_CONTROLLER_AXIS_LEFTY), 3);
    EXPECT_EQ(inputmap::joystickAxis(1), 1);
    // -1 means the axis has no slot.
    EXPECT_EQ(inputmap::joystickAxis(4), -1);
    EXPECT_EQ(inputmap::mouseButton(SDL_BUTTON_LEFT), 0);
    EXPECT_EQ(inputmap::mouseButton(SDL_BUTTON_RIGHT), 1);
    EXPECT_EQ(inputmap::mouseButton(SDL_BUTTON_MIDDLE), 2);
    EXPECT_EQ(inputmap::gamepadButtonKey(SDL_CONTROLLER_BUTTON_A), "Space");
    EXPECT_EQ(inputmap::gamepadButtonKey(SDL_CONTROLLER_BUTTON_Y), "Q");
    EXPECT_EQ(inputmap::gamepadButtonKey(SDL_CONTROLLER_BUTTON_X), "W");
    EXPECT_EQ(inputmap::gamepadButtonKey(SDL_CONTROLLER_BUTTON_B), "Backspace");
    EXPECT_EQ(inputmap::gamepadButtonKey(SDL_CONTROLLER_BUTTON_BACK), "P");
    EXPECT_EQ(inputmap::gamepadButtonKey(SDL_CONTROLLER_BUTTON_DPAD_LEFT), "Left");
    // An empty name means the button has no key.
    EXPECT_EQ(inputmap::gamepadButtonKey(SDL_CONTROLLER_BUTTON_GUIDE), "");
    EXPECT_EQ(inputmap::joystickButtonKey(0), "Space");
}

// Fixture that feeds one SdlInput with events. Input is static, so it is reset before the test,
// and again afterwards to leave no held key or finger to the next one.
class SdlEvents : public ::testing::Test {
protected:
    void SetUp() override {
        Input::reset();
        // The height turns SDL's top-down y into the game's bottom-up y, and both sizes scale
        // finger positions, which SDL gives as fractions of the window.
        input.setWindowSize(1280, 720);
    }
    void TearDown() override { Input::reset(); }

    void key(SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        input.handle(e);
    }
    SdlInput input;
};

TEST_F(SdlEvents, KeysArriveByTheirSdlNames) {
    key(SDLK_SPACE, true);
    key(SDLK_a, true);
    EXPECT_TRUE(Input::getKey("Space"));
    // Names match without regard to case. No frame has ended since the press, so it still counts
    // as new.
    EXPECT_TRUE(Input::getKeyDown("space"));
    EXPECT_TRUE(Input::getKey("A"));
    key(SDLK_SPACE, false);
    EXPECT_FALSE(Input::getKey("Space"));
    EXPECT_TRUE(Input::getKey("A"));
}

TEST_F(SdlEvents, MouseUsesABottomLeftOrigin) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 20;
    input.handle(e);
    // SDL counts y from the top: 720 - 20 = 700.
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 700));
    // SDL_Event is a union, so values of the motion event would otherwise show through in the
    // button event's fields.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 10;
    e.button.y = 710;
    input.handle(e);
    EXPECT_TRUE(Input::getMouseButton(1));
    // The press carries its own position, 720 - 710 = 10, and moves the pointer without a motion
    // event.
    EXPECT_EQ(Input::mousePosition(), Vec2(10, 10));

    // SDL's mouse copy of a touch is not a mouse click: the finger arrives as a touch.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    input.handle(e);
    EXPECT_FALSE(Input::getMouseButton(0));
}

TEST_F(SdlEvents, EveryFingerIsATouchOfItsOwn) {
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        input.handle(e);
    };
    using Phase = Input::TouchEvent::Phase;
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 9, 0.1f, 0.9f);
    finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f);
    finger(SDL_FINGERUP, 9, 0.1f, 0.9f);
    finger(SDL_FINGERMOTION, 12, 0.3f, 0.3f); // never went down: dropped
    finger(SDL_FINGERUP, 9, 0.1f, 0.9f);      // lifted twice: dropped
    const auto& t = Input::touchEvents();
    // Six events went in; the two for fingers that weren't down are gone.
    ASSERT_EQ(t.size(), 4u);
    // Fractions become pixels with y flipped. Finger 7 at (0.5, 0.25) lands at 0.5 * 1280 = 640
    // and (1 - 0.25) * 720 = 540.
    const struct {
        Phase phase;
        std::int64_t finger;
        Vec2 at;
    } expected[] = {{Phase::Down, 7, {640, 540}},
                    {Phase::Down, 9, {128, 72}},
                    {Phase::Move, 7, {768, 540}},
                    {Phase::Up, 9, {128, 72}}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t[i].phase, expected[i].phase) << i;
        EXPECT_EQ(t[i].finger, expected[i].finger) << i;
        EXPECT_NEAR(t[i].position.x, expected[i].at.x, 1e-3f) << i;
        EXPECT_NEAR(t[i].position.y, expected[i].at.y, 1e-3f) << i;
    }
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_FALSE(Input::quiet()) << "a finger is still down";
    EXPECT_FALSE(Input::getMouseButton(0)) << "touches are not the mouse";
    // Ending the frame clears the list of events but not the fingers: finger 7 is still held and
    // still counted.
    Input::endFrame();
    EXPECT_TRUE(Input::touchEvents().empty());
    EXPECT_EQ(Input::touchCount(), 1);
    finger(SDL_FINGERUP, 7, 0.6f, 0.25f);
    Input::endFrame();
    EXPECT_TRUE(Input::quiet());
}

TEST_F(SdlEvents, AndroidBackIsTheEscapeKey) {
    // SDL delivers Android's back button as the key SDLK_AC_BACK, which has to reach the game
    // under the name Escape.
    key(SDLK_AC_BACK, true);
    EXPECT_TRUE(Input::getKeyDown("Escape"));
    key(SDLK_AC_BACK, false);
    EXPECT_FALSE(Input::getKey("Escape"));
}

TEST_F(SdlEvents, TheDeviceAccelerometerArrivesInTheScreensAxes) {
    // SDL reports 1 g away from the earth at rest, in the device's portrait axes (m/s²). Held in
    // landscape left the device's right edge (+x) is up; in landscape right its left edge.
    const float g = 9.80665f;
    // The reading is divided by g, negated to point along gravity, and turned into the screen's
    // axes. In landscape left, screen x is device y / g and screen y is -device x / g, so (8, 2,
    // 1) gives about (0.20, -0.82, -0.10). Landscape right has both of these signs reversed.
    struct Case {
        Screen::Orientation orientation;
        Vec3 device;
        Vec3 screen;
    } cases[] = {
        {Screen::Orientation::LandscapeLeft, {g, 0, 0}, {0, -1, 0}},
        // Rolled right (the screen's right side down) and leaning back a little.
        {Screen::Orientation::LandscapeLeft, {8.0f, 2.0f, 1.0f}, {2.0f / g, -8.0f / g, -1.0f / g}},
        {Screen::Orientation::LandscapeRight, {-g, 0, 0}, {0, -1, 0}},
        {Screen::Orientation::LandscapeRight, {-8.0f, -2.0f, 0}, {2.0f / g, -8.0f / g, 0}},
        // Flat on a table, face up: gravity into the screen.
        {Screen::Orientation::LandscapeLeft, {0, 0, g}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        // Set before the event is handled, since the same reading means different screen axes in
        // the two orientations.
        Screen::setOrientation(c.orientation);
        SDL_Event e{};
        e.type = SDL_SENSORUPDATE;
        e.sensor.which = 1;
        e.sensor.data[0] = c.device.x;
        e.sensor.data[1] = c.device.y;
        e.sensor.data[2] = c.device.z;
        input.handle(e);
        input.update(0.02f); // the tilt keys do not move a measured device
        const Vec3 a = Input::acceleration();
        EXPECT_NEAR(a.x, c.screen.x, 1e-5f);
        EXPECT_NEAR(a.y, c.screen.y, 1e-5f);
        EXPECT_NEAR(a.z, c.screen.z, 1e-5f);
    }
    // The orientation is static as well and would carry over into later tests.
    Screen::setOrientation(Screen::Orientation::LandscapeLeft);
}

TEST_F(SdlEvents, ControllerSticksFeedTheAxesAndButtonsTheKeys) {
    // Events of a controller that was never opened still map (the mapping is by event type).
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTY;
    // The lowest raw value is the stick pushed fully up, which reads +1 in slot 1.
    e.caxis.value = -32768;
    input.handle(e);
    EXPECT_NEAR(Input::axis(1), 1.0f, 1e-4f);
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    e.caxis.value = 32767;
    input.handle(e);
    // A trigger pulled all the way also acts as a key, here the one button A is mapped to.
    EXPECT_TRUE(Input::getKey("Space"));
    e = {};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
    input.handle(e);
    EXPECT_TRUE(Input::getKeyDown("Q"));
}

TEST_F(SdlEvents, TiltKeysTipTheVirtualDevice) {
    input.update(0.1f);
    // With no tilt key held the device stands upright and gravity points straight down the screen.
    EXPECT_NEAR(Input::acceleration().y, -1.0f, 1e-5f);
    key(SDLK_l, true);
    // One second of holding L is enough to reach the limit of 30 degrees, where x is sin(30°) =
    // 0.5. After the release the same time brings it back to level.
    for (int i = 0; i < 10; ++i) input.update(0.1f);
    EXPECT_NEAR(Input::acceleration().x, std::sin(glm::radians(30.0f)), 1e-4f);
    key(SDLK_l, false);
    for (int i = 0; i < 10; ++i) input.update(0.1f);
    EXPECT_NEAR(Input::acceleration().x, 0.0f, 1e-5f);
}

TEST(TiltEmulatorTest, EasesTowardsTheCommandedTiltAndPrefersAMeasurement) {
    TiltEmulator tilt;
    tilt.update(0.1f, 1, -1);
    // A tenth of a second moves the tilt 9 degrees. At that pace the fourth step reaches 30, and
    // the remaining steps show that it stops there.
    EXPECT_NEAR(tilt.rollDeg(), 9.0f, 1e-4f);
    EXPECT_NEAR(tilt.pitchDeg(), -9.0f, 1e-4f);
    for (int i = 0; i < 20; ++i) tilt.update(0.1f, 1, -1);
    EXPECT_NEAR(tilt.rollDeg(), 30.0f, 1e-4f);
    Vec3 g = tilt.acceleration();
    // Tilting turns gravity without changing its strength, so the length stays 1 g.
    EXPECT_NEAR(glm::length(g), 1.0f, 1e-4f);
    EXPECT_GT(g.x, 0);
    EXPECT_GT(g.z, 0);
    tilt.setMeasured(Vec3(0.1f, -0.9f, 0.2f));
    // After a measurement, update no longer steers the result: the vector comes back exactly as it
    // was set.
    tilt.update(0.1f, 0, 0);
    EXPECT_EQ(tilt.acceleration(), Vec3(0.1f, -0.9f, 0.2f));
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST(AppLifecycleTest, FocusMinimiseAndBackgroundSuspendThroughSdlsQueue) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    struct Step {
        Uint32 type;
        Uint8 window;
        bool suspended;
    };
    // The steps build on each other, so their order matters. Being minimised and having lost the
    // focus are tracked apart: regaining the focus doesn't resume a minimised window, but
    // restoring it does.
    const Step steps[] = {
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, true}, // still minimised
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, false},
        {SDL_APP_WILLENTERBACKGROUND, 0, true},
        {SDL_APP_DIDENTERBACKGROUND, 0, true},
        {SDL_APP_WILLENTERFOREGROUND, 0, false},
        {SDL_APP_DIDENTERFOREGROUND, 0, false},
    };
    AppLifecycle life;
    EXPECT_FALSE(life.suspended()) << "a new window is in front of its player";
    for (const Step& s : steps) {
        SDL_Event e{};
        e.type = s.type;
        e.window.event = s.window;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        SDL_Event got;
        while (SDL_PollEvent(&got)) life.handle(got);
        EXPECT_EQ(life.suspended(), s.suspended) << s.type << " " << int(s.window);
    }
    // A timed run ignores the focus alone, not a minimised window.
    life.pauseOnFocusLoss = false;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    life.handle(e);
    EXPECT_FALSE(life.suspended());
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    life.handle(e);
    EXPECT_TRUE(life.suspended());
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(AppLifecycleTest, SendToBackgroundComesBackByItself) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    AppLifecycle life;
    ASSERT_TRUE(AppLifecycle::sendToBackground(0.2));
    // The change arrives through the queue, so it has to be polled and handled before the state
    // shows it.
    SDL_Event got;
    while (SDL_PollEvent(&got)) life.handle(got);
    EXPECT_TRUE(life.suspended());
    EXPECT_TRUE(life.background());
    EXPECT_TRUE(life.minimised());
    const Uint64 start = SDL_GetTicks64();
    // The 5000 ms bound turns a missing return into a failed check instead of an endless loop.
    while (life.suspended() && SDL_GetTicks64() - start < 5000) {
        while (SDL_PollEvent(&got)) life.handle(got);
        SDL_Delay(10);
    }
    EXPECT_FALSE(life.suspended());
    // The clock starts a little after the 0.2 s delay does, so the lower bound is 150 ms rather
    // than 200.
    EXPECT_GE(SDL_GetTicks64() - start, 150u);
    EXPECT_FALSE(AppLifecycle::sendToBackground(-1.0));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
} // namespace engine
