#pragma once
// A headless engine running the game's own scenes on the virtual clock, with a temporary data
// directory per test and fresh session and player stores; helpers to tap widgets as a player does,
// read texts and dialogs, wait on real time while a server answers, and sign a player in on the
// real server (in the test's process, free loopback ports, the test config).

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
#include "scenes/menu/VkDialogController.hpp"
#include "server/TestServer.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scenetest {

namespace fs = std::filesystem;

class HeadlessSceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// The scenes a test may load, registered before its engine starts: every scene the game's
    /// authoring builds, once a process.
    virtual void registerScenes();

    /// The game's server: 127.0.0.1 with its account port at `port`.
    void useServer(int port);

    /// Loads a scene and runs its first frame; the scene's controller of type T.
    template <class T> T& open(const std::string& name) {
        EXPECT_TRUE(engine_->loadScene(name));
        tick();
        T* c = scene().findObjectOfType<T>();
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    engine::Scene& scene() { return *engine_->currentScene(); }
    std::string sceneName();
    void tick(int n = 1);
    /// Frames on the virtual clock with a little real time each, until `done` or `seconds` of real time.
    bool runUntil(const std::function<bool()>& done, double seconds = 15.0);
    /// Frames for a while of real time: what a waiting player sees, or to see that nothing comes.
    void settle(double seconds = 0.4);

    /// Taps a named widget as a player would; it must be shown.
    void tap(const std::string& name);
    /// The text of a named label.
    std::string text(const std::string& name);

    static bool dialogTitled(const VkDialogController* d, const std::string& title);
    bool waitDialog(const VkDialogController* d, const std::string& title, double seconds = 15.0);
    /// The dialog's title, empty while it is closed.
    static std::string dialogTitle(const VkDialogController* d);
    /// The dialog's text, also while it is closed.
    static std::string dialogText(const VkDialogController* d);

    /// Registers `name` (name@example.org) on `server` and logs in over `via`, which stays logged in;
    /// makes it the game's player (name, id, token) and points the game at the server.
    servertest::Login signIn(servertest::TestServer& server, servertest::TestClient& via,
                             const std::string& name);
    /// The session of `login` as the game's player.
    static void becomePlayer(const std::string& name, const servertest::Login& login);
    /// The settings text the server holds, read into the player settings as the log-in scene does.
    static void readSettings(servertest::TestClient& via, const servertest::Login& login);
    /// The game settings table (prices, factors) as the log-in scene fetches it.
    static void readGameSettings(servertest::TestClient& via, const servertest::Login& login);

    /// signIn, then the settings and the game settings read as after the log-in scene; over `client_`.
    servertest::Login logIn(servertest::TestServer& server, const std::string& name);
    /// The settings read again over `client_` (after the test changed them on the server).
    void refreshSettings(const servertest::Login& login) { readSettings(*client_, login); }

    fs::path root_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<servertest::TestClient> client_;
};

/// The test server's config for the menu scenes: enough funds and gold for every purchase, a squadron
/// rank requirement of 1, `drop` game settings (section, key) removed and `extra` ones on top
/// (replacing those of the same key).
server::AccountConfig menuConfig(const std::vector<server::GameSetting>& extra = {},
                                 const std::vector<std::pair<std::string, std::string>>& drop = {});

} // namespace scenetest
