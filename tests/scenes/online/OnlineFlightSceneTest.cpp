// The online flight scene built headless, with the arena's messages handed to its controller as the
// frame's drain hands them (no server listens here: the connections fail quietly), and once with the
// real velkor-server for what needs a live arena link.
#include "authoring/OnlineScenes.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkBullitControl.hpp"
#include "flight/VkFlightContext.hpp"
#include "net/Grammar.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/online/VkArenaWire.hpp"
#include "scenes/online/VkOnlineFlightSceneController.hpp"
#include "scenes/support/GameProcesses.hpp"
#include "scenes/support/HeadlessSceneTest.hpp"
#include "server/TestClient.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <thread>

namespace {

using PS = VkPlayerSettings;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Settings are read when a scene starts, so a test that needs another account name, team or token
// changes them after SetUp and before load. Tests then feed raw messages to the controller and
// call tick only where a frame has to act on them.
class OnlineFlightScene : public scenetest::HeadlessSceneTest {
protected:
    void SetUp() override {
        HeadlessSceneTest::SetUp();
        engine::Application::setOption("base-port", "1");
        engine::Prefs::setString("ShowControlDialog", "NO");
        PS::PlayerId = "7";
        PS::PlayerName = "anna";
        PS::CurrentAircraft = "PUP_TRN";
    }

    /// The online flight scenes alone.
    void registerScenes() override { registerOnlineScenes(); }

    /// A fresh engine on the virtual clock with the online scene loaded and its first frame run.
    VkOnlineFlightSceneController& load(const char* scene = "FurballScene") {
        // The new engine is constructed before the assignment destroys an old one, so a test that
        // loads twice calls engine_.reset() first to end the earlier flight.
        engine_ = std::make_unique<engine::Engine>();
        // The clock is set before the scene opens, so the start times taken in its first frame
        // come from the virtual clock.
        engine::Time::useVirtualClock(1'700'000'000'000);
        return open<VkOnlineFlightSceneController>(scene);
    }

    // Encodes the state with the same vkarena::updateMessage format the controller parses, so
    // these tests need no hand-written field order. The damage goes out as totalDamage, which the
    // receiver shows as the proxy's damage.
    static std::string update(int id, const std::string& name, engine::Vec3 p, int damage = 0,
                              const std::string& team = "ALPHA", const std::string& type = "CAMEL") {
        vkarena::AircraftState s;
        s.name = name;
        s.type = type;
        s.team = team;
        s.position = p;
        s.velocity = {0, 0, 20};
        s.throttle = 0.8f;
        s.engineOn = true;
        s.totalDamage = damage;
        return vkarena::updateMessage(std::to_string(id), s);
    }
};

TEST_F(OnlineFlightScene, TheRateOfUpdatesFollowsTheNearestAircraft) {
    auto& c = load();
    struct Case {
        float distance;
        int interval;
    };
    // The expected values fit a straight line between two clamped ends: 200 up to distance 100 and
    // 2000 from 800 on. 450 lies halfway, so it gives 200 + 350 / 700 * 1800 = 1100.
    for (const Case& k :
         {Case{50, 200}, Case{100, 200}, Case{450, 1100}, Case{800, 2000}, Case{9999, 2000}}) {
        SCOPED_TRACE(k.distance);
        EXPECT_EQ(c.updateInterval(k.distance), k.interval);
    }
}

TEST_F(OnlineFlightScene, AProxyJoinsWithItsIdentityAndFollowsItsUpdates) {
    auto& c = load();
    ASSERT_NE(c.getPlayerVkAircraft(), nullptr);
    EXPECT_EQ(c.getPlayerVkAircraft()->vkTeam, "ALPHA");
    // The message names the player's own team, so the BRAVO expected below can only come from the
    // furball rule and not from the message.
    c.handleArenaMessage(update(9, "bert", {100, 150, 100}, 0, "ALPHA"));
    VkAircraft* proxy = c.proxyOf(9);
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(proxy->proxy);
    EXPECT_EQ(proxy->vkName, "bert");
    EXPECT_EQ(proxy->aircraftName, "CAMEL");
    // In the furball everybody else is an enemy, whatever team he names.
    EXPECT_EQ(proxy->vkTeam, "BRAVO");
    EXPECT_NE(std::find(c.logRows.begin(), c.logRows.end(), "bert joined in CAMEL"), c.logRows.end());
    tick();
    // A small move is blended in over frames; identity stays as it joined.
    c.handleArenaMessage(update(9, "renamed", {102, 150, 100}, 30, "BRAVO", "FOKDR1"));
    // Counted before another tick can use up entries: the move of 2 units is split into 25 steps.
    // The same message carried a new name, team and type, of which the name is checked to stay,
    // while the damage is taken over at once.
    EXPECT_EQ(proxy->positionBlendQueue.size(), 25u);
    EXPECT_EQ(proxy->vkName, "bert");
    EXPECT_EQ(proxy->totalDamageProxy, 30);
    // A jump (a respawn) snaps.
    c.handleArenaMessage(update(9, "bert", {-900, 120, -900}));
    // From x 102 to -900 is far too long to blend. The queue must be emptied as well as the body
    // moved, or leftover steps would pull the aircraft back along the old path.
    EXPECT_TRUE(proxy->positionBlendQueue.empty());
    EXPECT_NEAR(proxy->rigidBody->position().x, -900.0f, 1e-3f);
    // Repeated updates for one id keep using its one entry.
    EXPECT_EQ(c.playerDataMap.size(), 1u);
}

TEST_F(OnlineFlightScene, ABotAccountFliesItselfAndLeavesAfterTenMinutes) {
    // The name must be set before load, because the controller decides at the start of the scene
    // whether the account flies on autopilot.
    PS::PlayerName = VkSessionState::autoStartFurballNames[1];
    auto& c = load();
    VkAircraft* ac = c.getPlayerVkAircraft();
    ASSERT_NE(ac, nullptr);
    EXPECT_EQ(ac->inputType, VkAircraft::INPUT_TYPE_AUTO);
    EXPECT_EQ(ac->autoType, VkAircraft::AUTO_FIGHT);
    ASSERT_TRUE(VkSessionState::vkMissionLogg);
    EXPECT_EQ(VkSessionState::vkMissionLogg->scene, "Furball");
    // Moves the start back by 600,001 ms, one past the limit, so a single frame is enough to
    // trigger the exit.
    VkSessionState::vkMissionLogg->startTime -= 10 * 60 * 1000 + 1;
    tick();
    EXPECT_TRUE(c.exiting);
}

TEST_F(OnlineFlightScene, TeamFurballKeepsTheTeamsAndTheirChat) {
    // Set before load, since the team also decides the quarter in which the aircraft is placed.
    PS::CurrentTeam = "BRAVO";
    auto& c = load("TeamFurballScene");
    EXPECT_EQ(c.getGameMode(), VkFlightSceneControllerBase::GAME_MODE_TEAM_FURBALL);
    ASSERT_NE(c.getPlayerVkAircraft(), nullptr);
    EXPECT_EQ(c.getPlayerVkAircraft()->vkTeam, "BRAVO");
    // One frame has already run, so only the signs are checked: BRAVO starts where x and z are
    // both positive.
    const engine::Vec3 at = c.getPlayerVkAircraft()->transform().position();
    EXPECT_GT(at.x, 0.0f);
    EXPECT_GT(at.z, 0.0f);
    c.handleArenaMessage(update(9, "bert", {100, 150, 100}, 0, "BRAVO"));
    ASSERT_NE(c.proxyOf(9), nullptr);
    EXPECT_EQ(c.proxyOf(9)->vkTeam, "BRAVO");
    EXPECT_TRUE(c.getCloseEnemyAircrafts(3).empty()); // a team mate is no target
    c.handleArenaMessage("PL_MSGT_RES::bert;;ALPHA;;not for you");
    c.handleArenaMessage("PL_MSGT_RES::bert;;BRAVO;;for the team");
    // Team chat is marked by the leading "((", which the server's message does not contain; the
    // controller adds it.
    EXPECT_EQ(c.logRows.back(), "((bert: for the team");
}

TEST_F(OnlineFlightScene, DeadProxiesAreNoTargetsAndExplode) {
    auto& c = load();
    c.handleArenaMessage(update(9, "bert", {50, 150, 50}));
    c.handleArenaMessage(update(10, "carl", {80, 150, 80}));
    // Both must count as targets first, or the single target found later would prove nothing about
    // the damage.
    ASSERT_EQ(c.getCloseEnemyAircrafts(3).size(), 2u);
    // Damage of 100 reported by the owner's client is what kills the proxy here; the frames after
    // it let the explosion happen.
    c.handleArenaMessage(update(10, "carl", {80, 150, 80}, 100));
    tick(2);
    const auto targets = c.getCloseEnemyAircrafts(3);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0]->vkName, "bert");
    EXPECT_TRUE(c.proxyOf(10)->isExploded());
    // The autopilot picks its opponents through this callback, a different route from
    // getCloseEnemyAircrafts, so the dead proxy has to be left out of both. It is a callable that
    // may be empty, hence the check before the call.
    auto& fight = VkFlightContext::of(scene()).fightCandidates;
    ASSERT_TRUE(fight);
    for (VkAircraft* a : fight(*c.getPlayerVkAircraft())) EXPECT_NE(a->vkName, "carl");
}

TEST_F(OnlineFlightScene, StaleProxiesGoAndPlayersWhoLeaveToo) {
    auto& c = load();
    c.handleArenaMessage(update(9, "bert", {50, 150, 50}));
    c.handleArenaMessage(update(10, "carl", {80, 150, 80}));
    // Without a live arena the controller's after-update still removes stale proxies: six seconds
    // in which only carl keeps reporting.
    for (int i = 0; i < 300; ++i) {
        // 300 frames make the six seconds, so a frame is 20 ms. Carl's update after each one keeps
        // renewing his entry while bert's grows old.
        tick();
        c.handleArenaMessage(update(10, "carl", {80, 150, 80}));
    }
    EXPECT_EQ(c.proxyOf(9), nullptr);
    ASSERT_NE(c.proxyOf(10), nullptr);
    // A leave message takes effect at once: the proxy is gone from the lookup before another frame
    // runs.
    c.handleArenaMessage("PL_LEFT::10;;carl");
    EXPECT_EQ(c.proxyOf(10), nullptr);
    EXPECT_EQ(c.logRows.back(), "carl left");
    // The scene itself is counted only after one more frame, when the player's aircraft must be
    // the sole one left.
    tick();
    EXPECT_TRUE(scene().findObjectsOfType<VkAircraft>().size() == 1u);
}

TEST_F(OnlineFlightScene, HitsOnTheProxyAreReportedAndNotTakenByItSpawnProtectionOrNot) {
    auto& c = load();
    c.handleArenaMessage(update(9, "bert", {50, 150, 50}));
    VkAircraft* proxy = c.proxyOf(9);
    ASSERT_NE(proxy, nullptr);
    tick();
    // At once after it appeared: a proxy has no spawn protection of its own.
    proxy->setDamage(7, "anna", "ALPHA", "", VkAircraft::ACPART_TAIL, 3);
    // Damage on a proxy is kept in totalDamageProxy, the figure its owner's updates also set.
    // totalDamage stays 0, because only the owner's client applies the hit for real.
    EXPECT_EQ(proxy->totalDamageProxy, 3);
    EXPECT_EQ(proxy->totalDamage, 0);
}

TEST_F(OnlineFlightScene, AProxysBulletsFromBothGunsDealNoDamage) {
    auto& c = load();
    c.handleArenaMessage(update(9, "bert", {50, 150, 50}, 0, "ALPHA", "CAMEL"));
    c.handleArenaMessage("AC_GUN::9;;1;;1");
    tick(20);
    // The count guards the check inside the loop, which would pass without testing anything if no
    // bullet of bert's were found.
    int bullets = 0;
    for (VkBullitControl* b : scene().findObjectsOfType<VkBullitControl>())
        if (b->from_Name == "bert") {
            ++bullets;
            EXPECT_TRUE(b->proxy);
        }
    EXPECT_GT(bullets, 2);
}

TEST_F(OnlineFlightScene, TheArenaDecidesHitsOnThePlayerKillsAndScores) {
    auto& c = load();
    VkAircraft* player = c.getPlayerVkAircraft();
    ASSERT_NE(player, nullptr);
    // The damage message addresses its target by id 7, so the player has to carry that id for the
    // hit to be his.
    player->playerid = 7;
    // Unlike a proxy, the player's own aircraft ignores hits for a while after its start, so the
    // start is moved back 20,000 ms.
    player->startTime -= 20000; // past spawn protection
    c.handleArenaMessage("AC_DMG::9;;7;;anna;;9;;bert;;BRAVO;;;;3;;10");
    EXPECT_EQ(player->totalDamage, 10);
    c.handleArenaMessage("KILL::anna;;bert");
    c.handleArenaMessage("KILL_GRND::anna;;AF05.AAA01");
    ASSERT_TRUE(VkSessionState::vkMissionLogg);
    EXPECT_EQ(VkSessionState::vkMissionLogg->airKills.size(), 1u);
    EXPECT_EQ(VkSessionState::vkMissionLogg->groundKills.size(), 1u);
    c.handleArenaMessage("INFO::anna shot down bert");
    EXPECT_EQ(c.logRows.back(), "anna shot down bert");
    c.handleArenaMessage("SCORE::1. anna 1\n2. bert 0\n");
    ASSERT_NE(c.rightInfo, nullptr);
    EXPECT_EQ(c.rightInfo->text(), "1. anna 1\n2. bert 0\n");
    c.handleArenaMessage("PL_LANDED_RES::OK;;AF05");
    // An accepted landing clears the 10 points of damage taken above and also adds an entry to
    // groundKills, which goes from 1 to 2.
    EXPECT_EQ(player->totalDamage, 0);
    EXPECT_EQ(VkSessionState::vkMissionLogg->groundKills.size(), 2u);
}

TEST_F(OnlineFlightScene, BadInputIsDroppedAndNothingGrowsWithoutBound) {
    auto& c = load();
    const std::int64_t before = c.droppedArenaMessages();
    // Formatted through to_string so the text is what a sender printing a NaN would produce.
    const std::string nan = std::to_string(std::numeric_limits<double>::quiet_NaN());
    // The entries break different rules: missing fields, a player id that is no number, oversized
    // text and values no aircraft can have. 1e39 is finite as a double but overflows a float,
    // whose largest value is about 3.4e38. One update carries 0|0|0|0 where the others have
    // 1|0|0|0.
    const std::vector<std::string> bad = {
        "",
        "garbage",
        "AC_UPD::",
        "AC_UPD::9;;bert|CAMEL|ALPHA;;nan|150|0;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;",
        "AC_UPD::9;;bert|CAMEL|ALPHA;;1e39|150|0;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;",
        "AC_UPD::9;;bert|CAMEL|ALPHA;;0|150|0;;0|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;",
        "AC_DMG::9;;7;;anna;;9;;bert;;BRAVO;;;;3;;" + nan,
        "AC_DMG::9;;7",
        "AAA_FIRE::9;;AF05.AAA01;;inf|0|0;;0|0|0|1",
        "PL_LEFT::x;;bert",
        "KILL::",
        std::string(100000, 'A') + "::" + std::string(100000, ';'),
        "AC_UPD::" + std::string(300000, '|'),
    };
    for (const std::string& m : bad) c.handleArenaMessage(m);
    // Two of the 13 messages may go uncounted, so at least 11 must raise the counter. The next
    // check covers all 13: none may leave a proxy behind.
    EXPECT_GE(c.droppedArenaMessages() - before, static_cast<std::int64_t>(bad.size()) - 2);
    EXPECT_TRUE(c.playerDataMap.empty());
    // A flood of players: the proxies stop at the cap with one line about it.
    for (int id = 100; id < 400; ++id)
        c.handleArenaMessage(update(id, "p" + std::to_string(id), {0, 150, id * 3.0f}));
    // 300 different ids were sent, so reaching exactly the cap shows that the surplus was refused.
    EXPECT_EQ(c.playerDataMap.size(), VkOnlineFlightSceneController::MAX_PROXIES);
    int capLines = 0;
    // The comparison adds 1 for each row holding the phrase, so repeated notices for the refused
    // players would show up as a larger sum.
    for (const std::string& row : c.logRows) capLines += row.find("are not shown") != std::string::npos;
    EXPECT_LE(capLines, 1);
    tick(3);
    // A few frames have moved the crowded proxies by now; a NaN or infinity from any of them would
    // show in its body's position.
    for (auto& [id, data] : c.playerDataMap) {
        const engine::Vec3 p = data.vkAircraft->rigidBody->position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST_F(OnlineFlightScene, ChatIsSentSafelyAndShownFromTheServersEcho) {
    auto& c = load();
    c.ProcessCommand(".MSGA");
    // The trailing space belongs to the message and must survive parsing, as the expected row
    // shows.
    c.handleArenaMessage("PL_MSGA_RES::bert;;hello there ");
    EXPECT_EQ(c.logRows.back(), "bert: hello there ");
    c.handleArenaMessage("PL_MSGS_RES::bert;;Other Squad;;secret");
    // The last row is unchanged, so a message for a squad the player is not in was not shown.
    EXPECT_EQ(c.logRows.back(), "bert: hello there ");
    EXPECT_TRUE(c.ProcessCommand(".AC_UPD"));
    EXPECT_TRUE(VkSessionState::showAC_UPD);
}

/// What needs the real arena: the handshake, a refused log-in, and the fuel refund.
class OnlineFlightWithServer : public OnlineFlightScene {
protected:
    // The base SetUp runs first because it sets the port and player id that are replaced here by
    // those of the real server and its log-in. Fuel starts at 10 as the baseline for the refund
    // test.
    void SetUp() override {
        OnlineFlightScene::SetUp();
        server_ = std::make_unique<scenetest::Server>(root_);
        ASSERT_TRUE(server_->ok());
        ASSERT_TRUE(server_->registerAccount("anna", "secret123"));
        useServer(server_->basePort());
        servertest::TestClient account;
        const auto login = server_->logIn(account, "anna", "secret123");
        ASSERT_TRUE(login);
        PS::PlayerId = login->id;
        PS::PlayerToken = login->token;
        PS::Fuel = 10;
    }
    // The base is torn down while the server still runs, so the client side ends before its peer
    // disappears.
    void TearDown() override {
        OnlineFlightScene::TearDown();
        server_.reset();
    }
    /// Frames at real pace until `done` or the time is up.
    template <class Pred> bool runUntil(Pred done, std::chrono::seconds limit = 10s) {
        // The limit uses the steady clock because the server is a separate process that works in
        // real time, while the engine's clock is virtual. The condition is tested after each tick,
        // so at least one frame runs.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            tick();
            if (done()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    std::unique_ptr<scenetest::Server> server_;
};

TEST_F(OnlineFlightWithServer, TheHandshakeCompletesAndARefusalIsNotRepeated) {
    auto& c = load();
    ASSERT_TRUE(runUntil([&] { return c.tcpClientGameServerStatus == " CON OK"; }))
        << c.tcpClientGameServerStatus;
    // Ends the accepted session before the next one logs in with a wrong token.
    engine_.reset();

    PS::PlayerToken = "wrong";
    auto& refused = load();
    ASSERT_TRUE(runUntil([&] { return refused.arenaRefused(); }));
    // Chat goes out whatever the handshake; the arena answers AUT_RES, which must not loop.
    for (int i = 0; i < 5; ++i) refused.ProcessCommand(".MSGA hello");
    // The condition is never true, so this simply runs frames for two seconds, time enough for a
    // repeated handshake to reach the server's log.
    runUntil([] { return false; }, 2s);
    EXPECT_EQ(scenetest::count(server_->log(), "handshake refused"), 1) << server_->log();
    EXPECT_NE(std::find_if(refused.logRows.begin(), refused.logRows.end(),
                           [](const std::string& r) { return r.rfind("Arena log-in refused", 0) == 0; }),
              refused.logRows.end());
}

TEST_F(OnlineFlightWithServer, ALostArenaLinkSaysSoAndRejoinsByItself) {
    auto& c = load();
    ASSERT_TRUE(runUntil([&] { return c.tcpClientGameServerStatus == " CON OK"; }))
        << c.tcpClientGameServerStatus;
    server_->stop();
    // Either text is accepted, because the link alternates between a failed attempt and a new one,
    // and a frame may see either.
    ASSERT_TRUE(runUntil([&] {
        return c.tcpClientGameServerStatus.rfind(" FAILED CONNECTION NOK", 0) == 0 ||
               c.tcpClientGameServerStatus == " CONNECTING NOK";
    }));
    EXPECT_NE(std::find(c.logRows.begin(), c.logRows.end(), "Arena connection lost, rejoining..."),
              c.logRows.end());
    ASSERT_TRUE(server_->restart());
    // Nothing is asked of the controller after the restart, so the link can only return through
    // its own retries. The limit is 20 s to leave room for the wait between them.
    EXPECT_TRUE(runUntil([&] { return c.tcpClientGameServerStatus == " CON OK"; }, 20s))
        << c.tcpClientGameServerStatus;
}

TEST_F(OnlineFlightWithServer, TheFuelRefundIsOnlyForAChargedFlightOnALiveLink) {
    struct Case {
        const char* what;
        bool charged;
        int fuelAfter;
    };
    for (const Case& k : {Case{"charged", true, 11}, Case{"not charged", false, 10}}) {
        SCOPED_TRACE(k.what);
        PS::Fuel = 10;
        // Set anew for each case before load, since ending a flight clears it.
        VkSessionState::fuelChargedForFlight = k.charged;
        auto& c = load();
        ASSERT_TRUE(runUntil([&] { return c.autenticationStatusAccount == net::VkTcpClient::AUT_STATE_OK; }));
        // Destroying the engine ends the flight, and the refund is settled during that teardown,
        // so the fuel can be checked straight afterwards.
        engine_.reset(); // a flight of a few seconds
        EXPECT_EQ(PS::Fuel, k.fuelAfter);
        EXPECT_FALSE(VkSessionState::fuelChargedForFlight);
    }
    // The account link down: the refund is not given, so the value stays what the server has.
    server_->stop();
    PS::Fuel = 10;
    // The flight counts as charged, which leaves the dead link as the only reason for the fuel to
    // stay at 10.
    VkSessionState::fuelChargedForFlight = true;
    load();
    tick(10);
    engine_.reset();
    EXPECT_EQ(PS::Fuel, 10);
}

} // namespace
