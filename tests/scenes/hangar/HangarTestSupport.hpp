#pragma once
// A headless engine running the game's own hangar scene, a temporary data directory, and helpers to
// press, wait on real time while a real (or a raw test) server answers, and read the dialog.

#include "authoring/AuthoringScenes.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/DataDir.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Browser.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/UiWidget.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/hangar/VkHangarSceneController.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace hangartest {

namespace fs = std::filesystem;

class HangarSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStdout(false);
        engine::Application::reset();
        engine::Input::reset();
        VkSessionState::resetToStartValues();
        VkPlayerSettings::resetToStartValues();
        // Fuel in the tank: the no-fuel offer stays out of the way unless a test wants it.
        VkPlayerSettings::Fuel = 10;
        VkHangarSceneController::showFlightSchoolNag = false;
        root_ = fs::temp_directory_path() / ("velkor-hangar-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        engine::DataDir::set(root_);
        engine::Prefs::open(root_);
        engine::Browser::setHeadless(true);
        engine::Application::setOption("headless", "1");
        // Nobody listens here unless a test starts a server.
        engine::Application::setOption("server", "127.0.0.1");
        engine::Application::setOption("base-port", "1");
        static bool registered = false;
        if (!registered) {
            registerAuthoringScenes();
            registered = true;
        }
        engine::Random::seed(20);
        engine_ = std::make_unique<engine::Engine>();
        engine::Time::useVirtualClock(1'700'000'000'000);
    }
    void TearDown() override {
        engine_.reset();
        engine::Prefs::reset();
        engine::Application::reset();
        VkHangarSceneController::showFlightSchoolNag = true;
        fs::remove_all(root_);
    }

    void useServer(int port) { engine::Application::setOption("base-port", std::to_string(port)); }

    VkHangarSceneController& openHangar() {
        EXPECT_TRUE(engine_->loadScene("HangarScene"));
        tick();
        auto* c = scene().findObjectOfType<VkHangarSceneController>();
        EXPECT_NE(c, nullptr);
        return *c;
    }

    engine::Scene& scene() { return *engine_->currentScene(); }
    std::string sceneName() { return engine_->currentScene() ? engine_->currentScene()->name() : ""; }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->tick(0.02f);
    }
    bool runUntil(const std::function<bool()>& done, double seconds = 15.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    void tap(const std::string& name) {
        engine::GameObject* o = scene().find(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->activeInHierarchy()) << name << " is hidden";
        engine::UiSystem::main().tap(scene(), *o->getComponent<engine::UiWidget>());
        tick();
    }
    static bool open(VkHangarSceneController& c) { return c.vkDialogController->isOpen(); }
    static std::string title(VkHangarSceneController& c) {
        return open(c) ? c.vkDialogController->titleText->text() : "";
    }
    static std::string text(VkHangarSceneController& c) { return c.vkDialogController->panelText->text(); }
    bool dialogTitled(VkHangarSceneController& c, const std::string& t, double seconds = 15.0) {
        return runUntil([&] { return title(c) == t; }, seconds);
    }
    bool authenticated(VkHangarSceneController& c) {
        return runUntil([&] { return c.statusText->text() == "CON OK"; });
    }

    fs::path root_;
    std::unique_ptr<engine::Engine> engine_;
};

/// A finished flight's log as the flight scenes leave it.
inline std::shared_ptr<VkMissionLogg> missionLog(const std::string& scene, int airKills, int groundKills,
                                                 int airState, int dmgState, int landedState, int minutes = 1,
                                                 const std::string& aircraft = "PUP_TRN") {
    auto log = std::make_shared<VkMissionLogg>();
    log->scene = scene;
    log->aircraft = aircraft;
    log->airKills.resize(static_cast<std::size_t>(airKills));
    log->groundKills.resize(static_cast<std::size_t>(groundKills));
    log->airState = airState;
    log->dmgState = dmgState;
    log->landedState = landedState;
    log->duration = minutes;
    log->score = VkMissionLogg::scoreFor(airKills, dmgState);
    return log;
}

} // namespace hangartest
