// The flight test scene drawn in a window: the open menu shows its panels and sliders, the closed menu
// the throttle and trim sliders.
#include "authoring/FlightTestScene.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/render/Image.hpp"
#include "engine/ui/UiWindowFrontend.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using engine::Vec4;

bool near(Vec4 a, Vec4 b, float tolerance = 0.1f) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance;
}

/// Pixel at canvas point (x, y), y upward from the bottom.
Vec4 at(const engine::Image& image, int x, int y) {
    return image.pixel(x, image.height - 1 - y);
}

} // namespace

TEST(FlightSceneScreenshot, MenuPanelsAndSlidersAreDrawn) {
    engine::setLogToStdout(false);
    engine::Application::reset();
    engine::Application::setOption("base-port", "1");
    VkSessionState::resetToStartValues();
    VkPlayerSettings::resetToStartValues();
    const auto dir = std::filesystem::path(VELKOR_BINARY_DIR) / "flightscene-screenshot";
    std::filesystem::create_directories(dir);
    engine::Prefs::reset();
    engine::Prefs::open(dir);

    engine::WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    engine::UiWindowFrontend frontend(options);
    if (!frontend.open()) GTEST_SKIP() << "no display for a window";
    engine::Engine engine;
    engine.setRenderHook(frontend.renderHook());
    engine::SceneManager::registerScene("FlightTestScene", buildFlightTestScene);
    ASSERT_TRUE(engine.loadScene("FlightTestScene"));
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            frontend.pollEvents();
            engine.tick(0.02f);
            frontend.present();
        }
    };
    frames(3);
    engine::MessageTarget* c = engine.currentScene()->controller();
    ASSERT_NE(c, nullptr);
    c->OnMessage("setting");
    c->OnMessage("settings_menu");
    c->OnMessage("setting_control_sens");
    frames(3);
    const auto menuFile = dir / "menu.png";
    ASSERT_TRUE(frontend.screenshot(menuFile));
    const engine::Image menu = engine::Image::load(menuFile.string());
    ASSERT_EQ(menu.width, 1280);
    ASSERT_EQ(menu.height, 720);
    const Vec4 fill{0.85f, 0.65f, 0.25f, 1.0f};
    // The throttle-sensitivity slider: filled up to its value (1 of 0.1..2), dark track beyond.
    EXPECT_TRUE(near(at(menu, 300, 520), fill));
    EXPECT_FALSE(near(at(menu, 700, 520), fill));
    // Five slider rows, 54 units apart.
    for (int row = 0; row < 5; ++row) EXPECT_TRUE(near(at(menu, 300, 520 - 54 * row), fill)) << row;
    // The menu panel covers the left edge where the throttle slider sits in flight.
    EXPECT_FALSE(near(at(menu, 46, 250), fill));

    c->OnMessage("main_menu_back");
    frames(3);
    const auto flightFile = dir / "flight.png";
    ASSERT_TRUE(frontend.screenshot(flightFile));
    const engine::Image flight = engine::Image::load(flightFile.string());
    // The throttle slider (at 0.8) is back, filled from the bottom.
    EXPECT_TRUE(near(at(flight, 46, 250), fill));
    EXPECT_FALSE(near(at(flight, 46, 470), fill));
    EXPECT_FALSE(near(at(flight, 300, 520), fill));
    engine::Prefs::reset();
    engine::Application::reset();
}
