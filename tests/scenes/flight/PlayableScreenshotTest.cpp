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
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiWindowFrontend.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkBullitControl.hpp"
#include "scenes/flight/VkCombatSight.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkTargetDronesSceneController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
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

float luminance(Vec4 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

/// The spread of brightness (brightest less darkest) in the square of `half` pixels round (x, y),
/// y from the bottom: how well a line drawn there stands out of what lies behind it.
float contrastAround(const engine::Image& image, engine::Vec2 at, int half) {
    float lo = 1.0f, hi = 0.0f;
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
            const int x = static_cast<int>(at.x) + dx, row = image.height - 1 - (static_cast<int>(at.y) + dy);
            if (x < 0 || x >= image.width || row < 0 || row >= image.height) continue;
            const float l = luminance(image.pixel(x, row));
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    return hi - lo;
}

/// Pixels of a foe's red marks in the box from `lo` to `hi` (y from the bottom); `dimmed` also
/// counts them seen through a dark translucent panel.
int foeRedPixelsIn(const engine::Image& image, engine::Vec2 lo, engine::Vec2 hi, bool dimmed = false) {
    const float red = dimmed ? 0.45f : 0.7f, other = dimmed ? 0.25f : 0.35f;
    int n = 0;
    for (int y = static_cast<int>(lo.y); y <= static_cast<int>(hi.y); ++y)
        for (int x = static_cast<int>(lo.x); x <= static_cast<int>(hi.x); ++x) {
            const int row = image.height - 1 - y;
            if (x < 0 || x >= image.width || row < 0 || row >= image.height) continue;
            const Vec4 c = image.pixel(x, row);
            if (c.r > red && c.g < other && c.b < other) ++n;
        }
    return n;
}

/// Pixels within `radius` of (x, y) (y from the bottom) of a foe's red marks.
int foeRedPixels(const engine::Image& image, engine::Vec2 at, int radius) {
    return foeRedPixelsIn(image, at - engine::Vec2(static_cast<float>(radius)),
                          at + engine::Vec2(static_cast<float>(radius)));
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
    // When set, puts the drone somewhere else than ahead of the guns every frame.
    std::function<void()> placeDrone;
    auto frames = [&](int n, float distance) {
        for (int i = 0; i < n; ++i) {
            if (player && drone) placeDrone ? placeDrone() : holdAhead(*player, *drone, distance);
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
    const engine::Image cockpit = shot("cockpit_gunsight.png");
    {
        // Both rings of the sight stand out all round, also where the dark gun breech lies behind
        // their lower half.
        const auto* sight = engine.currentScene()->findObjectOfType<VkCombatSight>();
        ASSERT_NE(sight, nullptr);
        const engine::Vec2 centre = screenOf(sight->aimPoint(*player));
        for (float radius : {62.0f, 31.0f})
            for (int degrees = 0; degrees < 360; degrees += 30) {
                if (degrees % 90 == 0) continue; // the cross wires meet the rings there
                const float a = glm::radians(static_cast<float>(degrees));
                const engine::Vec2 p = centre + engine::Vec2(std::cos(a), std::sin(a)) * radius;
                EXPECT_GT(contrastAround(cockpit, p, 4), 0.45f)
                    << "the ring of radius " << radius << " does not read at " << degrees << " degrees";
            }
    }
    {
        // A drone 200 units out whose tag would lie on the throttle and trim panel is not marked
        // there; the same drone in open sky is.
        const engine::UiRect* panel =
            engine.currentScene()->find("TrottleTrim")->getComponent<engine::UiRect>();
        const engine::UiBox box = panel->box();
        struct Place {
            const char* file;
            engine::Vec2 screen;
            bool onPanel;
        };
        const Place places[] = {{"cockpit_tag_over_panel.png", box.center(), true},
                                {"cockpit_tag_in_sky.png", engine::Vec2(400.0f, 430.0f), false}};
        for (const Place& place : places) {
            SCOPED_TRACE(place.file);
            placeDrone = [&] {
                // The direction through that point of the screen, 200 units out.
                const engine::Transform& eye = camera->transform();
                const float tanHalf = std::tan(glm::radians(camera->fieldOfView * 0.5f));
                const float aspect = static_cast<float>(chase.width) / static_cast<float>(chase.height);
                const float tx = (place.screen.x / (chase.width * 0.5f) - 1.0f) * tanHalf * aspect;
                const float ty = (place.screen.y / (chase.height * 0.5f) - 1.0f) * tanHalf;
                const engine::Vec3 dir = glm::normalize(eye.forward() + eye.right() * tx + eye.up() * ty);
                drone->rigidBody->setPosition(eye.position() + dir * 200.0f);
                drone->rigidBody->setRotation(player->transform().rotation());
                drone->rigidBody->setVelocity(player->rigidBody->velocity());
            };
            frames(8, 0.0f);
            const engine::Image image = shot(place.file);
            const engine::Vec2 at = screenOf(drone->transform().position());
            ASSERT_EQ(box.contains(at), place.onPanel) << at.x << "," << at.y;
            if (place.onPanel) {
                // The drone itself (drawn larger at a distance, with red in its roundels) aside.
                const engine::Vec2 self(26.0f, 10.0f);
                EXPECT_LT(foeRedPixelsIn(image, box.min, box.max, true) -
                              foeRedPixelsIn(image, at - self, at + self, true),
                          4)
                    << "a foe's mark on the throttle panel";
            } else
                EXPECT_GT(foeRedPixels(image, at + engine::Vec2(0.0f, 34.0f), 40), 30) << "no tag in the sky";
        }
        placeDrone = nullptr;
    }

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
