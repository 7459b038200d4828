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
#include "engine/render/Camera.hpp"
#include "engine/render/Image.hpp"
#include "engine/ui/UiWindowFrontend.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkBullitControl.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkTargetDronesSceneController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using engine::Vec4;

bool bright(Vec4 c) {
    return c.r > 0.85f && c.g > 0.8f && c.b > 0.6f;
}

/// Pixels within `radius` of (x, y) (y from the bottom) that are much brighter in `after` than in
/// `before` and warm or white (a spark's yellow, or yellow added onto a pale sky).
int hotterPixels(const engine::Image& before, const engine::Image& after, engine::Vec2 at, int radius) {
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int x = static_cast<int>(at.x) + dx, row = after.height - 1 - (static_cast<int>(at.y) + dy);
            if (dx * dx + dy * dy > radius * radius || x < 0 || x >= after.width || row < 0 ||
                row >= after.height)
                continue;
            const Vec4 a = after.pixel(x, row), b = before.pixel(x, row);
            if (a.r + a.g + a.b - (b.r + b.g + b.b) > 0.6f && a.r >= a.b && a.r > 0.8f) ++n;
        }
    return n;
}

/// Pixels within `radius` of (x, y) (y from the bottom) of a foe's red marks.
int foeRedPixels(const engine::Image& image, engine::Vec2 at, int radius) {
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int x = static_cast<int>(at.x) + dx, row = image.height - 1 - (static_cast<int>(at.y) + dy);
            if (x < 0 || x >= image.width || row < 0 || row >= image.height) continue;
            const Vec4 c = image.pixel(x, row);
            if (c.r > 0.7f && c.g < 0.35f && c.b < 0.35f) ++n;
        }
    return n;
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
    engine::Camera* camera = engine::Camera::main(*engine.currentScene());
    ASSERT_NE(camera, nullptr);
    auto screenOf = [&](engine::Vec3 world) {
        const engine::Vec3 p = camera->worldToScreenPoint(world);
        return engine::Vec2(p.x, p.y);
    };
    {
        // The drone at 150 units is a few pixels; its outline is drawn round it wider than that,
        // in the foe's red, with its wing line reaching well to both sides.
        const engine::Vec2 at = screenOf(drone->transform().position());
        const int wide = foeRedPixels(chase, at, 46), near = foeRedPixels(chase, at, 12);
        EXPECT_GT(wide - near, 40) << "no outline round the drone at " << at.x << "," << at.y;
        EXPECT_GT(foeRedPixels(chase, at + engine::Vec2(-40, 0), 6) +
                      foeRedPixels(chase, at + engine::Vec2(40, 0), 6),
                  8)
            << "the outline's wing line does not reach to the sides";
    }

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
    const engine::Image before = shot("chase_drone_60.png");
    engine::LogCapture capture;
    engine::Input::pressKey("Space");
    frames(40, 60.0f);
    shot("chase_firing_hits.png");
    EXPECT_TRUE(capture.contains("hit DRONE"));
    EXPECT_GT(drone->getDamage(), 0);

    // The sparks of one hit, with the tracers out of the picture: fire until a round strikes,
    // then take the rounds in flight away and look where it struck.
    // Hits on the drone, not the rounds that flew past it into the ground.
    auto hitsOnDrone = [&] {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* o : engine.currentScene()->objects())
            if (o->name == "BulletHit" &&
                glm::distance(o->transform().position(), drone->transform().position()) < 8.0f)
                out.push_back(o);
        return out;
    };
    std::vector<engine::GameObject*> seen = hitsOnDrone();
    engine::GameObject* strike = nullptr;
    for (int i = 0; i < 100 && !strike; ++i) {
        frames(1, 60.0f);
        for (engine::GameObject* o : hitsOnDrone())
            if (std::find(seen.begin(), seen.end(), o) == seen.end()) strike = o;
        seen = hitsOnDrone();
    }
    engine::Input::releaseKey("Space");
    ASSERT_NE(strike, nullptr) << "no round struck the drone";
    const engine::Vec3 struck = strike->transform().position();
    for (VkBullitControl* round : engine.currentScene()->findObjectsOfType<VkBullitControl>())
        engine.currentScene()->destroy(round->gameObject());
    frames(2, 60.0f);
    const engine::Image sparks = shot("chase_hit_sparks.png");
    const engine::Vec2 at = screenOf(struck);
    EXPECT_GE(hotterPixels(before, sparks, at, 24), 12) << "no sparks at " << at.x << "," << at.y;
    // The rest of the picture has not brightened the same way.
    EXPECT_LT(hotterPixels(before, sparks, engine::Vec2(200, 600), 24), 3);
}

} // namespace
