// The friendly arena against the real account and arena servers on loopback: a player logs in through
// the log-in scene, flies lesson 1 by the keys the lesson asks for and the server records the lesson
// and its gold; race times go to the server, which keeps a time its friendly arena flight covers and
// refuses one it does not, and the scene shows either answer and goes on.

#include "FriendlyRaceCourse.hpp"
#include "scenes/login/LoginSceneTestSupport.hpp"
#include "server/TestServer.hpp"

#include "engine/core/SceneManager.hpp"
#include "net/Grammar.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "scenes/friendly/VkFriendlyArenaGamePlayController.hpp"
#include "scenes/friendly/VkStopwatchText.hpp"
#include "world/VkObjectFlash.hpp"
#include "world/VkRaceController.hpp"

#include <algorithm>
#include <thread>

namespace {

using PS = VkPlayerSettings;
using SS = VkSessionState;
using Play = VkFriendlyArenaGamePlayController;

class FriendlyServerTest : public logintest::LoginSceneTest {
protected:
    Play& play() { return *scene().findObjectOfType<Play>(); }
    VkDialogController& dialog() { return *play().vkDialogController; }
    /// Return on the lesson's open dialog, as the player answers it.
    void answer() {
        ASSERT_TRUE(runUntil([&] { return dialog().isOpen(); }));
        engine::Input::tapKey("Return");
        tick(2);
    }
    /// A key held for some frames.
    void hold(const char* key, int frames) {
        engine::Input::pressKey(key);
        tick(frames);
        engine::Input::releaseKey(key);
        tick();
    }
    bool logHas(const std::string& part) {
        const auto& rows = play().sceneController->logRows;
        return std::any_of(rows.begin(), rows.end(),
                           [&](const std::string& r) { return r.find(part) != std::string::npos; });
    }
    /// Waits until the flight's account connection has sent everything queued.
    bool accountFlushed() {
        return runUntil([&] {
            VkFlightSceneControllerBase& c = *play().sceneController;
            return c.autenticationStatusAccount == net::VkTcpClient::AUT_STATE_OK &&
                   c.outgoingAccountMessages.empty();
        });
    }
    static std::string setting(servertest::TestClient& c, const servertest::Login& l,
                               const std::string& key) {
        auto res = c.request("PLAYER_SETTINGS_REQ::" + l.auth(), "PLAYER_SETTINGS_RES");
        if (!res) return "<no answer>";
        const std::string needle = "\n" + key + ";;";
        const auto at = res->find(needle);
        if (at == std::string::npos) return "<missing>";
        const auto from = at + needle.size();
        return res->substr(from, res->find('\n', from) - from);
    }
};

TEST_F(FriendlyServerTest, LessonOneFlownByKeysIsRecordedWithItsGold) {
    servertest::TestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    useServer(server.port());
    servertest::TestClient check(server.port());
    auto login = server.registerAndLogin(check, "pupil_one", "pupil1@example.com");
    ASSERT_TRUE(login);
    ASSERT_EQ(setting(check, *login, "Player;;Gold"), "5");

    // Logged in through the log-in scene's fields and button, into the hangar.
    VkLoginSceneController& c = openLogin();
    tap("CenterButton");
    ASSERT_TRUE(connected(c));
    fill("InputFieldName", "pupil_one");
    fill("InputFieldUserEmail", "pupil1@example.com");
    fill("InputFieldUserPassword", "password123");
    tap("LoginButton");
    ASSERT_TRUE(runUntil([&] { return sceneName() == "HangarScene"; }));
    EXPECT_EQ(PS::Gold, 5);

    // The friendly briefing's choice, then its flight.
    SS::selected_friendly_lesson = "lesson_1";
    engine::SceneManager::loadSceneAsync("FriendlyArenaScene");
    ASSERT_TRUE(runUntil([&] { return sceneName() == "FriendlyArenaScene"; }));
    Play& p = play();
    answer(); // fs_01_01
    hold("A", 10);
    EXPECT_FALSE(p.throttleFlash->IsEnabled());
    answer(); // fs_01_02, 8 s after the throttle moved
    hold("S", 5);
    answer(); // fs_01_03
    hold("Down", 20);
    EXPECT_FALSE(p.padFlash->IsEnabled());
    answer(); // fs_01_04
    answer(); // fs_01_05_1 and the reward
    EXPECT_EQ(p.fs_state, 10);
    ASSERT_TRUE(accountFlushed());

    // The server has the lesson and its gold; the client's own Gold matches what the server paid.
    EXPECT_TRUE(runUntil([&] { return setting(check, *login, "Player;;FlightSchool") == "1|"; }, 5));
    EXPECT_EQ(setting(check, *login, "Player;;Gold"), "7");
    EXPECT_EQ(PS::Gold, 7);
}

TEST_F(FriendlyServerTest, RaceTimesAreKeptOnlyWhenTheArenaFlightCoversThem) {
    auto config = servertest::testConfig();
    config.race1MinimumSeconds = 10;
    servertest::TestServer server(config);
    ASSERT_TRUE(server.ok()) << server.error();
    useServer(server.port());
    servertest::TestClient account(server.port());
    auto login = server.registerAndLogin(account, "racer_one", "racer1@example.com");
    ASSERT_TRUE(login);
    becomePlayer("racer_one", *login);
    PS::CurrentAircraft = "PUP_TRN";

    // The arena side of the flight: what the online scene's arena connection reports.
    servertest::TestClient arena(server.app().arenaPort(server::ArenaKind::Friendly));
    ASSERT_EQ(net::fields(arena.request("PL_REQ::" + login->auth(), "PL_RES").value())[0], "OK");
    arena.send("AC_UPD::" + login->id +
               ";;racer_one|PUP_TRN|ALPHA||;;-1029.8000|30.0000|40.0000;;1.0000|0.0000|0.0000|0.0000;;"
               "0.0000|0.0000|20.0000;;0.0000|0.0000|0.0000;;0.0|0.0|0.0|1.0;;1;;0;;");
    ASSERT_TRUE(arena.request("SCORES_REQ::" + login->id, "SCORES_RES"));
    const auto flightStart = std::chrono::steady_clock::now();

    SS::selected_friendly_af = "AF04";
    ASSERT_TRUE(engine_->loadScene("FriendlyArenaScene"));
    tick(2);
    Play& p = play();
    ASSERT_TRUE(dialog().isOpen());
    engine::Input::tapKey("Return"); // "NO": no scores now
    tick(2);
    VkAircraft& ac = *p.sceneController->getPlayerVkAircraft();
    ac.rigidBody->setKinematic(true);
    VkRaceController& race = *p.vkRaceController;
    auto ticks = [this](int n) { tick(n); };

    // A race of about 12 s on the game's clock, finished once the arena flight has lasted 8 s.
    std::this_thread::sleep_until(flightStart + std::chrono::seconds(8));
    friendlytest::flyRace(scene(), ac, ticks, 20);
    ASSERT_EQ(race.currentLap, 4);
    const std::int64_t first = race.stopwatch.elapsedMilliseconds();
    EXPECT_GT(first, 10000);
    EXPECT_LT(first, 13000);
    ASSERT_TRUE(runUntil([&] { return logHas("TIME STORED RACE1"); }));
    // The new time comes back in the race's score list.
    ASSERT_TRUE(runUntil([&] { return SS::race_score.find("racer_one") != std::string::npos; }));
    ASSERT_TRUE(runUntil([&] { return race.currentLap == 0; }));

    // A second race longer than the flight so far: refused, shown, and the course goes on.
    friendlytest::flyRace(scene(), ac, ticks, 100);
    ASSERT_EQ(race.currentLap, 4);
    ASSERT_TRUE(runUntil([&] { return logHas("TIME NOT STORED: No friendly arena flight of that length"); }));
    EXPECT_NE(p.sceneController->gamePlayInfoTextRows->text().find("TIME NOT STORED"), std::string::npos);
    ASSERT_TRUE(runUntil([&] { return race.currentLap == 0; }));
    auto best = account.request("PLAYER_RACE_SCORE_REQ::" + login->auth() + ";;RACE1;;PUP_TRN",
                                "PLAYER_RACE_SCORE_RES");
    ASSERT_TRUE(best);
    const auto f = net::fields(*best);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[2], vkStopwatchText(first)) << "only the first race is kept";
}

} // namespace
