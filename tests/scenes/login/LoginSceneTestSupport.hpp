#pragma once
// A headless engine running the game's own log-in scenes, a temporary data directory and the
// helpers to press, type and wait on real time while a real (or a raw test) server answers.

#include "authoring/AuthoringScenes.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/DataDir.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Browser.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/UiWidget.hpp"
#include "scenes/login/VkLoginSceneController.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

namespace logintest {

namespace fs = std::filesystem;

class LoginSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStdout(false);
        engine::Application::reset();
        engine::Input::reset();
        VkSessionState::resetToStartValues();
        VkPlayerSettings::PlayerName = "UnknownName";
        VkPlayerSettings::PlayerId = "UnknownId";
        VkPlayerSettings::PlayerToken = "UnknownToken";
        root_ = fs::temp_directory_path() / ("velkor-login-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        engine::DataDir::set(root_);
        engine::Prefs::open(root_);
        engine::Browser::setHeadless(true);
        engine::Application::setOption("headless", "1");
        static bool registered = false;
        if (!registered) {
            registerAuthoringScenes();
            registered = true;
        }
        engine_ = std::make_unique<engine::Engine>();
        engine::Time::useVirtualClock(1'700'000'000'000);
    }
    void TearDown() override {
        engine_.reset();
        engine::Prefs::reset();
        engine::Application::reset();
        fs::remove_all(root_);
    }

    void useServer(int port) {
        engine::Application::setOption("server", "127.0.0.1");
        engine::Application::setOption("base-port", std::to_string(port));
    }
    void setArgs(std::vector<std::string> args) { engine::Application::setArgs(std::move(args)); }

    /// Loads the log-in scene and runs its first frame.
    VkLoginSceneController& openLogin() {
        EXPECT_TRUE(engine_->loadScene("LoginScene"));
        tick();
        auto* c = scene().findObjectOfType<VkLoginSceneController>();
        EXPECT_NE(c, nullptr);
        return *c;
    }

    engine::Scene& scene() { return *engine_->currentScene(); }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->tick(0.02f);
    }
    /// Frames on the virtual clock with a little real time each, until `done` or `seconds` of real time.
    bool runUntil(const std::function<bool()>& done, double seconds = 15.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    bool connected(VkLoginSceneController& c) {
        return runUntil([&] { return c.statusText->text().rfind("CONNECTED", 0) == 0; });
    }

    /// Types into a named field and taps a named widget, as a player would.
    void fill(const std::string& name, const std::string& text) {
        auto* f = scene().find(name)->getComponent<engine::UiInputField>();
        ASSERT_NE(f, nullptr) << name;
        f->setText("");
        f->typeText(text);
    }
    void tap(const std::string& name) {
        engine::GameObject* o = scene().find(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->activeInHierarchy()) << name << " is hidden";
        engine::UiSystem::main().tap(scene(), *o->getComponent<engine::UiWidget>());
    }
    static std::string title(VkLoginSceneController& c) { return c.vkDialogController->titleText->text(); }
    static std::string text(VkLoginSceneController& c) { return c.vkDialogController->panelText->text(); }
    bool dialogTitled(VkLoginSceneController& c, const std::string& t, double seconds = 15.0) {
        return runUntil([&] { return c.vkDialogController->isOpen() && title(c) == t; }, seconds);
    }
    std::string currentSceneName() { return engine_->currentScene() ? engine_->currentScene()->name() : ""; }

    /// Every file below the data directory, read whole.
    std::string allDataFiles() {
        std::string all;
        for (const auto& e : fs::recursive_directory_iterator(root_))
            if (e.is_regular_file()) {
                std::ifstream in(e.path(), std::ios::binary);
                all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return all;
    }

    fs::path root_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace logintest
