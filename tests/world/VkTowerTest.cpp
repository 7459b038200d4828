/*
 * Checks airfield towers with their guns and balloons, level-of-detail switching, the race course
 * and the mission outline. The tower tests build ten towers with children, run one frame, and then
 * call the static updates, which hand teams and name prefixes down to the children. The player's
 * team and the artillery list are static and survive a fixture, so these tests put them back at
 * the end. The race is driven first by plain calls with gate names and then through a trigger that
 * a moving body passes.
 */
#include "WorldTestSupport.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/render/TextLabel.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiLine.hpp"
#include "flight/VkDamageController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "world/VkAAAGunController.hpp"
#include "world/VkARTYGunController.hpp"
#include "world/VkLodController.hpp"
#include "world/VkMissionArea.hpp"
#include "world/VkObsBallonController.hpp"
#include "world/VkRaceController.hpp"
#include "world/VkTowerControllerAF.hpp"

#include <gtest/gtest.h>

using engine::Vec3;

namespace {
// The airfield number is a template argument, so the ten towers are ten different types. Returning
// the base reference gives all the instantiations one signature, which lets them sit in a single
// table.
template <int N> VkTowerControllerBase& addTower(engine::GameObject& g) {
    return g.addComponent<VkTowerControllerAF<N>>();
}

/// Ten towers 1000 units apart along x, each with one AAA gun, one artillery piece and a balloon.
void buildTowers(WorldFixture& w) {
    using Adder = VkTowerControllerBase& (*)(engine::GameObject&);
    // A run-time index cannot choose a template argument, so the loop picks from this table:
    // adders[i] makes airfield i + 1.
    const Adder adders[] = {addTower<1>, addTower<2>, addTower<3>, addTower<4>, addTower<5>,
                            addTower<6>, addTower<7>, addTower<8>, addTower<9>, addTower<10>};
    for (int i = 0; i < 10; ++i) {
        engine::GameObject& t = w.scene.createObject("Tower" + std::to_string(i + 1));
        // Positions start at 0 while airfield numbers start at 1, so AF07 stands at x = 6000.
        t.transform().setPosition(Vec3(1000.0f * i, 0.0f, 0.0f));
        VkTowerControllerBase& tower = adders[i](t);
        tower.aaa_01 = &w.scene.createObject("AAA01", &t.transform());
        tower.aaa_01->addComponent<VkAAAGunController>();
        tower.arty_01 = &w.scene.createObject("ARTY01", &t.transform());
        tower.arty_01->addComponent<VkARTYGunController>();
        tower.obb_01 = &w.scene.createObject("OBB01", &t.transform());
        tower.obb_01->addComponent<VkObsBallonController>();
    }
    // This frame comes after all ten towers have their children; the tests then rely on the
    // scene's tower and airfield lists being filled.
    w.run(0.02f);
}
} // namespace

// In modes 0 and 2 the checked towers take the player's team, and their guns and balloons keep
// plain names. In modes 1 and 3 the airfields are split between the two teams, names get the
// airfield as a prefix and the artillery enters the static list.
TEST(VkTowerControllerBase, TeamsAndNamesPerGameMode) {
    struct Case {
        int mode;
        std::string currentTeam;
        std::vector<std::pair<int, std::string>> teams;
        bool named;
    };
    const Case cases[] = {
        {0, "BRAVO", {{1, "BRAVO"}, {5, "BRAVO"}, {9, "BRAVO"}, {10, "BRAVO"}}, false},
        {2, "ALPHA", {{1, "ALPHA"}, {4, "ALPHA"}, {8, "ALPHA"}}, false},
        {3,
         "ALPHA",
         {{1, "BRAVO"}, {2, "BRAVO"}, {3, "ALPHA"}, {5, "ALPHA"}, {7, "ALPHA"}, {8, "BRAVO"}, {9, "BRAVO"}},
         true},
        {1, "ALPHA", {{3, "ALPHA"}, {10, "BRAVO"}}, true},
    };
    for (const Case& c : cases) {
        VkPlayerSettings::CurrentTeam = c.currentTeam;
        WorldFixture w;
        buildTowers(w);
        // The lookups by id below are dereferenced without a check, so a missing tower has to stop
        // the test here.
        ASSERT_EQ(VkWorldScene::of(w.scene).towers.size(), 10u);
        ASSERT_EQ(w.flight().airfields.size(), 10u);
        VkTowerControllerBase::updateTowerControllers(w.scene, c.mode);
        ASSERT_EQ(w.flight().airfieldsById.size(), 10u);
        for (const auto& [id, team] : c.teams)
            EXPECT_EQ(w.tower(id)->vkTeam, team) << "mode " << c.mode << " AF" << id;
        auto* aaa = w.tower(3)->aaa_01->getComponent<VkAAAGunController>();
        auto* arty = w.tower(8)->arty_01->getComponent<VkARTYGunController>();
        auto* obb = w.tower(5)->obb_01->getComponent<VkObsBallonController>();
        EXPECT_EQ(aaa->vkName, c.named ? "AF03.AAA" : "AAA");
        EXPECT_EQ(arty->vkName, c.named ? "AF08.ARTY" : "ARTY");
        EXPECT_EQ(obb->vkName, c.named ? "AF05.OBB" : "OBB");
        EXPECT_EQ(arty->vkTeam, c.named ? "BRAVO" : "");
        // The list is not cleared between the cases, so 10 in the last one also shows that entries
        // do not pile up from one update to the next.
        EXPECT_EQ(VkARTYGunController::controllers.size(), c.named ? 10u : 0u);
        if (c.named) {
            // The prefix goes in front of whatever name is there, so a second update puts it on
            // twice.
            VkTowerControllerBase::updateTowerControllers(w.scene, c.mode);
            EXPECT_EQ(aaa->vkName, "AF03.AF03.AAA");
        }
    }
    // CurrentTeam is static and would otherwise carry the last case's setting into other tests.
    VkPlayerSettings::CurrentTeam = VkPlayerSettings::TEAM_ALPHA;
    VkARTYGunController::controllers.clear();
}

TEST(VkTowerControllerBase, OwnershipChangeAndNearestTower) {
    WorldFixture w;
    buildTowers(w);
    VkTowerControllerBase::updateTowerControllers(w.scene, 3);
    // A change of owner has to reach the children too, or the gun and the balloon would stay with
    // the old side.
    VkTowerControllerBase::updateTowerController(w.scene, "AF04", "BRAVO");
    auto* t4 = w.tower(4);
    EXPECT_EQ(t4->vkTeam, "BRAVO");
    EXPECT_EQ(t4->aaa_01->getComponent<VkAAAGunController>()->vkTeam, "BRAVO");
    EXPECT_EQ(t4->obb_01->getComponent<VkObsBallonController>()->vkTeam, "BRAVO");
    // Heights are ignored.
    VkAirfield* near = w.flight().nearestAirfield(Vec3(6100.0f, 900.0f, 30.0f));
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->vkName, "AF07");
    // The search also leaves the nearest field at the front of the list and stores its distance,
    // so do not count on an index into airfields across this call.
    EXPECT_EQ(w.flight().airfields.front(), near);
    EXPECT_NEAR(near->dist, std::hypot(100.0f, 30.0f), 1e-3f);
    VkARTYGunController::controllers.clear();
}

// Distance 100 picks the first level, 150 the second and 500 the third, which lasts until
// lod3dist. At 1000 a limit of 800 shows nothing, while 1200 keeps the third level on. An object
// that is not visible shows no level, however near.
TEST(VkLodController, LevelByCameraDistance) {
    struct Case {
        float d;
        bool visible;
        float lod3dist;
        int shown; // 0 none
    };
    const Case cases[] = {{100, true, 800, 1},  {150, true, 800, 2},   {500, true, 800, 3},
                          {1000, true, 800, 0}, {1000, true, 1200, 3}, {100, false, 800, 0}};
    for (const Case& c : cases) {
        WorldFixture w;
        engine::GameObject& g = w.scene.createObject("Thing");
        engine::GameObject* lods[] = {&w.scene.createObject("Lod1", &g.transform()),
                                      &w.scene.createObject("Lod2", &g.transform()),
                                      &w.scene.createObject("Lod3", &g.transform())};
        auto& lod = g.addComponent<VkLodController>();
        w.run(0.02f);
        lod.visible = c.visible;
        lod.lod3dist = c.lod3dist;
        // Called directly after the settings with no frame between, so the scene's own camera
        // distance has no say in the result.
        lod.check(c.d);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lods[i]->activeSelf(), c.shown == i + 1) << c.d << " lod" << i + 1;
    }
}

TEST(VkObsBallonController, ClimbsBelow25AndSinksFrom30) {
    struct Case {
        int damage;
        float heightChangePerFrame;
    };
    const Case cases[] = {{0, 0.01f}, {24, 0.01f}, {30, -0.015f}, {60, -0.045f}};
    for (const Case& c : cases) {
        WorldFixture w;
        w.makePlayer(Vec3(0.0f, 50.0f, 3000.0f), "ALPHA");
        engine::GameObject& g = w.scene.createObject("OBB01");
        g.transform().setPosition(Vec3(0.0f, 30.0f, 0.0f));
        auto& b = g.addComponent<VkObsBallonController>();
        auto& dc = g.addComponent<VkDamageController>();
        w.run(0.02f);
        // The first frame lifts the balloon from 30 to 90. The wanted height is set after it, so
        // this step cannot overwrite the 50.
        EXPECT_FLOAT_EQ(g.transform().position().y, 90.0f);
        b.desiredHeight = 50.0f;
        if (c.damage) b.setDamage(3, "Pilot", "ALPHA", "", 4, c.damage);
        // The points are kept by the damage controller on the same object, so the balloon's
        // setDamage must pass them on.
        EXPECT_EQ(dc.getDamage(), c.damage);
        w.run(1.0f);
        // One second is 50 frames, so at damage 60 the wanted height must fall by 0.045 * 50 =
        // 2.25.
        EXPECT_NEAR(b.desiredHeight - 50.0f, c.heightChangePerFrame * 50.0f, 1e-3f) << c.damage;
        if (c.damage) {
            ASSERT_FALSE(w.events.damage.empty());
            EXPECT_EQ(w.events.damage.back().type, VkDamageItem::OBB);
            EXPECT_EQ(w.events.damage.back().to_name, "OBB");
        }
    }
}

// Gates count only in the order start, 1 to 5, start. The first pass of the start gate opens lap
// 1, and a later one counts only after gate 5, when it closes the lap and opens the next. A race
// is three laps, so the finish is reported as the lap number turns 4.
TEST(VkRaceController, OrderLapsAndRepeatedFinish) {
    WorldFixture w;
    auto& race = w.scene.createObject("Race").addComponent<VkRaceController>();
    auto pass = [&](std::initializer_list<const char*> gates) {
        for (const char* g : gates) race.GatePassed(g);
    };
    pass({"RaceGate1", "RaceGateStart"});
    EXPECT_EQ(race.currentLap, 1);
    EXPECT_EQ(w.events.log, std::vector<std::string>{"RACE STARTED"});
    EXPECT_EQ(w.events.clears, 1);
    pass({"RaceGate2"});
    EXPECT_EQ(race.currentGate, "RaceGateStart") << "a gate out of order is ignored";
    pass({"RaceGate1", "RaceGateStart"});
    EXPECT_EQ(race.currentLap, 1) << "the start gate mid-lap does nothing";
    EXPECT_EQ(race.currentGate, "RaceGate1");
    // The array behind the list lives as long as rest itself, so it can be passed several times.
    const std::initializer_list<const char*> rest = {"RaceGate2", "RaceGate3", "RaceGate4", "RaceGate5",
                                                     "RaceGateStart"};
    pass(rest);
    pass({"RaceGate1"});
    pass(rest);
    EXPECT_EQ(race.currentLap, 3);
    // Two laps are done, but the log still holds just the start message.
    EXPECT_EQ(w.events.log.size(), 1u);
    pass({"RaceGate1"});
    pass(rest);
    EXPECT_EQ(race.currentLap, 4);
    EXPECT_EQ(w.events.log.back(), "RACE FINISHED");
    EXPECT_FALSE(race.stopwatch.running);
    // Flying on after the finish counts one more lap and reports the finish again, with no new
    // start message.
    pass({"RaceGate1"});
    pass(rest);
    EXPECT_EQ(race.currentLap, 5);
    EXPECT_EQ(w.events.log, (std::vector<std::string>{"RACE STARTED", "RACE FINISHED", "RACE FINISHED"}));
}

// The start gate as a trigger of the course, and what flies through it: only the local player's
// aircraft (a collider on a child of its body, as the hit zones are) starts the race.
TEST(VkRaceGateController, OnlyTheLocalPlayersAircraftCounts) {
    // PlayerWithoutContext is an aircraft that the scene does not name as its player; Proxy is
    // named but flagged as a proxy. Being named and not being a proxy must both hold for the gate
    // to count.
    enum class Flyer { Player, PlayerWithoutContext, Proxy, OtherAircraft, Bullet };
    struct Case {
        const char* what;
        Flyer flyer;
        int lap;
    };
    const Case cases[] = {
        {"the local player's aircraft", Flyer::Player, 1},
        {"the same aircraft when the scene names no player", Flyer::PlayerWithoutContext, 0},
        {"the scene's player aircraft that is a proxy", Flyer::Proxy, 0},
        {"another aircraft (a drone)", Flyer::OtherAircraft, 0},
        {"a bullet", Flyer::Bullet, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldFixture w;
        auto& race = w.scene.createObject("Race").addComponent<VkRaceController>();
        engine::GameObject& gate = w.scene.createObject("RaceGateStart");
        gate.addComponent<engine::BoxCollider>(Vec3(40, 26, 4)).setTrigger(true);
        auto& gateController = gate.addComponent<VkRaceGateController>();
        gateController.vkName = "RaceGateStart";
        gateController.vkRaceController = &race;

        engine::GameObject& flyer = w.scene.createObject("Flyer");
        flyer.transform().setPosition(Vec3(0, 0, -30));
        auto& body = flyer.addComponent<engine::RigidBody>();
        // Kinematic, so the positions set in the loop are the path, and gravity or contacts do not
        // move the body.
        body.setKinematic(true);
        if (c.flyer == Flyer::Bullet) {
            flyer.addComponent<engine::SphereCollider>(0.2f);
        } else {
            auto& ac = flyer.addComponent<VkAircraft>();
            w.scene.createObject("ac_body", &flyer.transform())
                .addComponent<engine::BoxCollider>(Vec3(2, 2, 6));
            ac.proxy = c.flyer == Flyer::Proxy;
            if (c.flyer == Flyer::Player || c.flyer == Flyer::Proxy) w.flight().playerAircraft = &ac;
        }
        // These two need a player elsewhere, 500 units off, so that the scene does have one and
        // the flyer is simply not it.
        if (c.flyer == Flyer::OtherAircraft || c.flyer == Flyer::Bullet)
            w.makePlayer(Vec3(500, 0, 0), "ALPHA");
        for (int i = 0; i < 30; ++i) {
            // Steps of 2 units lead from z = -30 to 28. At i = 15 the flyer is at z = 0, the
            // centre of the gate, so it cannot jump over the trigger between two frames.
            flyer.transform().setPosition(Vec3(0, 0, -30.0f + 2.0f * static_cast<float>(i)));
            w.run(0.02f);
        }
        EXPECT_EQ(race.currentLap, c.lap);
    }
}

TEST(VkMissionArea, MakesItsOutlineLineOnTheCanvas) {
    WorldFixture w;
    engine::GameObject& canvasObj = w.scene.createObject("Canvas");
    auto& canvas = canvasObj.addComponent<engine::UiCanvas>();
    // The area sits under the canvas object, and nothing else in this test links the two.
    auto& area = w.scene.createObject("MissionArea", &canvasObj.transform()).addComponent<VkMissionArea>();
    w.run(0.02f);
    ASSERT_NE(area.line, nullptr);
    // Compares pointers: the canvas must hold this very line under the name, not a second one like
    // it.
    EXPECT_EQ(canvas.line("Line"), area.line);
    EXPECT_EQ(area.line->points.size(), 5u);
    EXPECT_FLOAT_EQ(area.line->width, 6.0f);
    EXPECT_TRUE(area.line->continuous);
    EXPECT_EQ(area.line->color, engine::Vec4(1.0f, 1.0f, 0.0f, 80.0f / 255.0f));
}

// The name shows at 500 units but not at 200, which is too near, nor at 1200, which is too far.
// White marks a tower of the player's own team and black one of the other; the colour is kept
// right even while the text is empty.
TEST(VkTowerControllerBase, LabelShowsTheNameInItsDistanceBandInTheOwnersColour) {
    struct Case {
        float distance;
        std::string playerTeam;
        std::string text;
        engine::Vec4 colour;
    };
    const Case cases[] = {{200.0f, "BRAVO", "", {1, 1, 1, 1}},
                          {500.0f, "BRAVO", "AF08", {1, 1, 1, 1}},
                          {500.0f, "ALPHA", "AF08", {0, 0, 0, 1}},
                          {1200.0f, "ALPHA", "", {0, 0, 0, 1}}};
    for (const Case& c : cases) {
        WorldFixture w;
        engine::GameObject& t = w.scene.createObject("TowerAF08");
        auto& label = w.scene.createObject("Label", &t.transform()).addComponent<engine::TextLabel>();
        auto& tower = t.addComponent<VkTowerControllerAF08>();
        w.makePlayer(Vec3(c.distance, 0.0f, 0.0f), c.playerTeam);
        w.run(0.02f);
        // The owner is set after the first frame, so a second one has to run before the label can
        // take its colour.
        tower.vkTeam = "BRAVO";
        w.run(0.02f);
        EXPECT_EQ(label.text, c.text) << c.distance;
        EXPECT_EQ(label.color, c.colour) << c.distance;
    }
}
