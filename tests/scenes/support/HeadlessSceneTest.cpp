/*
 * Gives each scene test a clean game to run in: a private data directory, reset session and player
 * stores, and an engine advanced by hand on a virtual clock. Menu actions go through the widgets,
 * while waiting for the server is measured in real time, because its answers don't follow the
 * virtual clock. Signing in fills the global player stores that the scenes read, so it has to come
 * before opening a scene that needs a player.
 */
#include "scenes/support/HeadlessSceneTest.hpp"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace scenetest {

// The stores are process-wide statics, so values left by an earlier test would leak in. The data
// directory, preferences, options and scenes are all in place before the engine is constructed.
void HeadlessSceneTest::SetUp() {
    engine::setLogToStdout(false);
    engine::Application::reset();
    engine::Input::reset();
    VkSessionState::resetToStartValues();
    VkPlayerSettings::resetToStartValues();
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    std::replace(name.begin(), name.end(), '/', '-'); // parameterised names
    // The pid separates test processes running at the same time, and the test name separates tests
    // within one process.
    root_ = fs::temp_directory_path() / ("velkor-scene-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(root_);
    fs::create_directories(root_);
    engine::DataDir::set(root_);
    engine::Prefs::open(root_);
    engine::Browser::setHeadless(true);
    engine::Application::setOption("headless", "1");
    registerScenes();
    engine_ = std::make_unique<engine::Engine>();
    engine::Time::useVirtualClock(1'700'000'000'000);
}

void HeadlessSceneTest::registerScenes() {
    // The flag is static because scene registration outlives the fixture object, which gtest
    // builds anew for each test.
    static bool registered = false;
    if (!registered) {
        registerAuthoringScenes();
        registered = true;
    }
}

void HeadlessSceneTest::TearDown() {
    // The engine goes first, while the preferences, options and directory its scenes may use still
    // exist.
    engine_.reset();
    client_.reset();
    VkSessionState::vkTcpClientsToClose.clear();
    engine::Prefs::reset();
    engine::Application::reset();
    // With an error code, a failed removal doesn't throw out of the teardown.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void HeadlessSceneTest::useServer(int port) {
    engine::Application::setOption("server", "127.0.0.1");
    engine::Application::setOption("base-port", std::to_string(port));
}

std::string HeadlessSceneTest::sceneName() {
    return engine_->currentScene() ? engine_->currentScene()->name() : "";
}

void HeadlessSceneTest::tick(int n) {
    for (int i = 0; i < n; ++i) engine_->tick(0.02f);
}

bool HeadlessSceneTest::runUntil(const std::function<bool()>& done, double seconds) {
    // The limit is real time. The condition is tested before each frame, so one that already holds
    // costs no frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The last frame may have met the condition just as time ran out.
    return done();
}

void HeadlessSceneTest::settle(double seconds) {
    runUntil([] { return false; }, seconds);
}

void HeadlessSceneTest::tap(const std::string& name) {
    // A failed ASSERT leaves only this helper; the calling test carries on unless it checks for
    // fatal failures.
    engine::GameObject* o = scene().find(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(o->activeInHierarchy()) << name << " is hidden";
    auto* widget = o->getComponent<engine::UiWidget>();
    ASSERT_NE(widget, nullptr) << name << " is no widget";
    engine::UiSystem::main().tap(scene(), *widget);
}

std::string HeadlessSceneTest::text(const std::string& name) {
    engine::GameObject* o = scene().find(name);
    auto* t = o ? o->getComponent<engine::UiText>() : nullptr;
    // A missing label yields a visible marker, such as "<no Funds>" for "Funds", so it can't be
    // mistaken for an empty one.
    return t ? t->text() : "<no " + name + ">";
}

bool HeadlessSceneTest::dialogTitled(const VkDialogController* d, const std::string& title) {
    return d && d->isOpen() && d->titleText->text() == title;
}

bool HeadlessSceneTest::waitDialog(const VkDialogController* d, const std::string& title, double seconds) {
    return runUntil([&] { return dialogTitled(d, title); }, seconds);
}

std::string HeadlessSceneTest::dialogTitle(const VkDialogController* d) {
    return d && d->isOpen() ? d->titleText->text() : "";
}

std::string HeadlessSceneTest::dialogText(const VkDialogController* d) {
    return d ? d->panelText->text() : "";
}

servertest::Login HeadlessSceneTest::signIn(servertest::TestServer& server, servertest::TestClient& via,
                                            const std::string& name) {
    auto login = server.registerAndLogin(via, name, name + "@example.org");
    EXPECT_TRUE(login) << name;
    // An empty id marks the failure for callers, and the player stores stay untouched.
    if (!login) return {};
    becomePlayer(name, *login);
    useServer(server.port());
    return *login;
}

void HeadlessSceneTest::becomePlayer(const std::string& name, const servertest::Login& login) {
    VkPlayerSettings::PlayerName = name;
    VkPlayerSettings::PlayerId = login.id;
    VkPlayerSettings::PlayerToken = login.token;
}

void HeadlessSceneTest::readSettings(servertest::TestClient& via, const servertest::Login& login) {
    auto settings = via.request("PLAYER_SETTINGS_REQ::" + login.auth(), "PLAYER_SETTINGS_RES");
    ASSERT_TRUE(settings);
    VkPlayerSettings::update(*settings);
}

void HeadlessSceneTest::readGameSettings(servertest::TestClient& via, const servertest::Login& login) {
    auto game = via.request("GAME_SETTINGS_REQ::" + login.auth(), "GAME_SETTINGS_RES");
    ASSERT_TRUE(game);
    EXPECT_TRUE(VkSessionState::updateGameSettings(*game));
}

servertest::Login HeadlessSceneTest::logIn(servertest::TestServer& server, const std::string& name) {
    // Held in the fixture so the logged-in connection outlives this call; refreshSettings uses it
    // later.
    client_ = std::make_unique<servertest::TestClient>(server.port());
    const servertest::Login login = signIn(server, *client_, name);
    if (login.id.empty()) return login;
    readSettings(*client_, login);
    readGameSettings(*client_, login);
    return login;
}

server::AccountConfig menuConfig(const std::vector<server::GameSetting>& extra,
                                 const std::vector<std::pair<std::string, std::string>>& drop) {
    server::AccountConfig c = servertest::testConfig();
    c.initialFunds = 50000;
    c.initialGold = 500;
    auto& g = c.gameSettings;
    // Removal runs before the additions, so a key in both lists ends up present with the value
    // from `extra`.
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
    // Applied last, so it overrides a CreateSquadRank given in `extra`. It only edits an existing
    // entry: one that was dropped stays absent.
    for (server::GameSetting& s : g)
        if (s.section == "Cost" && s.key == "CreateSquadRank") s.value = "1";
    return c;
}

} // namespace scenetest
