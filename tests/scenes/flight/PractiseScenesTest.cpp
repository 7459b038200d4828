// The offline practice scenes: levels, drone rules, kill credit, the end of a flight.

#include "authoring/PractiseScenes.hpp"
#include "authoring/HangarScene.hpp"
#include "engine/ui/UiText.hpp"
#include "scenes/flight/FlightSceneFixture.hpp"
#include "scenes/flight/VkExSceneController.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/flight/VkTargetDronesSceneController.hpp"
#include "scenes/menu/VkDialogController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkFlightContext.hpp"
#include "maps/VkMapController.hpp"

#include <string>

namespace {

// Fixture for the practice-scene cases. A case writes the player settings it needs, calls load()
// for a scene and a level, then drives frames and reads back the controller's lists, the mission
// log and the captured log lines. Settings and preferences are static, so they are written before
// load() and not passed to it.
class PractiseScenesTest : public FlightSceneFixture {
protected:
    void SetUp() override {
        FlightSceneFixture::SetUp();
        registerPractiseScenes();
        // Every flight returns to the hangar.
        registerHangarScene();
        // Without this the control type question would open at the start of a flight; the case
        // that tests the question sets it back to YES before its own load().
        engine::Prefs::setString("ShowControlDialog", "NO");
        // The player's aircraft holds its height, so long runs are not cut short by a crash.
        engine::Application::setOption("player-autopilot", "level");
        engine::Application::setOption("headless", "1");
    }

    // Starts a flight from a known state. The level goes into the preferences first, and the clock
    // and the random seed are fixed after the engine exists but before loadScene(), so start-up
    // already runs on them. One frame is run before the controller is returned, which the frame
    // counts below rely on. A second call replaces the engine, so nothing taken from an earlier
    // load() may be used after it.
    template <class T> T& load(const std::string& sceneName, const std::string& level) {
        engine::Prefs::setString("PractiseLevel", level);
        engine_ = std::make_unique<engine::Engine>();
        engine::Time::useVirtualClock(1'700'000'000'000);
        engine::Random::seed(7);
        engine_->loadScene(sceneName);
        tick();
        T* c = scene().findObjectOfType<T>();
        EXPECT_NE(c, nullptr);
        return *c;
    }

    /// Runs frames until `done` or the frame budget is spent.
    template <class F> bool runUntil(F done, int maxFrames) {
        // The condition is tested before each frame and once more after the last, so at most
        // maxFrames frames run and a condition met by the final one still counts.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            tick();
        }
        return done();
    }

    static int count(const std::deque<std::string>& q, const std::string& prefix) {
        int n = 0;
        for (const std::string& m : q) n += m.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(PractiseScenesTest, EasyKeepsNineLoiteringTrainersOfTheOtherTeam) {
    VkPlayerSettings::CurrentAircraft = "SE5A";
    auto& c = load<VkTargetDronesSceneController>("TargetDronesScene", "easy");
    ASSERT_NE(c.getPlayerVkAircraft(), nullptr);
    EXPECT_EQ(c.getPlayerVkAircraft()->vkTeam, "ALPHA");
    EXPECT_EQ(c.getPlayerAircraft()->tag, "aircraft");
    // The wait allows 420 frames for each of the nine drones, 3780 in all, and ends as soon as the
    // ninth is in the list.
    ASSERT_TRUE(runUntil([&] { return c.targetDrones.size() == 9; }, 9 * 420));
    // Another 600 frames show that the level does not grow past nine. The target number must be
    // exactly 9, but the list is only bounded from above, since a drone may be gone at the moment
    // of the check.
    tick(600);
    EXPECT_EQ(c.numberOfDrones, 9);
    EXPECT_LE(c.targetDrones.size(), 9u);
    // The in-flight map shows the player and every drone alive.
    auto* map = scene().findObjectOfType<VkMapController>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->_playerVkAircraft, c.getPlayerVkAircraft());
    EXPECT_EQ(map->_aircrafts.size(), c.targetDrones.size());
    for (const TargetDrone& d : c.targetDrones) {
        ASSERT_TRUE(d.vkAircraft);
        EXPECT_EQ(d.vkAircraft->vkAircraftModel->typeName, "PUP_TRN");
        EXPECT_EQ(d.vkAircraft->vkName, "SYSTEM.DRONE");
        EXPECT_EQ(d.vkAircraft->vkTeam, "BRAVO");
        EXPECT_EQ(d.vkAircraft->inputType, VkAircraft::INPUT_TYPE_AUTO);
        EXPECT_EQ(d.vkAircraft->autoType, VkAircraft::AUTO_LOITER);
        EXPECT_EQ(d.gameObject->tag, "aircraft");
    }
}

TEST_F(PractiseScenesTest, DuelOneGivesOneFightingEnemyOfTheOpposingType) {
    struct Case {
        const char* player;
        const char* enemy;
    };
    for (const Case& k : {Case{"SE5A", "FOKD7"}, Case{"CAMEL", "FOKDR1"}, Case{"FOKE", "DH2"}}) {
        SCOPED_TRACE(k.player);
        VkPlayerSettings::CurrentAircraft = k.player;
        auto& c = load<VkTargetDronesSceneController>("TargetDronesScene", "duel11");
        ASSERT_TRUE(runUntil([&] { return !c.targetDrones.empty(); }, 500));
        tick(900);
        ASSERT_EQ(c.targetDrones.size(), 1u);
        const VkAircraft& enemy = *c.targetDrones.front().vkAircraft;
        EXPECT_EQ(enemy.vkAircraftModel->typeName, k.enemy);
        EXPECT_EQ(enemy.vkTeam, "BRAVO");
        EXPECT_EQ(enemy.autoType, VkAircraft::AUTO_FIGHT);
    }
}

// Both functions are static, so they are checked without a scene. The flag of opponentType()
// matters for a trainer: PUP_TRN meets its own type when it is false and ALBD3 when it is true. An
// unknown name falls back to PUP_TRN, whereas BLERIOT gives an empty string. For dronesForLevel()
// a true flag lifts even duel11 to 15.
TEST(PractiseOpponents, TablesAndDroneCounts) {
    EXPECT_EQ(VkTargetDronesSceneController::opponentType("PUP_TRN", false), "PUP_TRN");
    EXPECT_EQ(VkTargetDronesSceneController::opponentType("PUP_TRN", true), "ALBD3");
    EXPECT_EQ(VkTargetDronesSceneController::opponentType("PUP", true), "ALBD3");
    EXPECT_EQ(VkTargetDronesSceneController::opponentType("UnknownAircraft", false), "PUP_TRN");
    EXPECT_EQ(VkTargetDronesSceneController::opponentType("BLERIOT", false), "");
    EXPECT_EQ(VkTargetDronesSceneController::dronesForLevel("easy", false), 9);
    EXPECT_EQ(VkTargetDronesSceneController::dronesForLevel("normal", false), 15);
    EXPECT_EQ(VkTargetDronesSceneController::dronesForLevel("duel12", false), 2);
    EXPECT_EQ(VkTargetDronesSceneController::dronesForLevel("duel11", true), 15);
}

TEST_F(PractiseScenesTest, ExperimentalSceneCapsFriendliesBetweenLandings) {
    VkPlayerSettings::CurrentAircraft = "PUP";
    auto& c = load<VkExSceneController>("ExScene", "normal");
    EXPECT_FALSE(c.showStartInfoDialog);
    auto friendlies = [&] {
        int n = 0;
        for (const TargetDrone& d : c.targetDrones) n += d.vkAircraft && d.vkAircraft->vkTeam == "ALPHA";
        return n;
    };
    for (int i = 0; i < 60; ++i) c.createDrone();
    EXPECT_EQ(friendlies(), 5);
    for (const TargetDrone& d : c.targetDrones)
        if (d.vkAircraft->vkTeam == "ALPHA")
            EXPECT_EQ(d.vkAircraft->vkAircraftModel->typeName, "PUP");
        else
            EXPECT_EQ(d.vkAircraft->vkAircraftModel->typeName, "ALBD3");

    // A landing of the player opens the cap again.
    c.getPlayerVkAircraft()->currentAirState = VkAircraft::STATE_AIR_ONGROUND;
    // Called directly and not through tick(), so no other per-frame code can change the air state
    // just written.
    c.lateUpdate();
    EXPECT_EQ(c.friendliesCount, 0);
    c.getPlayerVkAircraft()->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
    for (int i = 0; i < 60; ++i) c.createDrone();
    // The landing cleared the counter but removed no aircraft: five friendlies from the first
    // round plus five new ones make 10.
    EXPECT_EQ(friendlies(), 10);
}

// Each case puts one hit on one drone, marks it killed and runs a frame. Credit shows in the log
// line, which names the teams only when no credit is given, in the mission log, and in the count
// the flight context reports. For the player the limit lies between 14 and 15, while 60 from
// another drone or 100 from SYSTEM earns nothing.
TEST_F(PractiseScenesTest, KillCreditNeedsMoreThanFourteenDamageByThePlayer) {
    VkPlayerSettings::PlayerName = "Tester";
    struct Case {
        const char* from;
        const char* team;
        int amount;
        const char* line;
        int airKills;
    };
    for (const Case& k :
         {Case{"Tester", "ALPHA", 14, "Tester ALPHA killed SYSTEM.DRONE BRAVO", 0},
          Case{"Tester", "ALPHA", 15, "Tester killed SYSTEM.DRONE", 1},
          Case{"SYSTEM.DRONE", "ALPHA", 60, "SYSTEM.DRONE ALPHA killed SYSTEM.DRONE BRAVO", 0},
          Case{"SYSTEM", "", 100, "SYSTEM killed SYSTEM.DRONE BRAVO", 0}}) {
        SCOPED_TRACE(std::string(k.from) + " " + std::to_string(k.amount));
        auto& c = load<VkTargetDronesSceneController>("TargetDronesScene", "easy");
        VkAircraft* drone = c.createDrone();
        ASSERT_NE(drone, nullptr);
        VkDamageItem hit;
        hit.from_name = k.from;
        hit.from_team = k.team;
        hit.from_squadron = "SQ";
        hit.amount = k.amount;
        drone->addDamageItem(hit);
        // The killed state is set by hand, so the amount of the hit decides only the credit, not
        // whether the drone dies.
        drone->currentDmgState = VkAircraft::STATE_DMG_KILLED;
        engine::LogCapture capture;
        tick();
        EXPECT_TRUE(c.targetDrones.empty());
        EXPECT_TRUE(capture.contains(k.line));
        // The team score is separate from kill credit: ALPHA gains the point in all four cases,
        // even for the SYSTEM hit with its empty team.
        EXPECT_TRUE(capture.contains("Scores: ALPHA 1 BRAVO 0"));
        const auto& mission = *VkSessionState::vkMissionLogg;
        // The credited second case is followed by two that expect 0, so kills must not carry over
        // from one flight to the next.
        ASSERT_EQ(static_cast<int>(mission.airKills.size()), k.airKills);
        // The count the player's landing reports comes from the mission log through the flight.
        EXPECT_EQ(VkFlightContext::of(scene()).airKills(), k.airKills);
        EXPECT_EQ(VkFlightContext::of(scene()).player(), c.getPlayerVkAircraft());
        EXPECT_EQ(VkFlightContext::of(scene()).eventScene, &c);
        // The entry mixes both sides: the name is the victim's, but team and squadron come from
        // the attacker's hit.
        if (k.airKills) {
            EXPECT_EQ(mission.airKills[0].vkName, "SYSTEM.DRONE");
            EXPECT_EQ(mission.airKills[0].vkTeam, "ALPHA");
            EXPECT_EQ(mission.airKills[0].vkSquadron, "SQ");
        }
    }
}

// The attacker here is neither the player, whose name is Tester, nor a drone, and the kill is
// still credited: the log line has the short form without teams and the mission log gains one
// entry.
TEST_F(PractiseScenesTest, ExperimentalSceneCreditsEveryKillByAnAircraftThatIsNoDrone) {
    VkPlayerSettings::PlayerName = "Tester";
    auto& c = load<VkExSceneController>("ExScene", "easy");
    VkAircraft* drone = c.createDrone();
    ASSERT_NE(drone, nullptr);
    VkDamageItem hit;
    hit.from_name = "Wingman";
    hit.from_team = "BRAVO";
    hit.amount = 20;
    drone->addDamageItem(hit);
    drone->currentDmgState = VkAircraft::STATE_DMG_KILLED;
    engine::LogCapture capture;
    tick();
    EXPECT_TRUE(capture.contains("Wingman killed SYSTEM.DRONE"));
    EXPECT_TRUE(capture.contains("Scores: ALPHA 0 BRAVO 1"));
    EXPECT_EQ(VkSessionState::vkMissionLogg->airKills.size(), 1u);
}

TEST_F(PractiseScenesTest, LandedDroneWithoutAttackerIsRemovedSilently) {
    auto& c = load<VkTargetDronesSceneController>("TargetDronesScene", "easy");
    VkAircraft* drone = c.createDrone();
    ASSERT_NE(drone, nullptr);
    // Being on the ground is enough for removal. No damage item was added, so there is nobody to
    // name in a kill line, and one frame takes the drone out of the controller's list and the
    // map's list together.
    drone->currentAirState = VkAircraft::STATE_AIR_ONGROUND;
    engine::LogCapture capture;
    tick();
    EXPECT_TRUE(c.targetDrones.empty());
    EXPECT_TRUE(scene().findObjectOfType<VkMapController>()->_aircrafts.empty());
    EXPECT_FALSE(capture.contains("killed"));
    EXPECT_EQ(c.score_ALPHA + c.score_BRAVO, 0);
}

TEST_F(PractiseScenesTest, ScoreLineAndPresenceMessageCadence) {
    VkPlayerSettings::PlayerId = "42";
    VkPlayerSettings::PlayerToken = "tok";
    VkPlayerSettings::PlayerName = "Tester";
    auto& c = load<VkTargetDronesSceneController>("TargetDronesScene", "easy");
    engine::LogCapture capture;
    // The first lateUpdate ran with the first frame: 2001 more make 2002.
    tick(2000);
    EXPECT_EQ(capture.count("Scores: ALPHA "), 0);
    // The checks around this frame pin the interval exactly: no score line before it and one after
    // it, so a cadence off by a single frame fails.
    tick(1);
    EXPECT_EQ(capture.count("Scores: ALPHA 0 BRAVO 0"), 1);
    // A presence message is queued on every 102nd after-update (counter above 100): 2002 / 102.
    EXPECT_EQ(count(c.outgoingAccountMessages, "OFFLINE_SCENE_MSG::"), 19);
    EXPECT_EQ(c.outgoingAccountMessages.back().substr(0, 18), "OFFLINE_SCENE_MSG:");
    for (const std::string& m : c.outgoingAccountMessages)
        if (m.rfind("OFFLINE_SCENE_MSG::", 0) == 0)
            EXPECT_EQ(m, "OFFLINE_SCENE_MSG::42;;tok;;TARGET_DRONES;;PLAYER_NAME;;Tester");
}

TEST_F(PractiseScenesTest, ChatCommandAndAccountMessages) {
    VkPlayerSettings::PlayerId = "42";
    VkPlayerSettings::PlayerName = "Tester";
    auto& c = load<VkTargetDronesSceneController>("TargetDronesScene", "easy");
    engine::LogCapture capture;
    EXPECT_TRUE(c.ProcessCommand(".MSGA   hello    there "));
    EXPECT_TRUE(capture.contains("Tester: hello there"));
    EXPECT_EQ(count(c.outgoingAccountMessages, "OFFLINE_SCENE_CHAT::42;;Tester;;hello there"), 1);
    const auto before = c.outgoingAccountMessages.size();
    // A command without text still counts as handled, hence true, but queues nothing.
    EXPECT_TRUE(c.ProcessCommand(".MSGA"));
    EXPECT_EQ(c.outgoingAccountMessages.size(), before);
    EXPECT_NE(c.GetHelp().find(".MSGA  'Offline chat'\n"), std::string::npos);

    c.processMessage("OFFLINE_SCENE_CHAT::Anna;;hi all");
    EXPECT_TRUE(capture.contains("Anna: hi all"));
    // The first message has one field where a name and a text are expected, the second no
    // separator at all. Neither has a check of its own; processMessage() has to return normally
    // for the notices below to follow.
    c.processMessage("OFFLINE_SCENE_CHAT::only");
    c.processMessage("garbage without separator");
    // The fifth Furball notice with players advertises the arena; "0" players never counts.
    for (int i = 0; i < 4; ++i) c.processMessage("ONLINE_MAP_INFO::Furball;;3");
    // Four notices have counted so far. If this one counted too, it would be the fifth and the
    // advert would already be in the log.
    c.processMessage("ONLINE_MAP_INFO::Furball;;0");
    EXPECT_FALSE(capture.contains("Play Online"));
    c.processMessage("ONLINE_MAP_INFO::Furball;;3");
    EXPECT_TRUE(capture.contains("Play Online in Furball, 3 players"));
    EXPECT_EQ(c.onlineFurballCount, 0);
}

TEST_F(PractiseScenesTest, CloseEnemiesSkipFriendsAndWrecksNearestFirst) {
    auto& c = load<VkTargetDronesSceneController>("TargetDronesScene", "normal");
    std::vector<VkAircraft*> made;
    for (int i = 0; i < 5; ++i) made.push_back(c.createDrone());
    for (std::size_t i = 0; i < made.size(); ++i) {
        made[i]->vkTeam = i == 1 ? "ALPHA" : "BRAVO";
        // The nearest drone is made last, so a result left in creation order would fail. Damage of
        // 75 makes a wreck and 74 does not, which is why made[3] at 200 is passed over for made[2]
        // at 300.
        made[i]->cameraDistance = 500.0f - 100.0f * static_cast<float>(i);
        made[i]->totalDamage = i == 3 ? 75 : 74;
    }
    // Distances 500 400 300 200 100; 1 is a friend, 3 a wreck.
    const auto close = c.getCloseEnemyAircrafts(2);
    ASSERT_EQ(close.size(), 2u);
    EXPECT_EQ(close[0], made[4]);
    EXPECT_EQ(close[1], made[2]);
    EXPECT_EQ(c.getCloseEnemyAircrafts(10).size(), 3u);
}

TEST_F(PractiseScenesTest, PlayerShotDownExitsAfterFiveSecondsAndScoresTwoPerKill) {
    auto& c = load<VkTargetDronesSceneController>("TargetDronesScene", "easy");
    // Keeps a pointer to the flight's log, so the score can be read after the hangar has replaced
    // the flight and the last check can show that the session still holds the same log.
    auto mission = VkSessionState::vkMissionLogg;
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->scene, "TARGET_DRONES");
    mission->airKills.resize(3);
    VkAircraft& player = *c.getPlayerVkAircraft();
    player.currentDmgState = VkAircraft::STATE_DMG_KILLED;
    engine::LogCapture capture;
    c.OnMessage(*c.getPlayerAircraft(), "AC", "KILLED");
    EXPECT_TRUE(c.exiting);
    EXPECT_TRUE(capture.contains("Exit..."));
    c.OnMessage(*c.getPlayerAircraft(), "AC", "KILLED");
    EXPECT_EQ(capture.count("Exit..."), 1);
    engine::Scene* flight = &scene();
    tick(240); // 4.8 s
    EXPECT_EQ(&scene(), flight);
    EXPECT_EQ(engine_->currentScene()->findObjectOfType<VkTargetDronesSceneController>(), &c);
    // 240 frames have passed and 5 seconds are 250, so the change is due about ten frames into
    // this wait; the budget of 60 ends it at 6 seconds.
    ASSERT_TRUE(runUntil([&] { return capture.contains("Start HangarScene"); }, 60));
    EXPECT_EQ(mission->score, 6);
    // The hangar follows and keeps the flight's mission log for its report.
    EXPECT_EQ(engine_->currentScene()->name(), "HangarScene");
    EXPECT_EQ(VkSessionState::vkMissionLogg, mission);
}

TEST_F(PractiseScenesTest, ControlTypeQuestionOnceThenTheBriefing) {
    engine::Prefs::setString("ShowControlDialog", "YES");
    auto& c = load<VkTargetDronesSceneController>("TargetDronesScene", "easy");
    ASSERT_NE(c.vkDialogController, nullptr);
    EXPECT_TRUE(c.vkDialogController->isOpen());
    EXPECT_EQ(c.vkDialogController->titleText->text(), "Select control type");
    // The preference is already off while the question is still open, so it does not depend on an
    // answer. The default passed here is YES, so a missing entry would fail as well.
    EXPECT_EQ(engine::Prefs::getString("ShowControlDialog", "YES"), "NO");
    // The keyboard answers the question: Right moves to "Tilt", Return presses it.
    engine::Input::tapKey("Right");
    tick();
    EXPECT_TRUE(c.vkDialogController->isOpen());
    engine::Input::tapKey("Return");
    tick();
    EXPECT_EQ(VkPlayerSettings::currentControlMode, VkPlayerSettings::CONTROL_MODE_TILT);
    // The briefing takes over the same dialog controller once the question is answered, so
    // isOpen() alone cannot tell the two apart and the title is checked too.
    tick();
    EXPECT_TRUE(c.vkDialogController->isOpen());
    EXPECT_EQ(c.vkDialogController->titleText->text(), "Briefing");
    EXPECT_FALSE(c.showStartInfoDialog);
    engine::Input::pressKey("Return");
    tick();
    engine::Input::releaseKey("Return");
    EXPECT_FALSE(c.vkDialogController->isOpen());
    tick(5);
    EXPECT_FALSE(c.vkDialogController->isOpen());
}

} // namespace
