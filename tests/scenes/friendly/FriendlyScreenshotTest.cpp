// The friendly arena drawn in a window as the player sees it: lesson 1 with the throttle's highlight
// lit, and the AF04 race course's gates ahead of the aircraft, then the race's lap and time. The
// pictures are written next to the test binary for a look; the highlight and the gate are checked.

#include "FriendlyRaceCourse.hpp"
#include "authoring/FriendlyArenaScene.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Image.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/UiWindowFrontend.hpp"
#include "flight/VkAircraft.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "scenes/friendly/VkFriendlyArenaGamePlayController.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkObjectFlash.hpp"
#include "world/VkRaceController.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using engine::Vec3;
using engine::Vec4;
using Play = VkFriendlyArenaGamePlayController;

// Runs the same scene through a real but hidden window, drawing a frame for each simulated one,
// and saves pictures at chosen moments. A test opens the window, hooks it into the engine, loads
// the scene and then alternates between input and frames(). Most checks read the scene's objects;
// one reads a pixel of the saved picture, to show that the highlight really reaches the screen.
// Where no window can be opened, the tests are skipped.
class FriendlyScreenshot : public ::testing::Test {
protected:
    // The settings shared by the program are static, so they are reset before the test's own
    // values go in. The directory must exist before the preferences open in it, and the preference
    // is written after that, so it lands in the test's folder.
    void SetUp() override {
        engine::setLogToStdout(false);
        engine::Application::reset();
        engine::Application::setOption("base-port", "1");
        VkSessionState::resetToStartValues();
        VkPlayerSettings::resetToStartValues();
        VkPlayerSettings::PlayerName = "Pupil";
        VkPlayerSettings::CurrentAircraft = "PUP_TRN";
        dir_ = std::filesystem::path(VELKOR_BINARY_DIR) / "friendly-screenshot";
        std::filesystem::create_directories(dir_);
        engine::Prefs::reset();
        engine::Prefs::open(dir_);
        engine::Prefs::setString("ShowControlDialog", "NO");
        registerFriendlyArenaScene();
        options_.hidden = true;
        // Without waiting for the display, frames are drawn as fast as the machine allows.
        options_.vsync = false;
    }
    // Clears the static input, preferences and options, so a key or setting from this test does
    // not reach the next one.
    void TearDown() override {
        engine::Input::reset();
        engine::Prefs::reset();
        engine::Application::reset();
    }

    /// Frames drawn in the window.
    void frames(engine::UiWindowFrontend& frontend, engine::Engine& engine, int n) {
        // The step is fixed at 0.02 s however long drawing takes, so 50 frames are one simulated
        // second on a slow machine too.
        for (int i = 0; i < n; ++i) {
            frontend.pollEvents();
            engine.tick(0.02f);
            frontend.present();
        }
    }
    engine::Image shot(engine::UiWindowFrontend& frontend, const std::string& name) {
        const auto file = dir_ / name;
        EXPECT_TRUE(frontend.screenshot(file));
        // Loaded back from the file, so pixel checks judge the picture as it was stored.
        return engine::Image::load(file.string());
    }

    std::filesystem::path dir_;
    engine::WindowOptions options_;
};

TEST_F(FriendlyScreenshot, LessonOneLightsTheThrottle) {
    // Declared before the engine and therefore destroyed after it, which keeps the frontend alive
    // as long as the engine holds its render hook.
    engine::UiWindowFrontend frontend(options_);
    if (!frontend.open()) GTEST_SKIP() << "no display for a window";
    engine::Engine engine;
    engine.setRenderHook(frontend.renderHook());
    engine::Random::seed(5);
    VkSessionState::selected_friendly_lesson = "lesson_1";
    ASSERT_TRUE(engine.loadScene("FriendlyArenaScene"));
    frames(frontend, engine, 30);
    Play* p = engine.currentScene()->findObjectOfType<Play>();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->vkDialogController->isOpen());
    shot(frontend, "lesson1_welcome.png");
    engine::Input::tapKey("Return");
    frames(frontend, engine, 3);
    ASSERT_TRUE(p->throttleFlash->IsEnabled());
    // The frame round the throttle shows in its lit phase.
    int waited = 0;
    while (!p->throttleFlash->parent->activeSelf() && waited++ < 60) frames(frontend, engine, 1);
    frames(frontend, engine, 2);
    ASSERT_TRUE(p->throttleFlash->parent->activeSelf());
    const engine::Image lit = shot(frontend, "lesson1_throttle_highlight.png");
    ASSERT_EQ(lit.width, 1280);
    // The highlight's left edge beside the slider (the throttle's box spans x 24…68, y 217…507 from
    // the top), yellow over the panel.
    const Vec4 edge = lit.pixel(19, 360);
    EXPECT_GT(edge.r, 0.45f);
    // Yellow has much red and little blue; comparing the two leaves room for the panel's colour
    // showing through.
    EXPECT_GT(edge.r, edge.b + 0.2f) << edge.r << " " << edge.g << " " << edge.b;
    // Moving the throttle puts it out.
    engine::Input::pressKey("A");
    frames(frontend, engine, 4);
    engine::Input::releaseKey("A");
    frames(frontend, engine, 2);
    EXPECT_FALSE(p->throttleFlash->IsEnabled());
    // The frame must be hidden as well, even if the key came in the middle of a lit phase.
    EXPECT_FALSE(p->throttleFlash->parent->activeSelf());
    shot(frontend, "lesson1_throttle_moved.png");
}

TEST_F(FriendlyScreenshot, RaceCourseAheadAndTheLapInTheTopLine) {
    engine::UiWindowFrontend frontend(options_);
    if (!frontend.open()) GTEST_SKIP() << "no display for a window";
    engine::Engine engine;
    engine.setRenderHook(frontend.renderHook());
    engine::Random::seed(5);
    VkSessionState::selected_friendly_af = "AF04";
    VkSessionState::race_score = "Top :\nace          CAMEL        03:10:02\n";
    ASSERT_TRUE(engine.loadScene("FriendlyArenaScene"));
    frames(frontend, engine, 20);
    Play* p = engine.currentScene()->findObjectOfType<Play>();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->vkDialogController->isOpen());
    shot(frontend, "race_introduction.png");
    engine::Input::tapKey("Return"); // NO
    frames(frontend, engine, 3);

    VkAircraft& ac = *p->sceneController->getPlayerVkAircraft();
    ac.rigidBody->setKinematic(true);
    engine::GameObject* start = engine.currentScene()->find("RaceGateStart");
    ASSERT_NE(start, nullptr);
    const Vec3 centre = start->transform().position() + Vec3(0, 15, 0);
    const Vec3 along = start->transform().forward();
    // Approaches from 110 to 71 units before the gate, one unit a frame, so the gate is in view
    // but not yet passed. The rotation is set too, because the camera's picture depends on where
    // the aircraft points.
    for (int i = 0; i < 40; ++i) {
        ac.rigidBody->setPosition(centre - along * (110.0f - static_cast<float>(i)));
        ac.rigidBody->setRotation(start->transform().rotation());
        ac.rigidBody->setVelocity(along * 20.0f);
        frames(frontend, engine, 1);
    }
    const engine::Image ahead = shot(frontend, "race_gate_ahead.png");
    ASSERT_EQ(ahead.width, 1280);

    auto ticks = [&](int n) { frames(frontend, engine, n); };
    friendlytest::flyThrough(*engine.currentScene(), ac, {"RaceGateStart"}, ticks, 0);
    // Takes over at 30 units past the gate, where flyThrough() stopped, so the flight has no jump.
    // 120 frames add 2.4 s, which keeps the lap time under the 10 s that the "00:0" check allows.
    for (int i = 0; i < 120; ++i) {
        ac.rigidBody->setPosition(centre + along * (30.0f + 3.0f * static_cast<float>(i)));
        ac.rigidBody->setVelocity(along * 20.0f);
        frames(frontend, engine, 1);
    }
    EXPECT_EQ(p->vkRaceController->currentLap, 1);
    EXPECT_EQ(p->sceneController->gamePlayInfoText->text().rfind("Lap 1/3 00:0", 0), 0u)
        << p->sceneController->gamePlayInfoText->text();
    shot(frontend, "race_lap1.png");
}

} // namespace
