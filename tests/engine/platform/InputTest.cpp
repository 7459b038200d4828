#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Input.hpp"
#include "engine/platform/InputMapping.hpp"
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
    EXPECT_EQ(inputmap::gamepadAxis(SDL_CONTROLLER_AXIS_RIGHTX), 0);
    EXPECT_EQ(inputmap::gamepadAxis(SDL_CONTROLLER_AXIS_RIGHTY), 1);
    EXPECT_EQ(inputmap::gamepadAxis(SDL_CONTROLLER_AXIS_LEFTX), 2);
    EXPECT_EQ(inputmap::gamepadAxis(SDL_CONTROLLER_AXIS_LEFTY), 3);
    EXPECT_EQ(inputmap::joystickAxis(1), 1);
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
    EXPECT_EQ(inputmap::gamepadButtonKey(SDL_CONTROLLER_BUTTON_GUIDE), "");
    EXPECT_EQ(inputmap::joystickButtonKey(0), "Space");
}

class SdlEvents : public ::testing::Test {
protected:
    void SetUp() override {
        Input::reset();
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
    EXPECT_TRUE(Input::getKeyDown("space"));
    EXPECT_TRUE(Input::getKey("A"));
    key(SDLK_SPACE, false);
    EXPECT_FALSE(Input::getKey("Space"));
    EXPECT_TRUE(Input::getKey("A"));
}

TEST_F(SdlEvents, MouseUsesABottomLeftOriginAndTouchActsAsTheLeftButton) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 20;
    input.handle(e);
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 700));
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 10;
    e.button.y = 710;
    input.handle(e);
    EXPECT_TRUE(Input::getMouseButton(1));
    EXPECT_EQ(Input::mousePosition(), Vec2(10, 10));

    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    input.handle(e);
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(640, 540));
    e.type = SDL_FINGERUP;
    input.handle(e);
    EXPECT_FALSE(Input::getMouseButton(0));
}

TEST_F(SdlEvents, ControllerSticksFeedTheAxesAndButtonsTheKeys) {
    // Events of a controller that was never opened still map (the mapping is by event type).
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTY;
    e.caxis.value = -32768;
    input.handle(e);
    EXPECT_NEAR(Input::axis(1), 1.0f, 1e-4f);
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    e.caxis.value = 32767;
    input.handle(e);
    EXPECT_TRUE(Input::getKey("Space"));
    e = {};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
    input.handle(e);
    EXPECT_TRUE(Input::getKeyDown("Q"));
}

TEST_F(SdlEvents, TiltKeysTipTheVirtualDevice) {
    input.update(0.1f);
    EXPECT_NEAR(Input::acceleration().y, -1.0f, 1e-5f);
    key(SDLK_l, true);
    for (int i = 0; i < 10; ++i) input.update(0.1f);
    EXPECT_NEAR(Input::acceleration().x, std::sin(glm::radians(30.0f)), 1e-4f);
    key(SDLK_l, false);
    for (int i = 0; i < 10; ++i) input.update(0.1f);
    EXPECT_NEAR(Input::acceleration().x, 0.0f, 1e-5f);
}

TEST(TiltEmulatorTest, EasesTowardsTheCommandedTiltAndPrefersAMeasurement) {
    TiltEmulator tilt;
    tilt.update(0.1f, 1, -1);
    EXPECT_NEAR(tilt.rollDeg(), 9.0f, 1e-4f);
    EXPECT_NEAR(tilt.pitchDeg(), -9.0f, 1e-4f);
    for (int i = 0; i < 20; ++i) tilt.update(0.1f, 1, -1);
    EXPECT_NEAR(tilt.rollDeg(), 30.0f, 1e-4f);
    Vec3 g = tilt.acceleration();
    EXPECT_NEAR(glm::length(g), 1.0f, 1e-4f);
    EXPECT_GT(g.x, 0);
    EXPECT_GT(g.z, 0);
    tilt.setMeasured(Vec3(0.1f, -0.9f, 0.2f));
    tilt.update(0.1f, 0, 0);
    EXPECT_EQ(tilt.acceleration(), Vec3(0.1f, -0.9f, 0.2f));
}

} // namespace
} // namespace engine
