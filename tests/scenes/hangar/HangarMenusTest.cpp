// The hangar without a server: the reward formula, the bars, the aircraft choice, the dialogs of the
// fuel and funds, maintenance, reminders, the advert panel, handed-over connections and scene loads.
#include "HangarTestSupport.hpp"

#include "flight/VkAircraft.hpp"
#include "net/TestPeer.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/hangar/VkHangarRewards.hpp"
#include "scenes/menu/VkDesktopAdvertPanel.hpp"
#include "session/VkLoginExchange.hpp"

namespace hangartest {
namespace {

using AC = VkAircraft;
using PS = VkPlayerSettings;
using namespace std::chrono_literals;

// Checks the hangar at two levels: rewards, report and status lines are computed by direct calls,
// while the scene tests open a real hangar and drive it by commands, button taps and counted
// frames. Player settings, session state and stored preferences are static, so a test sets them
// before openHangar and reads the outcome from them, from the dialog or from the controller. Where
// the network matters, a TestPeer on loopback plays the server and the test decides what it
// answers and when. Frame counts are exact in several places, so an extra tick can change a
// result.
TEST(HangarRewards, TheFormulaForEachWayAFlightEnds) {
    struct Case {
        const char* what;
        std::string scene;
        int air, ground, airState, dmg, landed;
        std::string level;
        VkFlightReward reward;
        std::string airLine;
    };
    // The reward holds fuel for the landing, fuel for air kills, funds for air kills and funds for
    // ground kills, in that order. Practice pays funds by level, 3 kills on normal giving 45 and 2
    // on easy giving 10, and no fuel. In the arenas the same 2 air and 1 ground kills pay 60 and
    // 15 when shot down, but 110 and 45 after an undamaged landing. The air state line follows the
    // landing and not the damage: an aircraft killed after it landed still reads LANDED.
    const std::vector<Case> cases{
        {"practice normal, 3 kills",
         "TARGET_DRONES",
         3,
         0,
         AC::STATE_AIR_AIRBORNE,
         AC::STATE_DMG_NONE,
         AC::STATE_LANDED_NO,
         "normal",
         {0, 0, 45, 0},
         "AIRBOURNE"},
        {"practice easy, 2 kills",
         "TARGET_DRONES",
         2,
         0,
         AC::STATE_AIR_ONGROUND,
         AC::STATE_DMG_NONE,
         AC::STATE_LANDED_YES,
         "easy",
         {0, 0, 10, 0},
         "LANDED"},
        {"practice without kills",
         "TARGET_DRONES",
         0,
         0,
         AC::STATE_AIR_ONGROUND,
         AC::STATE_DMG_NONE,
         AC::STATE_LANDED_YES,
         "hard",
         {0, 0, 0, 0},
         "LANDED"},
        {"arena landed undamaged",
         "Furball",
         2,
         1,
         AC::STATE_AIR_ONGROUND,
         AC::STATE_DMG_NONE,
         AC::STATE_LANDED_YES,
         "easy",
         {1, 1, 110, 45},
         "LANDED"},
        {"arena landed damaged, no kills",
         "Advanced",
         0,
         0,
         AC::STATE_AIR_ONGROUND,
         AC::STATE_DMG_DAMAGED,
         AC::STATE_LANDED_YES,
         "easy",
         {1, 0, 0, 0},
         "LANDED"},
        {"arena shot down on the ground",
         "Furball",
         2,
         1,
         AC::STATE_AIR_ONGROUND,
         AC::STATE_DMG_KILLED,
         AC::STATE_LANDED_NO,
         "easy",
         {0, 0, 60, 15},
         "DITCHED"},
        {"arena shot down after landing",
         "TeamFurball",
         2,
         1,
         AC::STATE_AIR_ONGROUND,
         AC::STATE_DMG_KILLED,
         AC::STATE_LANDED_YES,
         "easy",
         {0, 0, 60, 15},
         "LANDED"},
        {"arena ditched unkilled",
         "Furball",
         1,
         0,
         AC::STATE_AIR_ONGROUND,
         AC::STATE_DMG_DAMAGED,
         AC::STATE_LANDED_NO,
         "easy",
         {1, 1, 30, 0},
         "DITCHED"},
        {"arena left in the air",
         "Friendly",
         1,
         2,
         AC::STATE_AIR_AIRBORNE,
         AC::STATE_DMG_NONE,
         AC::STATE_LANDED_NO,
         "easy",
         {0, 0, 30, 30},
         "AIRBOURNE"},
    };
    for (const Case& c : cases) {
        auto log = missionLog(c.scene, c.air, c.ground, c.airState, c.dmg, c.landed);
        EXPECT_EQ(VkHangarRewards::compute(*log, c.level), c.reward) << c.what;
        EXPECT_EQ(VkHangarRewards::airStateLine(*log), c.airLine) << c.what;
    }
}

TEST(HangarRewards, TheReportNamesEveryLineWithWhatWasPaid) {
    auto log = missionLog("Furball", 2, 1, AC::STATE_AIR_ONGROUND, AC::STATE_DMG_NONE, AC::STATE_LANDED_YES,
                          25, "CAMEL");
    // The report prints the reward it is handed and does not compute it, so the two can be tested
    // apart. Ground kills have no fuel value in the reward, and their line shows +0 fuel.
    EXPECT_EQ(VkHangarRewards::reportText(*log, {1, 1, 110, 45}),
              "Scene: Furball\nAircraft: CAMEL\nDuration: 25\nAir state: LANDED (+1 fuel)\nDmg state: NONE\n"
              "Score: 20\nAir Kills: 2 (+1 fuel, +110 funds)\nGround Kills: 1 (+0 fuel, +45 funds)\n");
}

TEST(HangarStatus, StatusLineAndFlightLog) {
    using C = net::VkTcpClient;
    // The first part of the line comes from the connection and the second from the log-in, each on
    // its own. 9 stands for a connection value with no text of its own; its line begins with a
    // space.
    const std::vector<std::tuple<int, int, std::string>> table{
        {C::CONNECTING, C::AUT_STATE_NOT, "CONNECTING NOK"},
        {C::FAILED, C::AUT_STATE_NOT, "FAILED CONNECTION NOK"},
        {C::CONNECTED, C::AUT_STATE_SENT, "CON PEND"},
        {C::CONNECTED, C::AUT_STATE_OK, "CON OK"},
        {9, C::AUT_STATE_NOT, " UNKNOWN STATE NOK"}};
    for (const auto& [connection, auth, line] : table)
        EXPECT_EQ(VkHangarSceneController::statusFor(connection, auth), line);
    // The time arrives in minutes and is split into hours and minutes without padding: 125 becomes
    // 2:5, not 2:05.
    EXPECT_EQ(VkHangarSceneController::flightLogText({"2026-12-01", "14", "125", "230", "3", "9", "2"}),
              "Start time: 2026-12-01\nMissions:   14\nTime:       2:5\nScore:      230\nRank:       3\n"
              "AA Kills:   9\nAG Kills:   2\n");
}

TEST_F(HangarSceneTest, BarsFollowTheMenuAndAreRestoredFromMenuLevel) {
    VkHangarSceneController& c = openHangar();
    EXPECT_EQ(c.shownBar(), "level_main");
    EXPECT_TRUE(scene().find("ExitButton")->activeInHierarchy());
    // Each step starts from the bar the one before it left, so the order matters. The unknown
    // command at the end must leave both the bar and the stored level as they were.
    const std::vector<std::pair<std::string, std::string>> steps{
        {"level_1", "level_1"},         {"offline_play", "offline_play"},  {"back_offline_play", "level_1"},
        {"online_play", "online_play"}, {"back_online_play", "level_1"},   {"back_level_1", "level_main"},
        {"level_main", "level_main"},   {"no_such_command", "level_main"},
    };
    for (const auto& [command, bar] : steps) {
        c.OnMessage(command);
        EXPECT_EQ(c.shownBar(), bar) << command;
        EXPECT_EQ(engine::Prefs::getString("MenuLevel"), bar) << command;
        // shownBar names one bar but would not reveal a second one left visible, so the active
        // objects are counted as well.
        int shown = 0;
        for (auto* b : {c.bottomBarMain, c.bottomBarLevel1, c.bottomBarOffline, c.bottomBarOnline})
            shown += b->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1) << command;
    }
    // The same path by the real buttons: the steps ended on the main bar, where FlyButton leads to
    // level_1 and its OfflineButton on to offline_play.
    tap("FlyButton");
    tap("OfflineButton");
    EXPECT_EQ(c.shownBar(), "offline_play");
    for (const std::string level : {"offline_play", "online_play", "level_1", "level_main", "", "odd"}) {
        engine::Prefs::setString("MenuLevel", level);
        VkHangarSceneController& again = openHangar();
        // Only the three lower levels are restored as stored; an empty or unknown value falls back
        // to the main bar.
        const std::string expected =
            level == "offline_play" || level == "online_play" || level == "level_1" ? level : "level_main";
        EXPECT_EQ(again.shownBar(), expected) << level;
    }
}

TEST_F(HangarSceneTest, AircraftChoiceWrapsRoundTheListAndShowsTheType) {
    PS::AircraftList = {"PUP_TRN", "PUP", "CAMEL"};
    PS::CurrentAircraft = "CAMEL";
    VkHangarSceneController& c = openHangar();
    auto shownType = [&] { return c.currentAircraft->getComponent<VkAircraft>()->aircraftName; };
    EXPECT_EQ(shownType(), "CAMEL");
    // From CAMEL, the last of three, the second sel_next_ac wraps to PUP_TRN at the front, and
    // sel_prev_ac from there wraps back to CAMEL.
    const std::vector<std::pair<std::string, std::string>> steps{{"sel_prev_ac", "PUP"},
                                                                 {"sel_next_ac", "CAMEL"},
                                                                 {"sel_next_ac", "PUP_TRN"},
                                                                 {"sel_prev_ac", "CAMEL"}};
    for (const auto& [command, type] : steps) {
        c.OnMessage(command);
        tick();
        EXPECT_EQ(PS::CurrentAircraft, type) << command;
        EXPECT_EQ(shownType(), type) << command;
    }
    // The practice aircraft circling the hangar are VkAircraft too, so they are subtracted. One
    // must remain: the shown aircraft replaces the one before it and does not pile up on it.
    EXPECT_EQ(scene().findObjectsOfType<VkAircraft>().size() - c.targetDrones.size(), 1u);
    // Not in the list: the first; an empty list: nothing changes.
    PS::CurrentAircraft = "SE5A";
    c.OnMessage("sel_next_ac");
    EXPECT_EQ(PS::CurrentAircraft, "PUP_TRN");
    PS::AircraftList.clear();
    c.OnMessage("sel_prev_ac");
    EXPECT_EQ(PS::CurrentAircraft, "PUP_TRN");
    // An aircraft the player does not own is not shown at the start.
    PS::AircraftList = {"PUP"};
    PS::CurrentAircraft = "FOKDR1";
    VkHangarSceneController& again = openHangar();
    // The fallback is PUP_TRN itself, not the first entry of the list, which here holds only PUP.
    // The player's setting is changed along with the model on show.
    EXPECT_EQ(PS::CurrentAircraft, "PUP_TRN");
    EXPECT_EQ(again.currentAircraft->getComponent<VkAircraft>()->aircraftName, "PUP_TRN");
    EXPECT_NE(again.currentAircraftInfo->text(), "");
}

TEST_F(HangarSceneTest, FundsAndGoldDialogsAtTheirLimits) {
    VkHangarSceneController& c = openHangar();
    struct Case {
        std::string command;
        int funds, gold;
        std::string textPart;
        bool question;
    };
    // Each offer is tried one below its price and exactly at it: 199 and 200 funds, 1 and 2 gold.
    // Below the price the dialog is a plain message, at the price a question.
    const std::vector<Case> cases{
        {"convert", 199, 0, "You may convert 200 funds to 1 gold, but you only have 199.", false},
        {"convert", 200, 0, "Convert 200 funds to 1 gold?", true},
        {"get_fuel", 0, 1, "You need 2 Gold to obtain 5 more fuel!", false},
        {"get_fuel", 0, 2, "Your current fuel status is: 4", true},
    };
    // The last case expects this 4 in its text, and the purchase further down starts from it.
    PS::Fuel = 4;
    for (const Case& k : cases) {
        PS::Funds = k.funds;
        PS::Gold = k.gold;
        c.OnMessage(k.command);
        ASSERT_TRUE(open(c)) << k.command;
        EXPECT_NE(text(c).find(k.textPart), std::string::npos) << text(c);
        EXPECT_EQ(scene().find("RightButton")->activeSelf(), k.question) << k.command;
        EXPECT_TRUE(c.dialogBack->activeSelf());
        // A question is declined with the left button and a message closed with the centre one;
        // neither may touch funds or gold.
        tap(k.question ? "LeftButton" : "CenterButton");
        EXPECT_FALSE(open(c));
        EXPECT_FALSE(c.dialogBack->activeSelf());
        EXPECT_EQ(PS::Funds, k.funds);
        EXPECT_EQ(PS::Gold, k.gold);
    }
    // Now the offers are accepted with the right button: 200 funds become 1 gold, then 2 gold buy
    // 5 fuel on top of the 4, which makes 9.
    PS::Funds = 200;
    PS::Gold = 0;
    tap("ConvertButton");
    tap("RightButton");
    EXPECT_EQ(PS::Funds, 0);
    EXPECT_EQ(PS::Gold, 1);
    PS::Gold = 2;
    tap("FuelButton");
    tap("RightButton");
    EXPECT_EQ(PS::Gold, 0);
    EXPECT_EQ(PS::Fuel, 9);
    // The fuel button and the player line are checked after a frame has passed, since the purchase
    // changes the settings and the texts follow them.
    tick();
    EXPECT_EQ(scene().find("FuelButton")->findChild("Text")->getComponent<engine::UiText>()->text(),
              "Fuel: 9");
    EXPECT_EQ(c.playerStats->text(), "Funds: 0 Gold: 0 Rank: 0");
}

/// Light stand-ins for the scenes the hangar starts, so a test sees which one a command loads.
struct StandInScenes {
    // Must be built before the command that loads a scene, because the loader looks the name up in
    // the registry at that point.
    explicit StandInScenes(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& n : names_)
            engine::SceneManager::registerScene(n, [](engine::Scene& s) { s.createObject("StandIn"); });
    }
    ~StandInScenes() {
        for (const std::string& n : names_) engine::SceneRegistry::remove(n);
        registerAuthoringScenes();
    }
    std::vector<std::string> names_;
};

TEST_F(HangarSceneTest, MaintenanceIsDueAbove600MinutesAndTheWarningStillLoads) {
    StandInScenes standIns(
        {"TargetDronesScene", "ExScene", "FurballBriefingScene", "TeamFurballBriefingScene"});
    struct Case {
        const char* what;
        std::string name;
        int minutes;
        std::string command;
        bool warning;
        std::string loads; ///< after the warning's OK when there is one; "" when nothing loads
        int minutesAfter;
    };
    // The limit is strict: 600 minutes pass and 601 warn. A due aircraft sends the experimental
    // command to TargetDronesScene after the OK, while with 10 minutes it loads ExScene. The last
    // three cases depend on the player name: their 700 minutes drop to 1, so no warning comes, and
    // for the first two of them nothing is loaded.
    const std::vector<Case> cases{
        {"600 minutes", "ace", 600, "practise_easy", false, "TargetDronesScene", 600},
        {"601 minutes", "ace", 601, "practise_hard", true, "TargetDronesScene", 601},
        {"experimental, due", "ace", 601, "experimental", true, "TargetDronesScene", 601},
        {"experimental", "ace", 10, "experimental", false, "ExScene", 10},
        {"furball, due", "ace", 700, "online_furball", true, "FurballBriefingScene", 700},
        {"team furball", "ace", 5, "online_team_furball", false, "TeamFurballBriefingScene", 5},
        {"a furball pilot of the game's own", "Kestrand", 700, "online_furball", false, "", 1},
        {"a team furball pilot of the game's own", "Ridgeback", 700, "online_team_furball", false, "", 1},
        {"a regular of the furball", "Corvane", 700, "online_furball", false, "FurballBriefingScene", 1},
    };
    for (const Case& k : cases) {
        PS::PlayerName = k.name;
        PS::CurrentAircraft = "PUP_TRN";
        PS::AircraftList = {"PUP_TRN"};
        PS::engineMinutes = {{"PUP_TRN", k.minutes}};
        // Opened anew for each case, after the settings are in place and because the case before
        // may have left the hangar for another scene.
        VkHangarSceneController& c = openHangar();
        c.OnMessage(k.command);
        EXPECT_EQ(title(c) == "Warning", k.warning) << k.what;
        if (k.warning) {
            EXPECT_EQ(text(c), "Your aircraft needs maintenance.");
            // A frame passes with the warning open to show that the load waits for the OK and does
            // not run behind the dialog.
            tick();
            EXPECT_EQ(sceneName(), "HangarScene") << k.what;
            tap("CenterButton");
        }
        tick(2);
        EXPECT_EQ(sceneName(), k.loads.empty() ? "HangarScene" : k.loads) << k.what;
        EXPECT_EQ(PS::engineMinutes["PUP_TRN"], k.minutesAfter) << k.what;
    }
    // Read once after all the cases, so it shows what was written last: practise_hard ran second,
    // yet the level ends as easy.
    EXPECT_EQ(engine::Prefs::getString("PractiseLevel"), "easy");
}

TEST_F(HangarSceneTest, AFailedLoadIsLoggedAndTheHangarStaysUsable) {
    engine::SceneRegistry::remove("BaseScene");
    StandInScenes standIns({"SettingsScene"});
    engine::SceneRegistry::remove("SelectAircraftScene");
    VkHangarSceneController& c = openHangar();
    // Captures from here on, so it has to exist before the first command that fails.
    engine::LogCapture log;
    c.OnMessage("base");
    tick(2);
    EXPECT_TRUE(log.contains("BaseScene could not be loaded; the hangar stays"));
    EXPECT_EQ(sceneName(), "HangarScene");
    // The loading state must be given up after a failure; the two loads that follow are started
    // from this same hangar.
    EXPECT_FALSE(c.loading());
    c.OnMessage("change");
    tick(2);
    EXPECT_TRUE(log.contains("SelectAircraftScene could not be loaded"));
    tap("SettingsButton");
    tick(2);
    EXPECT_EQ(sceneName(), "SettingsScene");
}

TEST_F(HangarSceneTest, FlightSchoolReminderOncePerProcessNeverOverADialog) {
    // Lesson 2 alone does not count as a visit: the reminder looks for lesson 1.
    PS::flightSchool = "2|";
    VkHangarSceneController& c = openHangar();
    // The dialog opens before the flag is raised and before any further frame, so the reminder
    // finds the screen already taken.
    c.OnMessage("convert");
    VkHangarSceneController::showFlightSchoolNag = true;
    tick(3);
    // The reminder waits for the open dialog.
    EXPECT_EQ(title(c), "Convert Funds");
    tap("CenterButton");
    tick();
    EXPECT_EQ(title(c), "Flight School");
    EXPECT_EQ(text(c), "You have yet to visit the flight school in Online Friendly Arena!");
    tap("CenterButton");
    // Showing the reminder clears the flag. It is static, so the next hangar in the same process
    // stays quiet as well.
    EXPECT_FALSE(VkHangarSceneController::showFlightSchoolNag);
    VkHangarSceneController& again = openHangar();
    tick(5);
    EXPECT_FALSE(open(again));
    // A player who has been to lesson 1 is never reminded.
    VkHangarSceneController::showFlightSchoolNag = true;
    PS::flightSchool = "1|3|";
    VkHangarSceneController& third = openHangar();
    tick(5);
    EXPECT_FALSE(open(third));
    // The flag is used up only by a reminder that was shown; for this player it stays set.
    EXPECT_TRUE(VkHangarSceneController::showFlightSchoolNag);
}

TEST_F(HangarSceneTest, ReleaseNotesOnlyForATextTheServerSentAndOncePerVersion) {
    // Lesson 1 is marked as visited so that the flight school reminder cannot take the dialog
    // these cases look at.
    PS::flightSchool = "1|";
    VkSessionState::version = "3.1.7";
    struct Case {
        std::string notes;
        bool shown;
        std::string stored;
    };
    // The cases build on each other through LastVersionInfo. Empty notes and the built-in text of
    // VkAccountRequests show nothing and store nothing; the third case stores 3.1.7, and that
    // stored version keeps the same notes from opening again in the fourth.
    const std::vector<Case> cases{{"", false, ""},
                                  {VkAccountRequests::versionInfo(), false, ""},
                                  {"New: the hangar.", true, "3.1.7"},
                                  {"New: the hangar.", false, "3.1.7"}};
    for (const Case& k : cases) {
        VkSessionState::versionInfo = k.notes;
        VkHangarSceneController& c = openHangar();
        tick(3);
        EXPECT_EQ(title(c) == "Version Info", k.shown) << k.notes;
        if (k.shown) {
            EXPECT_EQ(text(c), k.notes);
            tap("CenterButton");
        }
        EXPECT_EQ(engine::Prefs::getString("LastVersionInfo"), k.stored) << k.notes;
    }
    // A new version's notes wait for an open dialog to close.
    VkSessionState::version = "3.2";
    // Empty notes let the hangar open without a dialog. The fuel dialog then takes the screen
    // first, and the real notes are set only behind it.
    VkSessionState::versionInfo = "";
    VkHangarSceneController& c = openHangar();
    c.OnMessage("get_fuel");
    VkSessionState::versionInfo = "New in 3.2";
    tick(3);
    EXPECT_EQ(title(c), "Get Fuel");
    tap("CenterButton");
    tick();
    EXPECT_EQ(title(c), "Version Info");
    EXPECT_EQ(engine::Prefs::getString("LastVersionInfo"), "3.2");
}

TEST_F(HangarSceneTest, NoFuelOfferOpensOnlyOverNothingAndTheAdvertPanelCountsDown) {
    // No fuel is what brings the offer up. With 150 funds, below the 200 needed, convert opens a
    // plain message that the centre button closes.
    PS::Fuel = 0;
    PS::Funds = 150;
    // The advert panel starts up once per process; clearing the flag makes it do so for this test,
    // whatever ran before.
    VkDesktopAdvertPanel::initializedInProcess = false;
    VkHangarSceneController& c = openHangar();
    c.OnMessage("convert");
    // The offer depends on a loaded advert, so without this wait its absence below could simply
    // mean that the advert was not there yet.
    ASSERT_TRUE(runUntil([&] { return c.ad_loaded; }, 5));
    tick(3);
    // The convert message covers the screen: the offer is neither shown nor marked as shown.
    EXPECT_EQ(title(c), "Convert Funds");
    EXPECT_FALSE(c.ad_showing);
    tap("CenterButton");
    tick();
    EXPECT_EQ(title(c), "WARNING! No Fuel");
    EXPECT_TRUE(c.ad_showing);
    EXPECT_NE(text(c).find("Obtain more fuel by watching an ad!"), std::string::npos);
    engine::LogCapture log;
    VkHangarSceneController::showFlightSchoolNag = true; // a reminder never covers the advert
    tap("RightButton");                                  // Show Ad
    auto* panel = scene().find("AdvertPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeSelf());
    tick(2);
    EXPECT_TRUE(log.contains("adverts: showing Interstitial_Android"));
    auto* countdown = scene().find("AdvertCountdown")->getComponent<engine::UiText>();
    EXPECT_EQ(countdown->text(), "Back to the hangar in 5 seconds");
    // The countdown loses 3 seconds in 150 frames, about 50 frames to a second. The 110 frames
    // further down carry it past the remaining 2 seconds.
    tick(150);
    EXPECT_EQ(countdown->text(), "Back to the hangar in 2 seconds");
    // Fuel is paid when the advert completes, not when it starts: it is still 0 here and becomes 1
    // once the panel has closed.
    EXPECT_EQ(PS::Fuel, 0);
    EXPECT_FALSE(open(c));
    tick(110);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(log.contains("adverts: completed Interstitial_Android"));
    EXPECT_EQ(PS::Fuel, 1);
    EXPECT_FALSE(c.ad_showing);
    // A new advert is loaded for the next time; with fuel there is no offer, and the reminder's turn has
    // come.
    tick(3);
    EXPECT_TRUE(c.ad_loaded);
    EXPECT_EQ(title(c), "Flight School");
}

TEST_F(HangarSceneTest, HandedOverConnectionsCloseOnePerFrame) {
    nettest::TestPeer peer;
    std::vector<std::shared_ptr<net::VkTcpClient>> clients;
    // The test keeps its own shared pointers, so the clients can still be asked for their state
    // after the session's list has let them go.
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_shared<net::VkTcpClient>("127.0.0.1", peer.port()));
        clients.back()->Start();
        VkSessionState::vkTcpClientsToClose.push_back(clients.back());
    }
    // All three must be connected before the hangar opens; otherwise the peer could not see each
    // connection end.
    ASSERT_TRUE(nettest::waitFor([&] {
        return std::all_of(clients.begin(), clients.end(),
                           [](auto& c) { return c->GetStatus() == net::VkTcpClient::CONNECTED; });
    }));
    openHangar();
    // Opening the hangar already closes one of the three, and each further frame takes one more.
    EXPECT_EQ(VkSessionState::vkTcpClientsToClose.size(), 2u);
    tick();
    EXPECT_EQ(VkSessionState::vkTcpClientsToClose.size(), 1u);
    tick();
    EXPECT_TRUE(VkSessionState::vkTcpClientsToClose.empty());
    // Each was closed for good: the server side of every one of them sees the end.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(peer.accept(2s));
        EXPECT_TRUE(peer.waitPeerClosed(2s)) << i;
    }
    // A client that was merely disconnected might try again. The count of attempts has to stand
    // still over 20 frames and 300 ms of real time, which gives a background retry the chance to
    // show.
    const std::int64_t attempts = clients[0]->connectAttempts();
    tick(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(clients[0]->connectAttempts(), attempts);
}

TEST_F(HangarSceneTest, CirclingPracticeAircraftComeOneByOneAndGoWhenSpent) {
    VkHangarSceneController& c = openHangar();
    // The number varies from one hangar to the next, so only its range of 4 to 7 can be checked
    // here.
    EXPECT_GE(c.numberOfDrones, 4);
    EXPECT_LE(c.numberOfDrones, 7);
    ASSERT_EQ(c.targetDrones.size(), 1u); // the first at once
    VkAircraft* first = c.targetDrones[0].vkAircraft.get();
    EXPECT_EQ(first->vkName, "SYSTEM.DRONE");
    EXPECT_EQ(first->vkTeam, "BETA");
    EXPECT_EQ(first->aircraftName, "PUP_TRN");
    EXPECT_FALSE(first->staticDisplay);
    // The second aircraft comes on the 102nd frame: 101 frames leave the count at 1 and one more
    // makes it 2.
    tick(101);
    EXPECT_EQ(c.targetDrones.size(), 1u);
    tick(1);
    EXPECT_EQ(c.targetDrones.size(), 2u);
    // A damage of 25 is enough to count as spent, and the next frame takes the aircraft off the
    // list. The pointer is not used after that.
    first->totalDamage = 25;
    tick();
    EXPECT_EQ(c.targetDrones.size(), 1u);
    // At most 6 aircraft are still to come at 102 frames each, so 8 intervals are more than enough
    // and also show that the count stops at numberOfDrones.
    tick(102 * 8);
    EXPECT_EQ(static_cast<int>(c.targetDrones.size()), c.numberOfDrones);
    // The shown aircraft is never hurt and runs its engine quietly.
    VkAircraft* shown = c.currentAircraft->getComponent<VkAircraft>();
    // More damage than removed the practice aircraft above, yet one frame sets it back to 0.
    shown->totalDamage = 30;
    tick();
    EXPECT_EQ(shown->getDamage(), 0);
    EXPECT_TRUE(shown->hangarSoundMode);
}

} // namespace
} // namespace hangartest

namespace hangartest {
namespace {

TEST_F(HangarSceneTest, KeepAliveEvery502FramesAndTheHandshakeOnEveryConnection) {
    nettest::TestPeer peer;
    useServer(peer.port());
    PS::PlayerId = "12";
    PS::PlayerToken = "abcdabcdabcdabcdabcdabcdabcdabcd";
    VkHangarSceneController& c = openHangar();
    // The hangar connects while its frames run, so the peer is polled with a short wait between
    // them; one long blocking accept would stop the frames.
    ASSERT_TRUE(runUntil([&] { return peer.accept(1ms); }));
    ASSERT_TRUE(runUntil([&] { return c.statusText->text() == "CON PEND"; }));
    auto first = peer.readMessage(2s);
    ASSERT_TRUE(first);
    // The handshake carries the player's id and token from the settings, and it comes before
    // anything else on the connection.
    EXPECT_EQ(*first, "PL_REQ::12;;abcdabcdabcdabcdabcdabcdabcdabcd");
    // No answer: the handshake waits, and the keep-alive comes on every 502nd frame.
    c.pingCounterAccountServer = 0;
    // The counter was set back to 0 because the frames spent on connecting had already moved it.
    // After that 501 frames send nothing, not even a repeated handshake, and the next one sends
    // the keep-alive.
    tick(501);
    EXPECT_FALSE(peer.readMessage(50ms));
    tick(1);
    auto ping = peer.readMessage(2s);
    ASSERT_TRUE(ping);
    EXPECT_EQ(*ping, "PING_REQ::KEEP_ALIVE");
    EXPECT_EQ(c.statusText->text(), "CON PEND");
}

TEST_F(HangarSceneTest, TheAutomaticFurballEntryNamesAreSettings) {
    StandInScenes standIns({"FurballBriefingScene", "TeamFurballBriefingScene"});
    // The names are split at the comma and the space after it is dropped. An empty setting means
    // nobody, not a return to the default names.
    engine::Prefs::setString("AutoStartFurballNames", "Alpha_bot, Beta_bot");
    engine::Prefs::setString("AutoStartTeamFurballNames", "");
    PS::PlayerName = "Stralheim"; // a default name, no longer in the list
    // Both arenas are reported as empty, the state in which a listed name is most likely to be
    // drawn.
    VkSessionState::onlineArenaMap = {{"Furball", "0"}, {"TeamFurball", "0"}};
    VkHangarSceneController& c = openHangar();
    EXPECT_EQ(VkSessionState::autoStartFurballNames, (std::vector<std::string>{"Alpha_bot", "Beta_bot"}));
    EXPECT_TRUE(VkSessionState::autoStartTeamFurballNames.empty());
    // The automatic start is switched on here, so it is the missing name alone that keeps this
    // player in the hangar for 3000 frames.
    tick(3000);
    EXPECT_EQ(sceneName(), "HangarScene");
    EXPECT_TRUE(c.autoStartFurball);
    // A listed name goes to the furball by itself, sooner or later (almost always within 3000 draws
    // while the arena is nearly empty).
    PS::PlayerName = "Beta_bot";
    VkHangarSceneController& bot = openHangar();
    (void)bot;
    // Entry is a matter of chance on each frame, so the limit is generous and the wait ends as
    // soon as the scene changes.
    ASSERT_TRUE(runUntil([&] { return sceneName() == "FurballBriefingScene"; }, 120));
}

} // namespace
} // namespace hangartest

namespace hangartest {
namespace {

TEST_F(HangarSceneTest, AnAuthRefusalBeforeTheHandshakeIsNoExpiryButOneAfterItIs) {
    nettest::TestPeer peer;
    useServer(peer.port());
    PS::PlayerName = "ace";
    PS::PlayerId = "12";
    PS::PlayerToken = "abcdabcdabcdabcdabcdabcdabcdabcd";
    VkHangarSceneController& c = openHangar();
    ASSERT_TRUE(runUntil([&] { return peer.accept(1ms); }));
    auto first = peer.readMessage(2s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rfind("PL_REQ::12;;", 0), 0u);
    // Sent while the handshake is still unanswered. The 20 frames give it time to arrive, so that
    // finding no expiry means it was ignored and not merely late.
    peer.sendFrame("AUT_RES::NOK");
    tick(20);
    EXPECT_FALSE(c.loginExpired());
    EXPECT_FALSE(open(c));
    // The answer names the same id and player as the settings. Only now is the log-in accepted,
    // and from here a refusal has something to expire.
    peer.sendFrame("PL_RES::OK;;12;;ace");
    ASSERT_TRUE(authenticated(c));
    // The very same message as before the handshake; only the state of the log-in makes it an
    // expiry this time.
    peer.sendFrame("AUT_RES::NOK");
    ASSERT_TRUE(dialogTitled(c, "Login Expired"));
    // A few more frames show that the expired state stays in the status line and is not
    // overwritten by the plain connection text.
    tick(5);
    EXPECT_EQ(c.statusText->text(), "CON NOK LOGIN EXPIRED");
    // The refused log-in is not tried again on this connection.
    tick(50);
    while (auto m = peer.readMessage(100ms)) EXPECT_NE(m->rfind("PL_REQ", 0), 0u) << *m;
    tap("LeftButton"); // STAY: the hangar stays usable
    c.OnMessage("level_1");
    EXPECT_EQ(c.shownBar(), "level_1");
}

} // namespace
} // namespace hangartest
