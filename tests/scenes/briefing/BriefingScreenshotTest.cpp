// The four briefings and the arena map in both modes drawn in a window, against the real server in
// process with a war under way: AF05 taken by BRAVO, AF03's balloon damaged, a BRAVO pilot near AF05.
#include "authoring/AuthoringScenes.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Image.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/UiWindowFrontend.hpp"
#include "maps/VkAdvancedMapController.hpp"
#include "maps/VkArenaMapLayout.hpp"
#include "scenes/briefing/VkBriefingSceneControllerBase.hpp"
#include "server/TestServer.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using engine::Vec2;
using engine::Vec4;
using servertest::TestClient;
using servertest::TestServer;

// Compares colour only; alpha never enters the result. The limit is strict and applies to each
// channel by itself: the cross red (0.85, 0.1, 0.05) does not pass as pure red, because 0.15 in
// the red channel exceeds the default 0.12.
bool near(Vec4 a, Vec4 b, float tolerance = 0.12f) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance;
}
// Canvas y counts up from the bottom edge while image rows count down from the top, so y is
// flipped: in an image 720 high, canvas y 0 reads row 719. Fractions are cut off, and one canvas
// unit is taken as one pixel.
Vec4 at(const engine::Image& image, Vec2 canvas) {
    return image.pixel(static_cast<int>(canvas.x), image.height - 1 - static_cast<int>(canvas.y));
}

class BriefingScreenshot : public ::testing::Test {
protected:
    // Session, settings, application options and prefs are process-wide, so each test starts by
    // resetting them. The directory is created before Prefs opens it, and it also receives the
    // screenshots.
    void SetUp() override {
        engine::setLogToStdout(false);
        engine::Application::reset();
        VkSessionState::resetToStartValues();
        VkPlayerSettings::resetToStartValues();
        dir_ = std::filesystem::path(VELKOR_BINARY_DIR) / "briefing-screenshots";
        std::filesystem::create_directories(dir_);
        engine::Prefs::reset();
        engine::Prefs::open(dir_);
        options_.hidden = true;
        options_.vsync = false;
    }
    void TearDown() override {
        VkSessionState::vkTcpClientsToClose.clear();
        engine::Prefs::reset();
        engine::Application::reset();
    }
    std::filesystem::path dir_;
    engine::WindowOptions options_;
};

} // namespace

// One window, one server and one engine serve the whole test, so its parts depend on their order:
// the war is set up first, then come the briefings, the flight and last a map scene built by hand.
TEST_F(BriefingScreenshot, EveryBriefingAndTheArenaMapInBothModes) {
    engine::UiWindowFrontend frontend(options_);
    if (!frontend.open()) GTEST_SKIP() << "no display for a window";
    TestServer server(TestServer::ConsecutivePorts{});
    ASSERT_TRUE(server.ok()) << server.error();
    engine::Application::setOption("server", "127.0.0.1");
    engine::Application::setOption("base-port", std::to_string(server.port()));

    // The war so far.
    TestClient account(server.port());
    auto bert = server.registerAndLogin(account, "bert_shot", "bert_shot@example.org");
    ASSERT_TRUE(bert);
    TestClient arena(server.app().arenaPort(server::ArenaKind::Advanced));
    arena.request("PL_REQ::" + bert->auth(), "PL_RES");
    // Kept as a lambda because frames() sends the same position again; a single report at the
    // start would be old by the time a screenshot is taken.
    auto update = [&] {
        arena.send("AC_UPD::" + bert->id +
                   ";;bert_shot|PUP|BRAVO||;;-1100.0000|150.0000|-600.0000;;0.9239|0.0000|0.3827|0.0000;;0|0|"
                   "40;;0|0|0;;"
                   "0.0|0.0|0.0|1.0;;1;;0;;");
    };
    update();
    for (const char* gun : {"AF05.AAA01", "AF05.AAA02", "AF05.AAA03"})
        arena.send("AAA_DMG::" + bert->id + ";;-1;;" + gun + ";;" + bert->id +
                   ";;bert_shot;;BRAVO;;;;0;;100");
    arena.send(
        "AC_UPD::" + bert->id +
        ";;bert_shot|PUP|BRAVO||;;-1389.0000|20.0000|-847.0000;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|0;;1;;0;;");
    ASSERT_EQ(
        arena.request("PL_LANDED_REQ::" + bert->id + ";;bert_shot;;BRAVO;;AF05;;ALPHA", "PL_LANDED_RES"),
        "OK;;AF05");
    // The last field, 40, is the figure the advanced briefing must later show as the damage of
    // AF03's balloon.
    arena.send("OBB_DMG::" + bert->id + ";;-1;;AF03.OBB01;;" + bert->id + ";;bert_shot;;BRAVO;;;;0;;40");

    auto player = server.registerAndLogin(account, "anna_shot", "anna_shot@example.org");
    ASSERT_TRUE(player);
    VkPlayerSettings::PlayerName = "anna_shot";
    VkPlayerSettings::PlayerId = player->id;
    VkPlayerSettings::PlayerToken = player->token;
    VkPlayerSettings::CurrentAircraft = "CAMEL";
    VkPlayerSettings::Fuel = 10;
    VkPlayerSettings::flightSchool = "1|";

    // Declared after the frontend and the server and therefore destroyed before them, so the
    // source of its render hook outlives it.
    engine::Engine engine;
    engine.setRenderHook(frontend.renderHook());
    registerAuthoringScenes();
    // Runs for wall-clock time, because the server answers in real time, while each pass advances
    // the engine by a fixed 0.02 s. Simulated time can therefore differ from the seconds asked
    // for.
    auto frames = [&](double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            // The pilot's position is sent again in the last 700 ms of a run: frames(2.6) stays
            // quiet for about 1.9 s, whereas frames(0.3) sends on every pass.
            if (std::chrono::steady_clock::now() > end - std::chrono::milliseconds(700)) update();
            frontend.pollEvents();
            engine.tick(0.02f);
            frontend.present();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // The commands reach the controller in order, after the scene has run briefly and before the
    // long run that precedes the picture.
    struct Shot {
        const char* scene;
        const char* file;
        std::vector<std::string> commands;
    };
    const Shot shots[] = {
        {"FurballBriefingScene", "furball.png", {}},
        {"TeamFurballBriefingScene", "team_furball.png", {}},
        {"FriendlyBriefingScene", "friendly_map.png", {}},
        {"FriendlyBriefingScene", "friendly_school.png", {"button_flightschool", "lesson_2"}},
        {"FriendlyBriefingScene", "friendly_challenges.png", {"button_challanges", "challange_1"}},
        {"AdvancedBriefingScene", "advanced.png", {}},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.scene);
        // Set before the load and again for every shot, since both are static and an earlier scene
        // may have changed them.
        VkPlayerSettings::CurrentTeam = "ALPHA";
        VkSessionState::selected_friendly_af = "AF04";
        ASSERT_TRUE(engine.loadScene(s.scene));
        frames(0.3);
        for (const auto& c : s.commands) engine.currentScene()->controller()->OnMessage(c);
        frames(2.6);
        auto* c = dynamic_cast<VkBriefingSceneControllerBase*>(engine.currentScene()->controller());
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->arenaReady());
        ASSERT_TRUE(frontend.screenshot(dir_ / s.file));
        const engine::Image image = engine::Image::load((dir_ / s.file).string());
        // at() does no scaling, so the pixel checks hold only if the picture is as wide as the
        // canvas.
        ASSERT_EQ(image.width, 1280);
        if (std::string(s.scene) == "AdvancedBriefingScene") {
            auto* map = engine.currentScene()->findObjectOfType<VkAdvancedMapController>();
            ASSERT_NE(map, nullptr);
            auto centre = [&](const char* name) {
                return engine.currentScene()->find(name)->getComponent<engine::UiRect>()->position();
            };
            // ALPHA's own AF06 blue, AF05 now BRAVO's black, the picked AF04 white.
            EXPECT_TRUE(near(at(image, centre("af06")), Vec4(0, 0, 1, 1))) << "AF06";
            EXPECT_TRUE(near(at(image, centre("af05")), Vec4(0, 0, 0, 1))) << "AF05";
            EXPECT_TRUE(near(at(image, centre("af04")), Vec4(1, 1, 1, 1))) << "AF04";
            EXPECT_EQ(map->airfieldfDataMap.at("AF03").ballon.damage, 40);
        }
    }

    // The advanced arena's flight from AF04: the arena map in the corner follows the aircraft.
    {
        VkPlayerSettings::CurrentTeam = "ALPHA";
        VkSessionState::selected_friendly_af = "AF04";
        ASSERT_TRUE(engine.loadScene("AdvancedBriefingScene"));
        frames(1.5);
        engine.currentScene()->controller()->OnMessage("next");
        frames(0.5);
        ASSERT_EQ(engine.currentScene()->name(), "AdvancedScene");
        auto* map = engine.currentScene()->findObjectOfType<VkAdvancedMapController>();
        ASSERT_NE(map, nullptr);
        // Returns an empty string while the map has no entry for AF05, so the wait below can start
        // before the arena's data has arrived.
        auto af05 = [&] {
            auto it = map->airfieldfDataMap.find("AF05");
            return it == map->airfieldfDataMap.end() ? std::string() : it->second.airfield.vkTeam;
        };
        // Waits up to 30 times 0.5 s, or 15 s, and stops as soon as the owner is right; the EXPECT
        // after it reports a timeout.
        for (int i = 0; i < 30 && af05() != "BRAVO"; ++i) frames(0.5);
        EXPECT_EQ(af05(), "BRAVO");
        frames(1.0);
        ASSERT_TRUE(frontend.screenshot(dir_ / "advanced_flight.png"));
    }

    // The arena map in flight, zoomed in and following the aircraft over AF09.
    engine::SceneManager::registerScene("ArenaMapInFlightShot", [](engine::Scene& scene) {
        engine::GameObject& canvas = scene.createObject("MapCanvas");
        canvas.addComponent<engine::UiCanvas>();
        VkArenaMapFrame f;
        f.centre = Vec2(1030.0f, 460.0f);
        f.window = Vec2(380.0f, 380.0f);
        f.picture = 900.0f;
        VkAdvancedMapController& map = vkBuildArenaMap(scene, canvas.transform(), f);
        map.mapMode = VkAdvancedMapController::MAP_MODE::INGAME;
        map.trackMode = VkAdvancedMapController::MODE::ON;
        map.zoomLevel = 2.0f;
        map.playerData.position = engine::Vec3(1100.0f, 120.0f, 300.0f);
        map.playerData.rotation = engine::angleAxis(300.0f, engine::Vec3(0, 1, 0));
    });
    ASSERT_TRUE(engine.loadScene("ArenaMapInFlightShot"));
    auto* map = engine.currentScene()->findObjectOfType<VkAdvancedMapController>();
    frames(0.2);
    auto& enemy = map->playerDataMap[7];
    enemy.vkName = "near AF09";
    enemy.vkTeam = "ALPHA";
    enemy.position = engine::Vec3(1300.0f, 100.0f, -100.0f);
    auto& own = map->playerDataMap[8];
    own.vkName = "wingman";
    own.vkTeam = "BRAVO";
    own.position = engine::Vec3(1000.0f, 100.0f, 500.0f);
    VkPlayerSettings::CurrentTeam = "BRAVO";
    ASSERT_TRUE(map->setAaaState("AF09.AAA02", 100));
    // frames() is not used here because the two entries need a new time stamp on every pass to
    // stay current; they were added by hand and no server reports them. 60 passes of 0.02 s give
    // 1.2 s of simulated time.
    for (int i = 0; i < 60; ++i) {
        enemy.lastUpdateTime = own.lastUpdateTime = map->nowMillis();
        frontend.pollEvents();
        engine.tick(0.02f);
        frontend.present();
    }
    ASSERT_TRUE(frontend.screenshot(dir_ / "arena_map_in_flight.png"));
    // The two entries added above and the player's own aircraft make three.
    EXPECT_EQ(map->bottomText->text(), "Players 3");
    const engine::Image image = engine::Image::load((dir_ / "arena_map_in_flight.png").string());
    const Vec2 self = engine.currentScene()->find("ap00")->getComponent<engine::UiRect>()->position();
    // The aircraft is at world x 1100, yet its symbol must stay within 2 units of the window
    // centre at 1030: the map moves under it.
    EXPECT_NEAR(self.x, 1030.0f, 2.0f);
    EXPECT_TRUE(near(at(image, self), Vec4(1, 1, 1, 1)));
    // AF09's anti-aircraft guns in its owner's blue, the destroyed one struck out in red.
    auto symbol = [&](const char* name) {
        return engine.currentScene()->find(name)->getComponent<engine::UiRect>()->position();
    };
    EXPECT_TRUE(near(at(image, symbol("aa09_1")), Vec4(0, 0, 1, 1))) << "AF09.AAA01";
    EXPECT_TRUE(near(at(image, symbol("aa09_3")), Vec4(0, 0, 1, 1))) << "AF09.AAA03";
    // Counts the cross-coloured pixels in the 5 by 5 square around a symbol. At least 3 of the 25
    // must match for the destroyed gun, which leaves room for blended edges, and none may match
    // for an intact one.
    auto crossed = [&](Vec2 centre) {
        int red = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                red += near(at(image, centre + Vec2(dx, dy)), Vec4(0.85f, 0.1f, 0.05f, 1)) ? 1 : 0;
        return red;
    };
    EXPECT_GE(crossed(symbol("aa09_2")), 3) << "AF09.AAA02";
    EXPECT_EQ(crossed(symbol("aa09_1")), 0) << "AF09.AAA01";
    VkPlayerSettings::CurrentTeam = "ALPHA";
}
