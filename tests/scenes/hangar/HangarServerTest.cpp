// The hangar against the real account server on loopback (in process, free ports, test config): the
// settling of a flight, fuel and gold, the advert's refill and an expired log-in; and against a raw
// peer for a server that refuses, garbles and drops.
#include "HangarTestSupport.hpp"

#include "flight/VkAircraft.hpp"
#include "net/TestPeer.hpp"
#include "scenes/menu/VkDesktopAdvertPanel.hpp"
#include "server/TestServer.hpp"

namespace hangartest {
namespace {

using AC = VkAircraft;
using PS = VkPlayerSettings;
using namespace std::chrono_literals;

// Each test puts a player's state in place, opens the hangar scene and compares three views of the
// same figures: the server's store, the client's VkPlayerSettings and the dialog's text. With the
// real server, the server starts first, logIn then fills the static session and settings, and
// openHangar comes last because the scene works from those statics. Store reads go through onIo,
// while runUntil waits for answers to arrive. The last test replaces the server with a raw peer
// and scripts each frame by hand, so there the order of reads and sends is part of the test.
class HangarServerTest : public HangarSceneTest {
protected:
    /// Registers and logs in `name` and gives the game that session and the server's settings.
    servertest::Login logIn(servertest::TestServer& server, const std::string& name) {
        // Held in a member rather than a local, so this client outlives the call; a second log-in
        // in the same test would replace it.
        client_ = std::make_unique<servertest::TestClient>(server.port());
        const servertest::Login login = signIn(server, *client_, name);
        // The server's figures overwrite the 10 fuel that SetUp put in, which is how an account
        // created with initialFuel 0 comes to meet the no-fuel dialog.
        readSettings(*client_, login);
        return login;
    }
    // Looks the account up through onIo. A missing name fails the expectation but still returns a
    // default Account, so the caller goes on to its own checks instead of reading an empty
    // optional.
    server::Account account(servertest::TestServer& server, const std::string& name) {
        auto a = server.onIo([&] { return server.store().accountByName(name); });
        EXPECT_TRUE(a);
        return a.value_or(server::Account{});
    }
    // Returns -1 when the account owns no aircraft of that type, which keeps "not owned" apart
    // from an owned aircraft with 0 minutes.
    int engineMinutes(servertest::TestServer& server, const std::string& name, const std::string& type) {
        const auto id = account(server, name).id;
        for (const auto& ac : server.onIo([&] { return server.store().aircraft(id); }))
            if (ac.tag == type) return ac.engineMinutes;
        return -1;
    }
};

TEST_F(HangarServerTest, APracticeFlightIsReportedPaidAndShownAsTheServerHasIt) {
    servertest::TestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    logIn(server, "ace_pilot");
    // The flight logged below lasts 2 minutes, well inside the 10 that pass here after the log-in.
    server.advance(10min);
    engine::Prefs::setString("PractiseLevel", "normal");
    VkSessionState::vkMissionLogg =
        missionLog("TARGET_DRONES", 3, 0, AC::STATE_AIR_AIRBORNE, AC::STATE_DMG_NONE, AC::STATE_LANDED_NO, 2);
    VkHangarSceneController& c = openHangar();
    ASSERT_TRUE(authenticated(c)) << c.statusText->text();
    ASSERT_TRUE(dialogTitled(c, "Mission Log")) << c.lastReport();
    EXPECT_TRUE(VkSessionState::vkMissionLogg->reported);
    EXPECT_EQ(text(c),
              "Scene: TARGET_DRONES\nAircraft: PUP_TRN\nDuration: 2\nAir state: AIRBOURNE (+0 fuel)\n"
              "Dmg state: NONE\nScore: 30\nAir Kills: 3 (+0 fuel, +45 funds)\n"
              "Ground Kills: 0 (+0 fuel, +0 funds)\n");
    ASSERT_TRUE(c.lastPaid());
    // Three air kills at 15 funds each make the 45, the same figure the dialog shows; the flight
    // ended airborne, so no landing fuel is added.
    EXPECT_EQ(*c.lastPaid(), (VkFlightReward{0, 0, 45, 0}));
    const server::Account a = account(server, "ace_pilot");
    // A new account starts with 500 funds, so 500 + 45 = 545. The client must then hold the
    // server's balance, not a sum of its own.
    EXPECT_EQ(a.funds, 545);
    EXPECT_EQ(PS::Funds, a.funds);
    EXPECT_EQ(PS::Fuel, a.fuel);
    EXPECT_EQ(engineMinutes(server, "ace_pilot", "PUP_TRN"), 2);
    EXPECT_EQ(PS::engineMinutes["PUP_TRN"], 2);
    EXPECT_EQ(server.onIo([&] { return server.store().flightSummary(a.id).missions; }), 1);
    // The summary was fetched once and the rank taken from it.
    ASSERT_TRUE(runUntil([] { return VkSessionState::playerFlightLog.rfind("Start time: ", 0) == 0; }));
    EXPECT_NE(VkSessionState::playerFlightLog.find("Missions:   "), std::string::npos);
    EXPECT_EQ(PS::Rank, a.rank);
    EXPECT_FALSE(VkSessionState::gameSettings.empty());
    tap("CenterButton");
    EXPECT_FALSE(c.dialogBack->activeSelf());
    // Reported once: a second visit does not report it again.
    VkHangarSceneController& again = openHangar();
    ASSERT_TRUE(authenticated(again));
    // Sixty frames give a repeated report time to go out and open its dialog, so the closed dialog
    // and the unchanged mission count mean something.
    tick(60);
    EXPECT_FALSE(open(again));
    EXPECT_EQ(server.onIo([&] { return server.store().flightSummary(a.id).missions; }), 1);
}

TEST_F(HangarServerTest, AnArenaFlightWithoutCreditedKillsIsPaidWhatTheServerAllows) {
    servertest::TestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    logIn(server, "lander");
    // Thirty minutes pass on the server, enough to hold the 25-minute flight reported below.
    server.advance(30min);
    // Landed undamaged, but the arena recorded none of the two kills: only the landing's fuel is due.
    VkSessionState::vkMissionLogg = missionLog("Furball", 2, 0, AC::STATE_AIR_ONGROUND, AC::STATE_DMG_NONE,
                                               AC::STATE_LANDED_YES, 25, "PUP_TRN");
    VkHangarSceneController& c = openHangar();
    ASSERT_TRUE(dialogTitled(c, "Mission Log", 20)) << c.lastReport();
    const server::Account a = account(server, "lander");
    EXPECT_EQ(PS::Fuel, a.fuel);
    EXPECT_EQ(PS::Funds, a.funds);
    EXPECT_EQ(a.funds, 500); // 110 funds asked, none credited: the update is refused
    ASSERT_TRUE(c.lastPaid());
    // The payment is known and is zero. That differs from an empty lastPaid(), which stands for a
    // payment the server has not confirmed.
    EXPECT_EQ(c.lastPaid()->funds(), 0);
    EXPECT_NE(text(c).find("Air Kills: 2 (+0 fuel, +0 funds)"), std::string::npos) << text(c);
    EXPECT_NE(text(c).find("The server paid"), std::string::npos) << text(c);
    // Engine time is booked although the funds were refused: the 25 minutes reach both the store
    // and the client's copy.
    EXPECT_EQ(engineMinutes(server, "lander", "PUP_TRN"), 25);
    EXPECT_EQ(PS::engineMinutes["PUP_TRN"], 25);
}

TEST_F(HangarServerTest, FuelForGoldAndFundsToGoldLandOnTheServer) {
    servertest::TestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    logIn(server, "trader");
    VkHangarSceneController& c = openHangar();
    ASSERT_TRUE(authenticated(c));
    tap("FuelButton");
    EXPECT_NE(text(c).find("Your current fuel status is: 10"), std::string::npos);
    tap("RightButton");
    // Each trade ends with a fresh read of the settings. Waiting for it makes the conversion start
    // from the server's figures rather than from ones about to be replaced.
    ASSERT_TRUE(runUntil([&] { return !c.settingsReadPending(); }));
    tap("ConvertButton");
    tap("RightButton");
    ASSERT_TRUE(runUntil([&] { return !c.settingsReadPending(); }));
    const server::Account a = account(server, "trader");
    // The fuel went from 10 to 15 for gold, and the conversion then took 200 of the 500 funds and
    // paid in gold. The store is checked first, then the client's copy against the same numbers.
    EXPECT_EQ(a.fuel, 15);
    EXPECT_EQ(a.gold, 4);
    EXPECT_EQ(a.funds, 300);
    EXPECT_EQ(PS::Fuel, 15);
    EXPECT_EQ(PS::Gold, 4);
    EXPECT_EQ(PS::Funds, 300);
    // A client copy that drifted (40 gold where the server has 4): the fuel is bought with the
    // server's gold, the gold figure is refused, and the server's figures come back.
    PS::Gold = 40;
    c.OnModalGetFuel();
    // Five fuel cost 2 gold, so the server goes from 15 fuel and 4 gold to 20 and 2. Waiting for
    // PS::Gold == 2 as well as for the read shows that the drifted 40 was replaced, not merely
    // reduced.
    ASSERT_TRUE(runUntil([&] { return !c.settingsReadPending() && PS::Gold == 2; }));
    EXPECT_EQ(PS::Fuel, 20);
    EXPECT_EQ(account(server, "trader").gold, 2);
}

TEST_F(HangarServerTest, TheAdvertsRefillIsTheServersToGrant) {
    server::AccountConfig config = servertest::testConfig();
    config.initialFuel = 0;
    config.adFuelPerHour = 1;
    servertest::TestServer server(config);
    ASSERT_TRUE(server.ok()) << server.error();
    logIn(server, "no_fuel");
    // This flag is static and outlives a scene, so it is reset to let the advert panel initialise
    // again in this test.
    VkDesktopAdvertPanel::initializedInProcess = false;
    VkHangarSceneController& c = openHangar();
    ASSERT_TRUE(dialogTitled(c, "WARNING! No Fuel"));
    tap("RightButton");
    // Both conditions are needed: the server has the 1 fuel before the client has read it back,
    // and PS::Fuel is checked right after.
    ASSERT_TRUE(
        runUntil([&] { return account(server, "no_fuel").fuel == 1 && !c.settingsReadPending(); }, 20));
    EXPECT_EQ(PS::Fuel, 1);
}

TEST_F(HangarServerTest, AnAdvertsRefillBeyondTheServersCapIsNotShownAsGranted) {
    server::AccountConfig config = servertest::testConfig();
    config.initialFuel = 0;
    config.adFuelPerHour = 0;
    servertest::TestServer server(config);
    ASSERT_TRUE(server.ok()) << server.error();
    logIn(server, "greedy");
    VkHangarSceneController& c = openHangar();
    ASSERT_TRUE(dialogTitled(c, "WARNING! No Fuel"));
    engine::LogCapture log;
    tap("RightButton");
    // The advert has to finish first; otherwise the 0 fuel below could simply mean that no refill
    // had been asked for yet.
    ASSERT_TRUE(runUntil([&] { return log.contains("adverts: completed"); }, 20));
    ASSERT_TRUE(
        runUntil([&] { return log.contains("the server refused an update") && !c.settingsReadPending(); }));
    EXPECT_EQ(PS::Fuel, 0);
    EXPECT_EQ(account(server, "greedy").fuel, 0);
}

TEST_F(HangarServerTest, AnExpiredLogInSaysSoAndLeadsBackToTheLogIn) {
    servertest::TestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    logIn(server, "expired");
    // The account and its session stay as they are on the server; the client merely presents
    // another token, which is enough to be treated as expired.
    PS::PlayerToken = "0123456789abcdef0123456789abcdef";
    VkSessionState::vkMissionLogg =
        missionLog("TARGET_DRONES", 1, 0, AC::STATE_AIR_AIRBORNE, AC::STATE_DMG_NONE, AC::STATE_LANDED_NO);
    VkHangarSceneController& c = openHangar();
    ASSERT_TRUE(dialogTitled(c, "Login Expired"));
    EXPECT_TRUE(c.loginExpired());
    tick(30);
    EXPECT_EQ(c.statusText->text(), "CON NOK LOGIN EXPIRED");
    // Nothing is reported on a refused log-in; the flight waits for the next one.
    EXPECT_FALSE(VkSessionState::vkMissionLogg->reported);
    tap("RightButton"); // LOG IN
    tick(2);
    EXPECT_EQ(sceneName(), "LoginScene");
}

/// A raw peer in the server's place: it answers the handshake, then refuses, garbles and drops.
TEST_F(HangarServerTest, AServerThatRefusesGarblesAndDropsPaysNothingAndLosesNoReportSilently) {
    nettest::TestPeer peer;
    useServer(peer.port());
    PS::PlayerName = "ace";
    PS::PlayerId = "7";
    PS::PlayerToken = "feedfeedfeedfeedfeedfeedfeedfeed";
    // No log-in happens here, so these figures are set by hand. They must survive the refused
    // answers below unchanged.
    PS::Funds = 100;
    PS::Fuel = 3;
    VkSessionState::vkMissionLogg =
        missionLog("Furball", 1, 0, AC::STATE_AIR_ONGROUND, AC::STATE_DMG_NONE, AC::STATE_LANDED_YES, 4);
    engine::LogCapture log;
    VkHangarSceneController& c = openHangar();
    auto expect = [&](const std::string& prefix) {
        std::optional<std::string> m;
        const bool got = runUntil([&] {
            // A message with another prefix is read and dropped, so expectations must follow the
            // order in which the hangar sends. The 1 ms wait keeps the polling from holding up the
            // game's frames.
            m = peer.readMessage(1ms);
            return m && m->rfind(prefix, 0) == 0;
        });
        EXPECT_TRUE(got) << prefix;
    };
    ASSERT_TRUE(runUntil([&] { return peer.accept(1ms); }));
    expect("PL_REQ::7;;");
    // This one frame is a proper answer and completes the handshake; the four after it are too
    // short, refused, without a separator, or an arena map that must leave onlineArenaMap empty.
    peer.sendFrame("PL_RES::OK;;7;;ace");
    peer.sendFrame("PLAYER_LOG_RES::OK;;short");
    peer.sendFrame("GAME_SETTINGS_RES::NOK");
    peer.sendFrame("no separator at all");
    peer.sendFrame("ONLINE_MAP_INFO::Furball");
    // The report is read but gets no answer, which leaves the payment open. The refused settings
    // that follow must still let the Mission Log dialog appear.
    expect("PLAYER_MISSIONLOG_ADD_REQ::7;;");
    expect("PLAYER_SETTINGS_REQ::7;;");
    peer.sendFrame("PLAYER_SETTINGS_UPDATE_RES::FAILED;;no operation explains the fuel change");
    peer.sendFrame("PLAYER_SETTINGS_RES::FAILED;;SERVER_ERROR");
    ASSERT_TRUE(dialogTitled(c, "Mission Log"));
    EXPECT_NE(text(c).find("(+0 fuel, +0 funds)"), std::string::npos) << text(c);
    EXPECT_NE(text(c).find("has not confirmed the payment"), std::string::npos) << text(c);
    // Empty, not zero: nothing was settled, so the dialog says the payment is unconfirmed.
    EXPECT_FALSE(c.lastPaid());
    tick();
    EXPECT_EQ(c.playerStats->text(), "Funds: 100 Gold: 0 Rank: 0");
    EXPECT_EQ(PS::Fuel, 3);
    EXPECT_TRUE(log.contains("is not confirmed; the server may not have it"));
    EXPECT_EQ(VkSessionState::playerFlightLog, "PLAYER_LOG_REQ");
    EXPECT_TRUE(VkSessionState::onlineArenaMap.empty());
    tap("CenterButton");
    // The server goes away: the connection comes back by itself and the figures are read again.
    peer.closeConnection();
    ASSERT_TRUE(runUntil([&] { return peer.accept(1ms); }));
    // The new connection starts again with the handshake, and the settings are asked for only
    // after it has been answered.
    expect("PL_REQ::7;;");
    peer.sendFrame("PL_RES::OK;;7;;ace");
    expect("PLAYER_SETTINGS_REQ::7;;");
    peer.sendFrame("PLAYER_SETTINGS_RES::OK;;Player;;Funds;;150\nPlayer;;Fuel;;4\n");
    ASSERT_TRUE(runUntil([&] { return PS::Funds == 150; }));
    EXPECT_EQ(PS::Fuel, 4);
    EXPECT_EQ(sceneName(), "HangarScene");
    // After all the bad frames and the reconnection the scene must still act on an ordinary
    // message.
    c.OnMessage("level_1");
    EXPECT_EQ(c.shownBar(), "level_1");
}

} // namespace
} // namespace hangartest
