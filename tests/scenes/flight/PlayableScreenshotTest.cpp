// A practice flight drawn in a window as a player sees it while fighting: a drone held 150 units
// ahead of the guns in the chase, cockpit and padlock views, and the same drone hit at close range.
// The pictures are written next to the test binary for a look, and the aiming aids are checked.
#include "authoring/PractiseScenes.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Image.hpp"
#include "engine/ui/UiWindowFrontend.hpp"
#include "flight/VkAircraft.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkTargetDronesSceneController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using engine::Vec4;

bool bright(Vec4 c) {
    return c.r > 0.85f && c.g > 0.8f && c.b > 0.6f;
}

class PlayableScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStdout(false);
        engine::Application::reset();
        engine::Application::setOption("base-port", "1");
        VkSessionState::resetToStartValues();
        VkPlayerSettings::resetToStartValues();
        VkPlayerSettings::PlayerName = "Tester";
        dir_ = std::filesystem::path(VELKOR_BINARY_DIR) / "playable-screenshot";
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::Prefs::reset();
        engine::Prefs::open(dir_);
        engine::Prefs::setString("ShowControlDialog", "NO");
        engine::Prefs::setString("PractiseLevel", "easy");
        registerPractiseScenes();
    }
    void TearDown() override {
        engine::Input::reset();
        engine::Prefs::reset();
        engine::Application::reset();
    }

    /// Keeps `drone` `distance` units ahead of the player's guns, flying with the player.
    void holdAhead(VkAircraft& player, VkAircraft& drone, float distance) {
        const engine::Transform& t = player.transform();
        drone.rigidBody->setPosition(t.position() + t.forward() * distance + t.up() * 0.35f);
        drone.rigidBody->setRotation(t.rotation());
        drone.rigidBody->setVelocity(player.rigidBody->velocity());
    }

    std::filesystem::path dir_;
};

TEST_F(PlayableScreenshot, AimingAidsAndHitsInEveryCombatView) {
    engine::WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    engine::UiWindowFrontend frontend(options);
    if (!frontend.open()) GTEST_SKIP() << "no display for a window";
    engine::Engine engine;
    engine.setRenderHook(frontend.renderHook());
    engine::Random::seed(5);
    ASSERT_TRUE(engine.loadScene("TargetDronesScene"));
    VkAircraft* player = nullptr;
    VkAircraft* drone = nullptr;
    auto frames = [&](int n, float distance) {
        for (int i = 0; i < n; ++i) {
            if (player && drone) holdAhead(*player, *drone, distance);
            frontend.pollEvents();
            engine.tick(0.02f);
            frontend.present();
        }
    };
    frames(2, 0);
    auto* c = engine.currentScene()->findObjectOfType<VkTargetDronesSceneController>();
    ASSERT_NE(c, nullptr);
    // The briefing waits for its "Ok": Return gives it.
    frames(2, 0);
    engine::Input::tapKey("Return");
    frames(2, 0);
    player = c->getPlayerVkAircraft();
    drone = c->createDrone();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(drone, nullptr);
    frames(60, 150.0f);
    auto shot = [&](const std::string& name) {
        const auto file = dir_ / name;
        EXPECT_TRUE(frontend.screenshot(file));
        return engine::Image::load(file.string());
    };
    // Chase view: the reticle's centre dot sits where the guns point, clear of the aircraft.
    const engine::Image chase = shot("chase_drone_150.png");
    ASSERT_EQ(chase.width, 1280);
    EXPECT_TRUE(bright(chase.pixel(640, 360))) << "no reticle at the centre of the chase view";

    c->OnMessage("camera");
    frames(5, 150.0f);
    shot("cockpit_gunsight.png");

    c->OnMessage("camera");
    frames(5, 150.0f);
    EXPECT_EQ(c->getVkCamera()->getObjectTarget(), &drone->gameObject());
    shot("padlock_drone.png");

    // Back in the chase view, firing at the drone from close range after its spawn protection.
    c->OnMessage("camera");
    frames(500, 60.0f);
    engine::LogCapture capture;
    engine::Input::pressKey("Space");
    frames(40, 60.0f);
    shot("chase_firing_hits.png");
    engine::Input::releaseKey("Space");
    EXPECT_TRUE(capture.contains("hit DRONE"));
    EXPECT_GT(drone->getDamage(), 0);
}

} // namespace
