/*
 * Runs a whole scene without a display for 61 simulated seconds and checks what it did from two
 * sides: the log lines it wrote and the state of its objects afterwards. Options, session state,
 * player settings and preferences are process-wide, so they are set up before the engine exists. A
 * log listener gathers lines under a mutex while the engine ticks; the assertions then count gun
 * fire and hits in them and read airfields, labels, balloon, clouds, clock and map from the scene.
 */
#include "authoring/WorldTestScene.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/VkFlightContext.hpp"
#include "maps/VkMapController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkEnvironmentController.hpp"
#include "world/VkObsBallonController.hpp"
#include "world/VkTowerControllerBase.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

TEST(WorldTestScene, GunsFireAtTheCirclingPlayerAndTheMapShowsTheAirfields) {
    engine::setLogToStdout(false);
    engine::Application::reset();
    engine::Application::setOption("base-port", "1");
    VkSessionState::resetToStartValues();
    VkPlayerSettings::resetToStartValues();
    const auto dir = std::filesystem::path(VELKOR_BINARY_DIR) / "world-test-scene";
    std::filesystem::create_directories(dir);
    engine::Prefs::reset();
    engine::Prefs::open(dir);

    std::mutex m;
    std::vector<std::string> lines;
    // The callback holds references to the local mutex and vector, so it must be removed before
    // they go out of scope. Removal comes after the engine's block, which keeps the engine's
    // shutdown inside the listening period.
    const int listener = engine::addLogListener([&](engine::LogLevel, std::string_view line) {
        std::lock_guard lock(m);
        lines.emplace_back(line);
    });
    {
        engine::Engine engine;
        engine::Random::seed(1);
        registerWorldTestScene();
        ASSERT_TRUE(engine.loadScene("WorldTestScene"));
        // 61 * 50 frames of 0.02 s are 61 s, just past a full minute; the expected clock value of
        // 7 * 60 + 1 depends on this count.
        for (int i = 0; i < 61 * 50; ++i) engine.tick(0.02f);
        engine::Scene& scene = *engine.currentScene();

        int fire = 0, hits = 0;
        {
            std::lock_guard lock(m);
            for (const std::string& l : lines) {
                if (l.find(" AAA_FIRE ") != std::string::npos) {
                    ++fire;
                    EXPECT_NE(l.find("AAA_FIRE AF08.AAA"), std::string::npos) << l;
                }
                // rfind from position 0 matches only at the start of the line; the comparison adds
                // 1 or 0.
                hits += l.rfind("WORLD HIT AF08.AAA", 0) == 0;
            }
        }
        EXPECT_GE(fire, 2);
        EXPECT_GE(hits, 1);

        auto& registry = VkFlightContext::of(scene).airfieldsById;
        ASSERT_EQ(registry.size(), 10u);
        EXPECT_EQ(registry[5]->vkTeam, "ALPHA");
        EXPECT_EQ(registry[8]->vkTeam, "BRAVO");
        for (int n = 1; n <= 10; ++n) {
            auto* label = scene.find("airfieldPositionSymbol" + std::to_string(n))
                              ->getComponentInChildren<engine::UiText>(true);
            EXPECT_EQ(label->text(), std::to_string(n));
        }
        auto* balloon = scene.find("AF05.OBB01")->getComponent<VkObsBallonController>();
        EXPECT_EQ(balloon->vkName, "AF05.OBB01");
        // Lifted to 90 at the start, it climbs 0.01 per frame to 95 while undamaged and holds there.
        EXPECT_NEAR(scene.find("AF05.OBB01")->transform().position().y, 95.0f, 1.0f);
        auto* env = scene.findObjectOfType<VkEnvironmentController>();
        ASSERT_NE(env, nullptr);
        EXPECT_GT(env->numberOfClouds, 0);
        EXPECT_EQ(VkSessionState::currentTimeMinutes, 7 * 60 + 1);
        auto* map = scene.findObjectOfType<VkMapController>();
        EXPECT_EQ(map->zoomLevel, 1);
    }
    engine::removeLogListener(listener);
    engine::setLogToStdout(true);
    engine::Application::reset();
    VkSessionState::resetToStartValues();
}
