// One client seeing the other: this test is a game client in a window (the real renderer, under
// Xvfb), logged in to the real velkor-server; the other player is a real headless game client. Once
// the other's proxy flies, this client's aircraft is put behind it and the picture is taken with its
// name tag. The pictures are written next to the test binary.
#include "authoring/OnlineScenes.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/TextLabel.hpp"
#include "engine/ui/UiWindowFrontend.hpp"
#include "flight/VkAircraft.hpp"
#include "scenes/online/VkOnlineFlightSceneController.hpp"
#include "scenes/support/GameProcesses.hpp"
#include "server/TestClient.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using PS = VkPlayerSettings;

TEST(OnlineScreenshot, OneClientSeesTheOtherWithItsNameTag) {
    const fs::path dir = fs::path(VELKOR_BINARY_DIR) / "online-screenshot";
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::setLogToStdout(false);
    engine::Application::reset();
    engine::Prefs::reset();
    engine::Prefs::open(dir);
    engine::Prefs::setString("ShowControlDialog", "NO");
    VkSessionState::resetToStartValues();
    PS::resetToStartValues();
    registerOnlineScenes();

    scenetest::Server server(dir);
    ASSERT_TRUE(server.ok()) << server.log();
    const std::string me = "anna";
    ASSERT_TRUE(server.registerAccount(me, "secret123"));
    ASSERT_TRUE(server.registerAccount("bert", "secret123"));
    servertest::TestClient account;
    const auto login = server.logIn(account, me, "secret123");
    ASSERT_TRUE(login);
    PS::PlayerId = login->id;
    PS::PlayerToken = login->token;
    PS::PlayerName = me;
    PS::CurrentAircraft = "CAMEL";
    engine::Application::setOption("server", "127.0.0.1");
    engine::Application::setOption("base-port", std::to_string(server.basePort()));

    engine::WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    engine::UiWindowFrontend frontend(options);
    if (!frontend.open()) GTEST_SKIP() << "no display for a window";

    const pid_t bert = scenetest::spawnLogged(
        scenetest::gameArgs(dir / "bert", server.basePort(), "FurballScene", "bert", "secret123", 150),
        dir / "bert.log");
    ASSERT_GT(bert, 0);

    engine::Engine engine;
    engine::Time::useVirtualClock(1'700'000'000'000);
    ASSERT_TRUE(engine.loadScene("FurballScene"));
    auto* c = engine.currentScene()->findObjectOfType<VkOnlineFlightSceneController>();
    ASSERT_NE(c, nullptr);
    // Real-time frames without drawing until the other client's proxy flies; then this client's
    // own aircraft is put 85 units behind it, as when chasing it, and a few frames are drawn. Name
    // tags show from 75 units of the camera on, so the chase camera behind the own aircraft must be
    // clearly beyond that (at 60 units behind it stood right at the edge, and the tag came and went).
    VkAircraft* other = nullptr;
    bool framed = false;
    int behind = 0;
    const auto end = std::chrono::steady_clock::now() + 140s;
    while (std::chrono::steady_clock::now() < end && !framed) {
        frontend.pollEvents();
        engine.tick(0.02f);
        std::this_thread::sleep_for(18ms);
        for (auto& [id, data] : c->playerDataMap)
            if (VkAircraft* ac = data.vkAircraft.get(); ac && ac->vkName == "bert") other = ac;
        VkAircraft* own = c->getPlayerVkAircraft();
        if (!other || !other->rigidBody || !own || !own->rigidBody || !c->mainCamera) continue;
        const engine::Transform& t = other->transform();
        own->rigidBody->setPosition(t.position() - t.forward() * 85.0f + engine::Vec3(0, 4, 0));
        own->rigidBody->setRotation(t.rotation());
        own->rigidBody->setVelocity(other->rigidBody->velocity());
        if (++behind < 100) continue; // the chase camera settles behind
        const engine::Vec3 to = t.position() - c->mainCamera->transform().position();
        const float d = glm::length(to);
        framed = d > 15.0f && d < 120.0f && glm::dot(to / d, c->mainCamera->transform().forward()) > 0.85f;
    }
    ASSERT_NE(other, nullptr) << "the other client never showed up";
    ASSERT_TRUE(framed) << "the other client never came near and ahead";
    engine.setRenderHook(frontend.renderHook());
    for (int i = 0; i < 3; ++i) {
        frontend.pollEvents();
        engine.tick(0.02f);
        frontend.present();
    }
    EXPECT_TRUE(frontend.screenshot(dir / "sees_bert.png"));
    auto* tag =
        other->textHolder ? other->textHolder->getComponentInChildren<engine::TextLabel>(true) : nullptr;
    ASSERT_NE(tag, nullptr);
    EXPECT_NE(tag->text.find("bert"), std::string::npos) << tag->text;
    ::kill(bert, SIGTERM);
    scenetest::waitExit(bert, 20s);
    engine::Prefs::reset();
    engine::Application::reset();
}

} // namespace
