// The four briefings against the real server on loopback (in process, a free run of ports, the test
// config): log-in, scores, team sizes, the live map, the choices, the fuel charge and its refusals.
#include "engine/ui/UiLine.hpp"
#include "flight/VkAircraft.hpp"
#include "maps/VkAdvancedMapController.hpp"
#include "net/Grammar.hpp"
#include "scenes/briefing/VkAdvancedBriefingSceneController.hpp"
#include "scenes/briefing/VkFriendlyBriefingSceneController.hpp"
#include "scenes/briefing/VkFurballBriefingSceneController.hpp"
#include "scenes/briefing/VkTeamFurballBriefingSceneController.hpp"
#include "scenes/menu/VkReactiveButton.hpp"
#include "scenes/online/VkAdvancedGamePlayController.hpp"
#include "scenes/online/VkOnlineFlightSceneController.hpp"
#include "scenes/support/GameProcesses.hpp"
#include "scenes/support/HeadlessSceneTest.hpp"
#include "world/VkAAAGunController.hpp"
#include "world/VkMissionArea.hpp"
#include "world/VkTowerControllerBase.hpp"
#include "world/VkWorldScene.hpp"

#include <deque>

namespace {

namespace fs = std::filesystem;
using servertest::TestClient;
using servertest::TestServer;

/// The flights the briefings load; a stand-in only where no real one is registered.
const char* const kFlights[] = {"FurballScene", "TeamFurballScene", "FriendlyArenaScene", "AdvancedScene"};

/// An advertising service that plays its advert at once, for the advert path.
class InstantAdvert : public VkAdvertService {
public:
    // When false, Show reports a failure to the listener and the advert never starts.
    bool complete = true;
    int shown = 0;
    bool isSupported() const override { return true; }
    bool isInitialized() const override { return true; }
    // Nothing to do, since the service reports itself as initialized from the start.
    void Initialize(const std::string&, bool, VkAdvertListener*) override {}
    void Load(const std::string&, VkAdvertListener*) override {}
    // The listener is called before Show returns, so the result is there without waiting for a
    // real advert. The call is counted first, which is why a failed advert also leaves shown at 1.
    void Show(const std::string& placement, VkAdvertListener* l) override {
        ++shown;
        if (!complete) return l->OnShowFailure(placement, "NOT_READY", "no advert");
        l->OnShowStart(placement);
        l->OnShowComplete(placement, VkAdvertListener::ShowCompletion::COMPLETED);
    }
    // No listener is stored by this class, so there is none to drop.
    void forget(VkAdvertListener*) override {}
};

class BriefingSceneTest : public scenetest::HeadlessSceneTest {
protected:
    void SetUp() override {
        HeadlessSceneTest::SetUp();
        // The flag is static because the scenes need registering once per process, not once per
        // test. The has() checks leave a real scene in place where the test program contains one.
        static bool registered = false;
        if (!registered) {
            for (const char* f : kFlights)
                if (!engine::SceneRegistry::has(f))
                    engine::SceneManager::registerScene(f, [](engine::Scene&) {});
            if (!engine::SceneRegistry::has("HangarScene"))
                engine::SceneManager::registerScene("HangarScene", [](engine::Scene&) {});
            registered = true;
        }
    }
    void TearDown() override {
        HeadlessSceneTest::TearDown();
        // Session state and the player's team are static and outlive the scene. Without this, an
        // airfield, a lesson or a side picked in one test would still be set in the next.
        VkSessionState::resetToStartValues();
        VkPlayerSettings::CurrentTeam = VkPlayerSettings::TEAM_ALPHA;
    }

    // This overload hides the base class's version that takes a port, so the call has to name the
    // base class.
    void useServer(const TestServer& s) { HeadlessSceneTest::useServer(s.port()); }
    /// A server whose new accounts start with `fuel` units.
    static server::AccountConfig startingFuel(int fuel) {
        auto c = servertest::testConfig();
        c.initialFuel = fuel;
        return c;
    }
    /// Registers `name` and makes it the game's player in a CAMEL, with the fuel the server gave it.
    servertest::Login player(TestServer& s, const std::string& name) {
        TestClient c(s.port());
        const servertest::Login login = signIn(s, c, name);
        VkPlayerSettings::CurrentAircraft = "CAMEL";
        // The local fuel count is copied from the server, so both sides start from the same number
        // and a later difference comes from the briefing.
        VkPlayerSettings::Fuel = serverFuel(s, login);
        return login;
    }
    /// The fuel the server holds for the account.
    static int serverFuel(TestServer& s, const servertest::Login& login) {
        // Opens its own connection on each call, so it sees the server's figure and not the game's
        // local copy. No reply gives -1, which matches no expected fuel and lets runUntil go on
        // polling.
        TestClient c(s.port());
        auto res = c.request("PLAYER_SETTINGS_REQ::" + login.auth(), "PLAYER_SETTINGS_RES");
        return res ? scenetest::fuelIn(*res) : -1;
    }

    bool ready(VkBriefingSceneControllerBase& c) {
        return runUntil([&] { return c.arenaReady(); });
    }
    /// The open dialog's text and title; empty while it is closed.
    static std::string dialogText(VkBriefingSceneControllerBase& c) {
        // The closed case is checked here because the text of an earlier dialog could otherwise be
        // taken for a new one. dialogTitle has no such check, so call it where a dialog is
        // expected to be open.
        return c.vkDialogController->isOpen() ? HeadlessSceneTest::dialogText(c.vkDialogController) : "";
    }
    static std::string dialogTitle(VkBriefingSceneControllerBase& c) {
        return HeadlessSceneTest::dialogTitle(c.vkDialogController);
    }
    /// A pilot flying in an arena (its first AC_UPD sent).
    struct Flyer {
        // Holds the arena connection open for as long as the pilot has to stay in the arena;
        // dropping a Flyer closes it. The pointer lets a Flyer be moved into a vector without
        // disturbing the connection.
        servertest::Login login;
        std::unique_ptr<TestClient> arena;
    };
    Flyer flyer(TestServer& s, const std::string& name, server::ArenaKind kind, const std::string& team,
                float x, float z) {
        // The account connection ends with this function. Its log-in remains in the Flyer and is
        // what the arena log-in below is made with.
        TestClient account(s.port());
        Flyer f;
        f.login = *s.registerAndLogin(account, name, name + "@example.org");
        f.arena = std::make_unique<TestClient>(s.app().arenaPort(kind));
        // The arena log-in is answered before the first position is sent, so the update comes from
        // a pilot the server has already handled.
        f.arena->request("PL_REQ::" + f.login.auth(), "PL_RES");
        fly(f, name, team, x, z);
        return f;
    }
    // Just the id, name, team, x and z vary; the rest of the message is fixed. Calling it again
    // with the same arguments reports the same pilot at the same place.
    static void fly(Flyer& f, const std::string& name, const std::string& team, float x, float z) {
        f.arena->send("AC_UPD::" + f.login.id + ";;" + name + "|PUP|" + team + "||;;" + std::to_string(x) +
                      "|150.0000|" + std::to_string(z) +
                      ";;1.0000|0.0000|0.0000|0.0000;;0.0000|0.0000|40.0000;;0.0000|0.0000|0.0000;;0.0|0.0|0."
                      "0|1.0;;1;;0;;");
    }

    /// Outlive the scenes that use them.
    std::deque<InstantAdvert> adverts;
};

} // namespace

TEST_F(BriefingSceneTest, FurballNextChargesOneFuelOnTheServerAndFlies) {
    // The account starts with exactly one unit, so a single charge takes it to 0 and a second one
    // would have nothing to take.
    TestServer server(TestServer::ConsecutivePorts{}, startingFuel(1));
    ASSERT_TRUE(server.ok()) << server.error();
    useServer(server);
    const auto login = player(server, "anna_brief");
    ASSERT_EQ(VkPlayerSettings::Fuel, 1);
    auto& c = open<VkFurballBriefingSceneController>("FurballBriefingScene");
    ASSERT_TRUE(ready(c));
    // The score lists come in separate replies after the log-in, so each is waited for. Only the
    // heading is compared, in the spelling the scene shows, since the rows depend on the server's
    // data.
    EXPECT_TRUE(runUntil([&] { return c.scoresListText->text().rfind("Top 100 Montly:", 0) == 0; }));
    EXPECT_TRUE(runUntil([&] { return c.currentScoreText->text().rfind("Current Top Scores:", 0) == 0; }));
    EXPECT_EQ(c.statusText->text(), "CONNECTED");
    tap("NextButton");
    // The local count drops during the tap itself. The server's count follows over the network and
    // is polled for at the end of the test.
    EXPECT_EQ(VkPlayerSettings::Fuel, 0);
    EXPECT_TRUE(VkSessionState::fuelChargedForFlight);
    // The scene change is checked after two more frames. The controller c belongs to the briefing
    // and must not be used once that scene is gone.
    tick(2);
    EXPECT_EQ(sceneName(), "FurballScene");
    EXPECT_TRUE(runUntil([&] { return serverFuel(server, login) == 0; }, 5.0));
}

TEST_F(BriefingSceneTest, NoFuelOffersTheAdvertAndChargesNothing) {
    TestServer server(TestServer::ConsecutivePorts{}, startingFuel(0));
    ASSERT_TRUE(server.ok()) << server.error();
    useServer(server);
    struct Case {
        const char* scene;
        const char* button;
        bool advertCompletes;
        int fuelAfter;
        bool flies;
    };
    // fuelAfter is the balance once the advert is over: 1 unit from the furball briefing, 9 from
    // the team furball. An advert that fails leaves 0 and the player stays in the briefing.
    const Case cases[] = {
        {"FurballBriefingScene", "NextButton", true, 1, true},
        {"TeamFurballBriefingScene", "NextBravoButton", true, 9, true},
        {"FurballBriefingScene", "NextButton", false, 0, false},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.scene);
        // Each case gets an account of its own (nofuel1, nofuel2, nofuel3). With a shared one, the
        // fuel gained in the first case would keep the second from ever seeing the no-fuel dialog.
        const auto login = player(server, "nofuel" + std::to_string(++n));
        // Opened through the common base class, because the cases cover two different controllers.
        auto& c = open<VkBriefingSceneControllerBase>(k.scene);
        // The controller keeps a plain pointer to the advert. A deque does not move its elements
        // when it grows at the end, so adverts of earlier cases stay where they are.
        InstantAdvert& advert = adverts.emplace_back();
        advert.complete = k.advertCompletes;
        c.advertService = &advert;
        ASSERT_TRUE(ready(c));
        tap(k.button);
        EXPECT_EQ(dialogTitle(c), "WARNING! No Fuel");
        EXPECT_NE(dialogText(c).find("Obtain more fuel by watching an ad!"), std::string::npos);
        // Opening the dialog must not change the fuel; that happens after "YES".
        EXPECT_EQ(VkPlayerSettings::Fuel, 0);
        tap("RightButton"); // "YES"
        tick(2);
        EXPECT_EQ(advert.shown, 1);
        EXPECT_EQ(VkPlayerSettings::Fuel, k.fuelAfter);
        EXPECT_FALSE(VkSessionState::fuelChargedForFlight) << "an advert's flight is not charged";
        // Compares two truth values: the scene has to have changed exactly in the cases that are
        // meant to fly.
        EXPECT_EQ(sceneName() != k.scene, k.flies);
        if (k.flies) {
            // The game's own count is already right at this point, and the server gets up to five
            // seconds to reach the same number.
            EXPECT_TRUE(runUntil([&] { return serverFuel(server, login) == k.fuelAfter; }, 5.0));
        }
    }
}

TEST_F(BriefingSceneTest, NextWaitsForTheArenaLogIn) {
    // No server at all: the briefing shows the state and "next" neither charges nor flies.
    engine::Application::setOption("server", "127.0.0.1");
    // Points the game at ports where this test has started no server, so the arena log-in cannot
    // complete.
    engine::Application::setOption("base-port", "1");
    // With three units in hand, a refusal cannot be put down to missing fuel, and any charge would
    // show.
    VkPlayerSettings::Fuel = 3;
    auto& c = open<VkFurballBriefingSceneController>("FurballBriefingScene");
    tick(5);
    tap("NextButton");
    // The plain title tells this refusal from the "WARNING! No Fuel" dialog.
    EXPECT_EQ(dialogTitle(c), "WARNING!");
    EXPECT_NE(dialogText(c).find("The arena is not ready yet"), std::string::npos);
    EXPECT_EQ(VkPlayerSettings::Fuel, 3);
    tick(2);
    EXPECT_EQ(sceneName(), "FurballBriefingScene");
    // "back" still leads to the hangar.
    tap("CenterButton"); // "OK"
    // The dialog has to be closed before "back" is pressed, so that the tap is tested on the
    // briefing itself.
    EXPECT_FALSE(c.vkDialogController->isOpen());
    tap("BackButton");
    tick(2);
    EXPECT_EQ(sceneName(), "HangarScene");
}

TEST_F(BriefingSceneTest, BotsStartAtOnceWithoutACharge) {
    TestServer server(TestServer::ConsecutivePorts{});
    ASSERT_TRUE(server.ok()) << server.error();
    useServer(server);
    // Furball: the bot flies as soon as its log-in is accepted.
    player(server, "Stralheim");
    // Taken as the baseline for the whole test. Every bot account starts with the same fuel, so
    // the team furball rounds can be compared with it too.
    const int fuel = VkPlayerSettings::Fuel;
    open<VkFurballBriefingSceneController>("FurballBriefingScene");
    // No button is tapped: the briefing has to leave by itself. The controller returned by open is
    // not kept, as it goes away with the scene.
    EXPECT_TRUE(runUntil([&] { return sceneName() == "FurballScene"; }));
    EXPECT_EQ(VkPlayerSettings::Fuel, fuel);
    EXPECT_FALSE(VkSessionState::fuelChargedForFlight);

    // Team furball: the bot joins the smaller side, BRAVO on a tie.
    struct Case {
        int alpha, bravo;
        const char* team;
    };
    // The figures are totals, not additions. The first round brings in one ALPHA and two BRAVO
    // pilots, so ALPHA is smaller; the second adds one more ALPHA pilot for 2 against 2.
    const Case cases[] = {{1, 2, "ALPHA"}, {2, 2, "BRAVO"}};
    // Lives outside the loop so that the pilots of the first round are still connected in the
    // second.
    std::vector<Flyer> flyers;
    // made runs across both sides and rounds, so no name comes up twice: alpha1, bravo2, bravo3,
    // alpha4.
    int made = 0, botIndex = 0;
    int alpha = 0, bravo = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.team);
        for (; alpha < k.alpha; ++alpha)
            flyers.push_back(flyer(server, "alpha" + std::to_string(++made), server::ArenaKind::TeamFurball,
                                   "ALPHA", 0, 0));
        for (; bravo < k.bravo; ++bravo)
            flyers.push_back(flyer(server, "bravo" + std::to_string(++made), server::ArenaKind::TeamFurball,
                                   "BRAVO", 0, 0));
        // Each round takes the next name from the session's list of team furball bots, since the
        // automatic start depends on the player's name.
        player(server, VkSessionState::autoStartTeamFurballNames[static_cast<std::size_t>(botIndex++)]);
        // The bot leaves in the frame the team sizes arrive.
        open<VkTeamFurballBriefingSceneController>("TeamFurballBriefingScene");
        EXPECT_TRUE(runUntil([&] { return sceneName() == "TeamFurballScene"; }));
        EXPECT_EQ(VkPlayerSettings::CurrentTeam, k.team);
        EXPECT_EQ(VkPlayerSettings::Fuel, fuel);
    }
}

TEST_F(BriefingSceneTest, TeamFurballShowsTheTeamsAndFliesTheChosenSide) {
    TestServer server(TestServer::ConsecutivePorts{}, startingFuel(2));
    ASSERT_TRUE(server.ok()) << server.error();
    useServer(server);
    // The variable is not used again, but it keeps the ALPHA pilot connected while the briefing
    // counts the teams.
    auto a = flyer(server, "tf_alpha", server::ArenaKind::TeamFurball, "ALPHA", 0, 0);
    player(server, "tf_player");
    auto& c = open<VkTeamFurballBriefingSceneController>("TeamFurballBriefingScene");
    ASSERT_TRUE(ready(c));
    // The team sizes come in a message of their own, so a ready arena does not mean they are
    // known. The extra frame afterwards lets the status text take them up.
    EXPECT_TRUE(runUntil([&] { return c.recievedPlayerNumbers; }));
    tick();
    EXPECT_EQ(c.statusText->text(), "CONNECTED  Players ALPHA 1 BRAVO 0");
    tap("NextBravoButton");
    // The button itself picks the side; the test has not set a team before it.
    EXPECT_EQ(VkPlayerSettings::CurrentTeam, "BRAVO");
    EXPECT_EQ(VkPlayerSettings::Fuel, 1);
    tick(2);
    EXPECT_EQ(sceneName(), "TeamFurballScene");
}

TEST_F(BriefingSceneTest, AdvancedBriefingShowsTheWarAndRefusesWhatCannotFly) {
    TestServer server(TestServer::ConsecutivePorts{}, startingFuel(2));
    ASSERT_TRUE(server.ok()) << server.error();
    useServer(server);
    // A BRAVO pilot takes AF05 and damages AF03's balloon before the player comes in.
    auto bert = flyer(server, "adv_bert", server::ArenaKind::Advanced, "BRAVO", -1389.0f, -847.0f);
    // Sends a damage message and waits until the server reports it, so the next step starts from a
    // state the server has already taken in. The ASSERT leaves just this lambda; the test itself
    // goes on after a failure.
    auto hit = [&](const char* cmd, const std::string& object, int amount) {
        bert.arena->send(std::string(cmd) + "::" + bert.login.id + ";;-1;;" + object + ";;" + bert.login.id +
                         ";;adv_bert;;BRAVO;;;;0;;" + std::to_string(amount));
        ASSERT_TRUE(bert.arena->waitFor(std::string(cmd) + "_RPT::ALPHA;;" + object));
    };
    // All three guns of AF05 are reported hit before the landing request goes out. The "OK;;AF05"
    // reply then confirms the take-over, and the player's log-in comes after it.
    for (const char* gun : {"AF05.AAA01", "AF05.AAA02", "AF05.AAA03"}) hit("AAA_DMG", gun, 100);
    ASSERT_EQ(bert.arena->request("PL_LANDED_REQ::" + bert.login.id + ";;adv_bert;;BRAVO;;AF05;;ALPHA",
                                  "PL_LANDED_RES"),
              "OK;;AF05");
    hit("OBB_DMG", "AF03.OBB01", 40);

    const auto login = player(server, "adv_player");
    VkPlayerSettings::CurrentTeam = "ALPHA";
    auto& c = open<VkAdvancedBriefingSceneController>("AdvancedBriefingScene");
    ASSERT_TRUE(ready(c));
    auto& map = *c.mapController;
    // The state of the war arrives after the log-in, so each part is waited for: the new owner,
    // the balloon's damage and the other pilot.
    EXPECT_TRUE(runUntil([&] { return map.airfieldfDataMap.at("AF05").airfield.vkTeam == "BRAVO"; }));
    EXPECT_TRUE(runUntil([&] { return map.airfieldfDataMap.at("AF03").ballon.damage == 40; }));
    // The map keys pilots by number, while the log-in holds the id as text.
    EXPECT_TRUE(runUntil([&] { return map.playerDataMap.count(std::stoi(bert.login.id)) == 1; }, 6.0));
    // Reports the pilot once more just before the frame whose status text is read, so the count of
    // one player rests on a recent update.
    fly(bert, "adv_bert", "BRAVO", -1389.0f, -847.0f);
    tick();
    EXPECT_NE(c.statusText->text().find("CONNECTED AUTENTICATED 1 players"), std::string::npos)
        << c.statusText->text();
    EXPECT_EQ(c.briefingText->text(), VkAdvancedBriefingSceneController::MAP_BRIEFING_TEXT);

    // Nothing picked: in the map view and in the armory view alike, an airfield is asked for.
    for (const char* view : {"button_map", "button_armory"}) {
        c.OnMessage(view);
        tick(2);
        // The map's outline is drawn only with the map.
        EXPECT_EQ(map.missionArea->line->active, std::string(view) == "button_map") << view;
        tap("NextButton");
        EXPECT_EQ(dialogText(c), "You must select an airfield before flying.") << view;
        // Stands in for pressing the dialog's button, so the next round starts without the old
        // dialog.
        c.OnModalClosed();
    }
    c.OnMessage("button_map");
    tick();
    EXPECT_TRUE(scene().find("MapPanel")->activeSelf());
    EXPECT_FALSE(scene().find("ArmoryPanel")->activeSelf());
    // Two changes of side, then the limit dialog.
    map.OnMessage("AF01"); // BRAVO's
    // The player starts on ALPHA, so AF01 moves them to BRAVO and AF04 moves them back. AF02 would
    // be a third change: it is refused, and AF04 stays selected.
    map.OnMessage("AF04"); // ALPHA's
    map.OnMessage("AF02");
    tick();
    EXPECT_EQ(dialogText(c), "You have reached the team change limit.");
    c.OnModalClosed();
    EXPECT_EQ(VkSessionState::selected_friendly_af, "AF04");
    // AF04 is lost while the player waits: the flight is refused and nothing charged.
    map.setAirfieldTeam("AF04", "BRAVO");
    // Ownership is checked when "next" is pressed, not only when the airfield is picked. AF04 was
    // valid when chosen and is refused now.
    tap("NextButton");
    EXPECT_EQ(dialogText(c), "Your team do no longer own the airfield AF04");
    c.OnModalClosed();
    EXPECT_EQ(VkPlayerSettings::Fuel, 2);
    // AF06 belongs to the side the player is already on, so it can still be picked after the limit
    // on changes has been reached.
    map.OnMessage("AF06");
    tap("NextButton");
    tick(2);
    EXPECT_EQ(sceneName(), "AdvancedScene");
    // From 2 to 1: of the presses of "next" in this test, just the one that led to a flight was
    // charged.
    EXPECT_EQ(VkPlayerSettings::Fuel, 1);
    EXPECT_EQ(VkSessionState::selected_friendly_af, "AF06");
    EXPECT_TRUE(runUntil([&] { return serverFuel(server, login) == 1; }, 5.0));
}

TEST_F(BriefingSceneTest, FriendlyBriefingLessonsChallengesAndRaceScores) {
    TestServer server(TestServer::ConsecutivePorts{}, startingFuel(1));
    ASSERT_TRUE(server.ok()) << server.error();
    useServer(server);
    player(server, "fr_player");
    // With this value lesson 2 is open and lesson 3 is not, which the steps below rely on.
    VkPlayerSettings::flightSchool = "1|";
    // Set to the other side on purpose, so the check after opening shows that the briefing itself
    // puts the player on ALPHA.
    VkPlayerSettings::CurrentTeam = "BRAVO";
    auto& c = open<VkFriendlyBriefingSceneController>("FriendlyBriefingScene");
    EXPECT_EQ(VkPlayerSettings::CurrentTeam, "ALPHA");
    ASSERT_TRUE(ready(c));
    // This briefing also logs in to the account server, apart from the arena log-in that ready()
    // waits for. The best times are looked for after both.
    EXPECT_TRUE(runUntil([&] { return c.autenticationStatusAccountServer == 2; }));
    // CAMEL is the aircraft that player() chose, and the list has to open with it.
    EXPECT_TRUE(runUntil([&] { return c.scoresText->text().rfind("Your best time:\nCAMEL", 0) == 0; }));
    EXPECT_TRUE(runUntil([&] { return VkSessionState::race_score.rfind("Top :\n", 0) == 0; }));
    tick();
    EXPECT_EQ(c.briefingText->text(), VkFriendlyBriefingSceneController::MAP_BRIEFING_TEXT);
    // Every airfield is friendly here.
    for (const auto& [name, d] : c.mapController->airfieldfDataMap)
        EXPECT_EQ(d.airfield.vkTeam, "ALPHA") << name;

    // On the map page an airfield is needed. The same button at the end of the test flies without
    // one, because a lesson is selected by then.
    tap("NextButton");
    EXPECT_EQ(dialogText(c), "You must select an airfield before flying.");
    c.OnModalClosed();

    // One command with the whole state expected after it. The rows run in order on the same
    // briefing, so each starts from what the one before left behind and they cannot be reordered
    // freely.
    struct Step {
        const char* command;
        const char* lesson;
        const char* challenge;
        std::string text;
    };
    // Lesson and challenge texts are counted from 0, so lesson_2 shows text 1. Pressing lesson_3
    // leaves lesson_2 and its text as they were. Changing to another page clears the selection of
    // the page that was left.
    const Step steps[] = {
        {"button_flightschool", "", "", VkFriendlyBriefingSceneController::flightSchoolHeaderText},
        {"lesson_2", "lesson_2", "",
         VkFriendlyBriefingSceneController::flightSchoolHeaderText +
             VkFriendlyBriefingSceneController::flightSchoolLessonTexts[1]},
        {"lesson_3", "lesson_2", "",
         VkFriendlyBriefingSceneController::flightSchoolHeaderText +
             VkFriendlyBriefingSceneController::flightSchoolLessonTexts[1]}, // not open
        {"button_challanges", "", "", VkFriendlyBriefingSceneController::challangesHeaderText},
        {"challange_1", "", "challange_1",
         VkFriendlyBriefingSceneController::challangesHeaderText +
             VkFriendlyBriefingSceneController::challangeTexts[0]},
        {"button_map", "", "", VkFriendlyBriefingSceneController::MAP_BRIEFING_TEXT},
        {"button_flightschool", "", "", VkFriendlyBriefingSceneController::flightSchoolHeaderText},
        {"lesson_1", "lesson_1", "",
         VkFriendlyBriefingSceneController::flightSchoolHeaderText +
             VkFriendlyBriefingSceneController::flightSchoolLessonTexts[0]},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        c.OnMessage(s.command);
        // The texts are compared after a frame has run with the new selection.
        tick();
        EXPECT_EQ(VkSessionState::selected_friendly_lesson, s.lesson);
        EXPECT_EQ(VkSessionState::selected_friendly_challange, s.challenge);
        EXPECT_EQ(c.briefingText->text(), s.text);
    }
    // lesson_2 was selected earlier in the steps, so this also shows that its button is released
    // when another lesson is taken.
    EXPECT_TRUE(c.lessonButtons[0]->isSelected);
    EXPECT_FALSE(c.lessonButtons[1]->isSelected);
    // Flight school flies without an airfield.
    tap("NextButton");
    tick(2);
    EXPECT_EQ(sceneName(), "FriendlyArenaScene");
    // A flight school flight costs one unit like any other: 1 becomes 0.
    EXPECT_EQ(VkPlayerSettings::Fuel, 0);
}

TEST(VkAdvancedGamePlayController, TheBriefingsAirfieldPicksTheSpawn) {
    // The index is the airfield's number less one, so AF07 gives 6. Anything but the exact names
    // AF01 to AF10 falls back to 0: an empty name, AF00, AF11, lower case, or a number without its
    // leading zero.
    const std::pair<const char*, int> cases[] = {{"AF01", 0}, {"AF02", 1}, {"AF07", 6}, {"AF10", 9}, {"", 0},
                                                 {"AF11", 0}, {"af02", 0}, {"AF7", 0},  {"AF00", 0}};
    for (const auto& [name, index] : cases)
        EXPECT_EQ(VkAdvancedGamePlayController::spawnIndex(name), index) << name;
}

TEST_F(BriefingSceneTest, ALateJoinerSeesTheTakeOverAndTheDamageInTheBriefingAndInFlight) {
    TestServer server(TestServer::ConsecutivePorts{}, startingFuel(3));
    ASSERT_TRUE(server.ok()) << server.error();
    useServer(server);
    // BRAVO's pilot takes AF05 and damages AF03.AAA01 by 60 before ALPHA's player comes in.
    auto bert = flyer(server, "war_bert", server::ArenaKind::Advanced, "BRAVO", -1389.0f, -847.0f);
    // Waits for the server's report of each hit, so the damage is in place before the player logs
    // in and has to come from the server's stored state.
    auto hit = [&](const char* cmd, const std::string& object, int amount) {
        bert.arena->send(std::string(cmd) + "::" + bert.login.id + ";;-1;;" + object + ";;" + bert.login.id +
                         ";;war_bert;;BRAVO;;;;0;;" + std::to_string(amount));
        ASSERT_TRUE(bert.arena->waitFor(std::string(cmd) + "_RPT::ALPHA;;" + object));
    };
    for (const char* gun : {"AF05.AAA01", "AF05.AAA02", "AF05.AAA03"}) hit("AAA_DMG", gun, 100);
    ASSERT_EQ(bert.arena->request("PL_LANDED_REQ::" + bert.login.id + ";;war_bert;;BRAVO;;AF05;;ALPHA",
                                  "PL_LANDED_RES"),
              "OK;;AF05");
    // Less than the 100 dealt to the guns of AF05, and a figure that can be recognised later in
    // the flight.
    hit("AAA_DMG", "AF03.AAA01", 60);

    player(server, "war_anna");
    VkPlayerSettings::CurrentTeam = "ALPHA";
    auto& briefing = open<VkAdvancedBriefingSceneController>("AdvancedBriefingScene");
    ASSERT_TRUE(ready(briefing));
    EXPECT_TRUE(runUntil(
        [&] { return briefing.mapController->airfieldfDataMap.at("AF05").airfield.vkTeam == "BRAVO"; }));
    briefing.mapController->OnMessage("AF04");
    tap("NextButton");
    tick(2);
    // Stops the test here if the flight did not load, since everything below looks for objects of
    // that scene.
    ASSERT_EQ(sceneName(), "AdvancedScene");

    // The briefing's controller and map went away with its scene; these are the flight's own,
    // looked up by type.
    auto* flight = scene().findObjectOfType<VkOnlineFlightSceneController>();
    auto* map = scene().findObjectOfType<VkAdvancedMapController>();
    ASSERT_TRUE(flight && map);
    // The same map class serves the briefing and the flight. Here it has to be in its in-game
    // mode, tracking, and acting as the flight's mission area.
    EXPECT_EQ(map->mapMode, VkAdvancedMapController::MAP_MODE::INGAME);
    EXPECT_EQ(map->trackMode, VkAdvancedMapController::MODE::ON);
    EXPECT_EQ(flight->_vkMissionAreaProvider, map);
    // On the ground at AF04, its spawn shifted by less than 20 along and 5 across.
    VkAircraft* ac = flight->getPlayerVkAircraft();
    ASSERT_NE(ac, nullptr);
    EXPECT_EQ(ac->vkTeam, "ALPHA");
    EXPECT_TRUE(ac->useUpgrades);
    engine::GameObject* spawn = scene().find("af04_spawn");
    ASSERT_NE(spawn, nullptr);
    // Compared with where the spawn object is now, so the random shift does not matter as long as
    // the aircraft stands on it.
    EXPECT_LT(glm::distance(ac->transform().position(), spawn->transform().position()), 1.0f);
    EXPECT_TRUE(runUntil([&] { return flight->autenticationStatusGameServer == 2; }));
    // The ground state arrives at once: AF05 is BRAVO's in the world and on the map, AF03.AAA01 at 60.
    auto towerTeam = [&](const std::string& af) {
        for (auto* t : VkWorldScene::of(scene()).towers)
            if (t->vkName == af) return t->vkTeam;
        return std::string();
    };
    // Searches the three gun places of each tower and skips places that are empty or hold no gun
    // controller. An unknown gun gives -1, which cannot be mistaken for damage.
    auto gunDamage = [&](const std::string& gun) {
        for (auto* t : VkWorldScene::of(scene()).towers)
            for (engine::GameObject* o : {t->aaa_01, t->aaa_02, t->aaa_03})
                if (auto* g = o ? o->getComponent<VkAAAGunController>() : nullptr; g && g->vkName == gun)
                    return g->totalDamage;
        return -1;
    };
    // One tower for each airfield, AF01 to AF10. Checked first, so a world that is not fully built
    // does not show up as a missing take-over.
    ASSERT_EQ(VkWorldScene::of(scene()).towers.size(), 10u);
    // Both facts are awaited together, and on a timeout the message prints how far each one got.
    EXPECT_TRUE(runUntil([&] { return towerTeam("AF05") == "BRAVO" && gunDamage("AF03.AAA01") == 60; }))
        << towerTeam("AF05") << " " << gunDamage("AF03.AAA01");
    EXPECT_EQ(map->airfieldfDataMap.at("AF05").airfield.vkTeam, "BRAVO");
    // An airfield nobody touched keeps its team, so the update did not simply turn every tower to
    // BRAVO.
    EXPECT_EQ(towerTeam("AF04"), "ALPHA");
    // The map follows the player and counts the other pilot; a balloon shot in flight goes blind.
    fly(bert, "war_bert", "BRAVO", -1389.0f, -847.0f);
    // The two are the player and the BRAVO pilot, who has just sent a new position.
    EXPECT_TRUE(runUntil([&] { return map->bottomText->text() == "Players 2"; })) << map->bottomText->text();
    EXPECT_LT(glm::distance(map->playerData.position, ac->transform().position()), 0.01f);
    hit("OBB_DMG", "AF04.OBB01", 40);
    // The report that hit() waits for reaches the other pilot's connection. The game gets its own
    // and needs more frames to handle it, hence the second wait.
    EXPECT_TRUE(runUntil([&] { return map->airfieldfDataMap.at("AF04").ballon.damage == 40; }));
}
