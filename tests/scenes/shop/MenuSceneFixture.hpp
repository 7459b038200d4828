#pragma once
// A headless engine running the game's own menu scenes against the real server on loopback: a
// player registered and logged in (the settings and the game settings fetched as the log-in does),
// a temporary data directory, and helpers to tick on real time until the server has answered.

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
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/UiWidget.hpp"
#include "net/Grammar.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "server/TestServer.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace menutest {

namespace fs = std::filesystem;

/// The test server's config for the menu scenes: enough funds and gold for every purchase, a squadron
/// rank requirement of 1, and `extra` game settings on top (replacing those of the same key).
inline server::AccountConfig menuConfig(const std::vector<server::GameSetting>& extra = {},
                                        const std::vector<std::pair<std::string, std::string>>& drop = {}) {
    server::AccountConfig c = servertest::testConfig();
    c.initialFunds = 50000;
    c.initialGold = 500;
    auto& g = c.gameSettings;
    for (const auto& [section, key] : drop)
        g.erase(std::remove_if(
                    g.begin(), g.end(),
                    [&](const server::GameSetting& s) { return s.section == section && s.key == key; }),
                g.end());
    for (const server::GameSetting& e : extra) {
        bool replaced = false;
        for (server::GameSetting& s : g)
            if (s.section == e.section && s.key == e.key) {
                s.value = e.value;
                replaced = true;
            }
        if (!replaced) g.push_back(e);
    }
    for (server::GameSetting& s : g)
        if (s.section == "Cost" && s.key == "CreateSquadRank") s.value = "1";
    return c;
}

class MenuSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStdout(false);
        engine::Application::reset();
        engine::Input::reset();
        VkSessionState::resetToStartValues();
        VkPlayerSettings::resetToStartValues();
        root_ = fs::temp_directory_path() / ("velkor-menu-" + std::to_string(::getpid()) + "-" +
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
        VkSessionState::vkTcpClientsToClose.clear();
        engine::Prefs::reset();
        engine::Application::reset();
        fs::remove_all(root_);
    }

    /// Registers `name` on `server` and logs in as the log-in scene does: the session, the settings
    /// text and the game settings table.
    servertest::Login logIn(servertest::TestServer& server, const std::string& name) {
        engine::Application::setOption("server", "127.0.0.1");
        engine::Application::setOption("base-port", std::to_string(server.port()));
        client_ = std::make_unique<servertest::TestClient>(server.port());
        auto login = server.registerAndLogin(*client_, name, name + "@example.org");
        EXPECT_TRUE(login) << name;
        if (!login) return {};
        VkPlayerSettings::resetToStartValues();
        VkPlayerSettings::PlayerName = name;
        VkPlayerSettings::PlayerId = login->id;
        VkPlayerSettings::PlayerToken = login->token;
        refreshSettings(*login);
        auto game = client_->request("GAME_SETTINGS_REQ::" + login->auth(), "GAME_SETTINGS_RES");
        EXPECT_TRUE(game && VkSessionState::updateGameSettings(*game));
        return *login;
    }
    void refreshSettings(const servertest::Login& login) {
        auto settings = client_->request("PLAYER_SETTINGS_REQ::" + login.auth(), "PLAYER_SETTINGS_RES");
        ASSERT_TRUE(settings);
        VkPlayerSettings::update(*settings);
    }

    /// Loads a scene and runs its first frame; the scene's controller of type T.
    template <class T> T& open(const std::string& name) {
        EXPECT_TRUE(engine_->loadScene(name));
        tick();
        T* c = scene().findObjectOfType<T>();
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    engine::Scene& scene() { return *engine_->currentScene(); }
    std::string sceneName() { return engine_->currentScene() ? engine_->currentScene()->name() : ""; }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->tick(0.02f);
    }
    /// Frames with a little real time each, until `done` or `seconds` of real time.
    bool runUntil(const std::function<bool()>& done, double seconds = 15.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    /// Frames for a while of real time (to see that nothing comes).
    void settle(double seconds = 0.4) {
        runUntil([] { return false; }, seconds);
    }
    static bool dialogTitled(VkDialogController* d, const std::string& title) {
        return d && d->isOpen() && d->titleText->text() == title;
    }
    bool waitDialog(VkDialogController* d, const std::string& title, double seconds = 15.0) {
        return runUntil([&] { return dialogTitled(d, title); }, seconds);
    }
    static std::string dialogText(VkDialogController* d) { return d ? d->panelText->text() : ""; }
    /// Presses a dialog button as a player would.
    void press(const char* name) {
        engine::GameObject* o = scene().find(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->activeInHierarchy()) << name << " is hidden";
        engine::UiSystem::main().tap(scene(), *o->getComponent<engine::UiWidget>());
    }
    std::string text(const char* name) {
        engine::GameObject* o = scene().find(name);
        auto* t = o ? o->getComponent<engine::UiText>() : nullptr;
        return t ? t->text() : "<no " + std::string(name) + ">";
    }

    fs::path root_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<servertest::TestClient> client_;
};

} // namespace menutest
