#pragma once
// Shared set-up of the flight scene tests: a temporary data directory, fresh process-wide stores, the
// virtual clock, and either the whole "FlightTestScene" or a bare controller in an empty scene.

#include "authoring/FlightTestScene.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "scenes/flight/VkDeviceRotation.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

class FlightSceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dataDir_ = std::filesystem::temp_directory_path() / ("velkor_flightscene_" + std::to_string(rd()));
        std::filesystem::create_directories(dataDir_);
        engine::setLogToStdout(false);
        engine::Application::reset();
        engine::Prefs::reset();
        engine::Prefs::open(dataDir_);
        engine::Input::reset();
        VkSessionState::resetToStartValues();
        VkPlayerSettings::resetToStartValues();
        VkDeviceRotation::reset();
        // Nothing listens here unless a test sets its own port: connections fail quietly.
        engine::Application::setOption("base-port", "1");
        engine::SceneManager::registerScene("FlightTestScene", buildFlightTestScene);
    }

    void TearDown() override {
        engine_.reset();
        engine::Input::reset();
        engine::Prefs::reset();
        engine::Application::reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    /// Loads "FlightTestScene" and runs its first frame.
    VkFlightTestSceneController& loadTestScene() {
        engine_ = std::make_unique<engine::Engine>();
        engine::Time::useVirtualClock(1'700'000'000'000);
        engine_->loadScene("FlightTestScene");
        auto* c = engine_->currentScene()->findObjectOfType<VkFlightTestSceneController>();
        EXPECT_NE(c, nullptr);
        tick();
        return *c;
    }

    /// An empty scene with a bare controller (no references set), after its first frame.
    VkFlightSceneControllerBase& loadBareController() {
        engine_ = std::make_unique<engine::Engine>();
        engine::Time::useVirtualClock(1'700'000'000'000);
        engine::Scene& scene = engine_->loadEmptyScene("BareFlight");
        auto& c = scene.createObject("Controller").addComponent<VkFlightSceneControllerBase>();
        tick();
        return c;
    }

    void tick(int frames = 1, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) engine_->tick(dt);
    }

    engine::Scene& scene() { return *engine_->currentScene(); }

    std::filesystem::path dataDir_;
    std::unique_ptr<engine::Engine> engine_;
};
