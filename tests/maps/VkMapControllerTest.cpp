/*
 * Builds an in-flight map scene, runs engine frames and checks the positions, sizes and texts that
 * the map controller leaves on named UI objects. MapFixture puts the scene, the map, the airfield
 * towers and a player aircraft together. The tests then change inputs such as the zoom level, the
 * aircraft list or the player's transform, and run frames before they read the widgets, because
 * the map catches up during a tick. Session values are static and outlive a fixture, so it resets
 * them both when it starts and when it ends.
 */
#include "maps/VkMapController.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiLine.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/VkAircraft.hpp"
#include "maps/VkInFlightMapLayout.hpp"
#include "maps/VkMapImage.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkTowerControllerAF.hpp"

#include <gtest/gtest.h>

using engine::Vec2;
using engine::Vec3;

namespace {
// The tower number is a template argument and must be known at compile time. One instantiation per
// number gives the fixture plain function pointers that a run-time loop can index.
template <int N> void addTower(engine::GameObject& g) {
    g.addComponent<VkTowerControllerAF<N>>();
}

// Members initialise in declaration order and each needs the one before it: the engine loads the
// scene, and the map is built into that scene. Keep this order when adding members.
struct MapFixture {
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("MapTest");
    VkMapController& map = vkBuildInFlightMap(scene);
    VkAircraft* player = nullptr;

    explicit MapFixture(bool withTowers = true) {
        VkSessionState::resetToStartValues();
        using Adder = void (*)(engine::GameObject&);
        const Adder adders[] = {addTower<1>, addTower<2>, addTower<3>, addTower<4>, addTower<5>,
                                addTower<6>, addTower<7>, addTower<8>, addTower<9>, addTower<10>};
        for (int n = 1; n <= (withTowers ? 10 : 0); ++n) {
            // Numbers below 10 are padded by the longer prefix, so 1 gives TowerAF01 and 10 gives
            // TowerAF10.
            engine::GameObject& t =
                scene.createObject(std::string(n < 10 ? "TowerAF0" : "TowerAF") + std::to_string(n));
            // x runs from -1400 for tower 1 to 2200 for tower 10 and z from 100 to 1000, so no two
            // towers share a map position.
            t.transform().setPosition(Vec3(-1800.0f + 400.0f * n, 20.0f, 100.0f * n));
            adders[n - 1](t);
        }
        player = &aircraft("Player", "ALPHA", Vec3(0.0f, 100.0f, 0.0f), 0.0f);
        engine.tick(0.02f);
        VkTowerControllerBase::updateTowerControllers(scene, 3);
        // Emptied after the first tick, so that a test's list holds only the aircraft it adds
        // itself. The player is handed over separately below.
        map.clearAircrafts();
        // Upper-left corner first, then lower-right: a square of 7531.8 units a side, centred on
        // the scene origin.
        map.setSceneULLR(Vec2(-3765.9f, 3765.9f), Vec2(3765.9f, -3765.9f));
        map.setPlayerVkAircraft(player);
    }
    ~MapFixture() { VkSessionState::resetToStartValues(); }

    // The position goes into both the transform and the aircraft's own pos field, so the two agree
    // at the start.
    VkAircraft& aircraft(const std::string& name, const std::string& team, Vec3 pos, float cameraDistance) {
        engine::GameObject& g = scene.createObject(name);
        g.transform().setPosition(pos);
        g.addComponent<engine::RigidBody>().setKinematic(true);
        VkAircraft& a = g.addComponent<VkAircraft>();
        a.vkTeam = team;
        a.pos = pos;
        a.cameraDistance = cameraDistance;
        // Held still: the test sets position, heading and camera distance itself.
        a.setEnabled(false);
        return a;
    }
    // The name must exist in the scene and carry a UiRect, because the results are dereferenced
    // without a check.
    engine::UiRect& rect(const std::string& name) {
        return *scene.find(name)->getComponent<engine::UiRect>();
    }
    engine::UiText& text(const std::string& name) {
        return *scene.find(name)->getComponent<engine::UiText>();
    }
    // Symbol names carry the bare number, unlike the zero-padded tower names: airfield 1 is
    // airfieldPositionSymbol1.
    engine::UiText& airfieldLabel(int n) {
        return *scene.find("airfieldPositionSymbol" + std::to_string(n))
                    ->getComponentInChildren<engine::UiText>(true);
    }
    // A symbol with nothing to show is expected at exactly (2000, 2000), so this tells used
    // symbols from unused ones.
    bool parked(const std::string& name) { return rect(name).position() == Vec2(2000.0f, 2000.0f); }
    void frame() { engine.tick(0.02f); }
};
} // namespace

// Each message moves the zoom one level on, from 1 up to 5 and back to 1. Level 5 hides the map
// root but keeps the 6666 size of level 4, so size alone doesn't tell the two apart.
TEST(VkMapController, ZoomCycleSizesAndVisibility) {
    MapFixture f;
    f.frame();
    EXPECT_EQ(f.rect("MapImage").size(), Vec2(230.0f));
    const struct {
        int level;
        float size;
        bool shown;
    } steps[] = {{2, 666, true}, {3, 2222, true}, {4, 6666, true}, {5, 6666, false}, {1, 230, true}};
    for (const auto& s : steps) {
        f.map.OnMessage("");
        f.frame();
        EXPECT_EQ(f.map.zoomLevel, s.level);
        EXPECT_EQ(f.rect("MapImage").size(), Vec2(s.size)) << s.level;
        EXPECT_EQ(f.scene.find("MapRoot")->activeSelf(), s.shown) << s.level;
    }
}

TEST(VkMapController, EmptyListAndMissionArea) {
    MapFixture f;
    f.frame();
    // The player is counted although the aircraft list is empty.
    EXPECT_EQ(f.text("MapImageText").text(), "Players 1 Zoom 1");
    // With no other aircraft on the list, the nearest distance reads 9999.
    EXPECT_EQ(VkSessionState::closeAircraftDistance, 9999.0f);
    for (int n = 1; n <= 10; ++n) {
        EXPECT_TRUE(f.parked("FriendlyPositionSymbol" + std::to_string(n)));
        EXPECT_TRUE(f.parked("EnemyPositionSymbol" + std::to_string(n)));
    }
    // The mission area is the central half of the scene: 3765.9 / 2 = 1882.95 on each side of the
    // origin.
    EXPECT_NEAR(f.map.getMissionAreaLeft(), -1882.95f, 0.01f);
    EXPECT_NEAR(f.map.getMissionAreaRight(), 1882.95f, 0.01f);
    EXPECT_NEAR(f.map.getMissionAreaTop(), 1882.95f, 0.01f);
    EXPECT_NEAR(f.map.getMissionAreaBottom(), -1882.95f, 0.01f);
    EXPECT_EQ(f.map.internalSceneUL, Vec2(-7531.8f, 0.0f));
    // At level 1 the outline is the central half of the 230-unit image.
    auto* image = f.scene.find("MapImage")->getComponent<VkMapImage>();
    // An assertion that stops the test, since the lines below dereference the outline.
    ASSERT_TRUE(image->topLine && image->topLine->active);
    const Vec2 c = f.rect("MapImage").position();
    // Half of 230 is 115 units across, so each edge lies 57.5 from the image centre.
    EXPECT_NEAR(image->topLine->points[0].x, c.x - 57.5f, 0.01f);
    EXPECT_NEAR(image->topLine->points[1].x, c.x + 57.5f, 0.01f);
    EXPECT_NEAR(image->topLine->points[0].y, c.y + 57.5f, 0.01f);
    EXPECT_NEAR(image->leftLine->points[1].y, c.y - 57.5f, 0.01f);
}

TEST(VkMapController, TenNearestEnemiesGetSymbolsAndFriendsCountApart) {
    MapFixture f;
    std::vector<VkAircraft*> enemies;
    // Distance falls as x grows: E0 is at x 0 with distance 1100, E10 at x 1000 with distance 100.
    // A symbol's map x therefore shows whether the farthest enemy was given one.
    for (int i = 0; i < 11; ++i)
        enemies.push_back(&f.aircraft("E" + std::to_string(i), "BRAVO", Vec3(100.0f * i, 50.0f, 0.0f),
                                      1100.0f - 100.0f * i));
    VkAircraft& friendFar = f.aircraft("F", "ALPHA", Vec3(-500.0f, 50.0f, 0.0f), 5000.0f);
    for (VkAircraft* e : enemies) f.map.addAircraft(e);
    f.map.addAircraft(&friendFar);
    f.frame();
    // Eleven enemies, one friend and the player make 13, so the count isn't limited to the ten
    // enemies with symbols.
    EXPECT_EQ(f.text("MapImageText").text(), "Players 13 Zoom 1");
    EXPECT_EQ(VkSessionState::closeAircraftDistance, 100.0f);
    for (int n = 1; n <= 10; ++n) EXPECT_FALSE(f.parked("EnemyPositionSymbol" + std::to_string(n))) << n;
    // The farthest enemy (E0 at x 0) has no symbol: the map x of every placed enemy is east of x 0.
    const float x0 = f.map.X(0.0f);
    for (int n = 1; n <= 10; ++n)
        EXPECT_GT(f.rect("EnemyPositionSymbol" + std::to_string(n)).position().x, x0);
    // The friend is farther away than every enemy at 5000, yet gets a symbol, because friends and
    // enemies fill separate sets.
    EXPECT_FALSE(f.parked("FriendlyPositionSymbol1"));
    EXPECT_TRUE(f.parked("FriendlyPositionSymbol2"));
    // Destroyed aircraft leave the list at the next purge (every 102 frames).
    enemies[3]->exploded = true;
    // A full purge interval of frames is certain to include one purge, wherever the counter
    // stands. The list then drops from 12 to 11, the player not being on it.
    for (int i = 0; i < 102; ++i) f.frame();
    EXPECT_EQ(f.map.getAircrafts().size(), 11u);
}

// The aircraft is far outside the scene square to the south-east, so its symbol must stop at the
// lower right corner: right edge from corner 3, bottom edge from corner 0.
TEST(VkMapController, LevelOneClampsAtTheImageEdge) {
    MapFixture f;
    VkAircraft& far = f.aircraft("Far", "BRAVO", Vec3(9000.0f, 50.0f, -9000.0f), 10.0f);
    f.map.addAircraft(&far);
    f.frame();
    const auto corners = f.rect("MapImage").corners();
    const Vec2 p = f.rect("EnemyPositionSymbol1").position();
    EXPECT_FLOAT_EQ(p.x, corners[3].x);
    EXPECT_FLOAT_EQ(p.y, corners[0].y);
}

TEST(VkMapController, AirfieldLabelsColoursAndHeading) {
    VkPlayerSettings::CurrentTeam = "ALPHA";
    MapFixture f;
    const struct {
        int level;
        std::string one, ten;
    } cases[] = {{1, "1", "10"}, {2, "01", "10"}, {3, "AF01", "AF10"}, {4, "AF01", "AF10"}};
    // The map starts at level 1, so the first case sends no message and each later one sends one.
    // Level 4 stays set for the checks after the loop.
    for (const auto& c : cases) {
        while (f.map.zoomLevel != c.level) f.map.OnMessage("");
        f.frame();
        EXPECT_EQ(f.airfieldLabel(1).text(), c.one) << c.level;
        EXPECT_EQ(f.airfieldLabel(10).text(), c.ten) << c.level;
    }
    // AF05 is ALPHA's (the player's team): blue; AF09 is BRAVO's: black.
    EXPECT_EQ(f.airfieldLabel(5).color, engine::Vec4(0, 0, 1, 1));
    EXPECT_EQ(f.scene.find("airfieldPositionSymbol9")->getComponent<engine::UiImage>()->color,
              engine::Vec4(0, 0, 0, 1));
    // The text is rounded but not wrapped: 359.6 becomes 360, not 0.
    const struct {
        float heading;
        const char* text;
    } headings[] = {{359.6f, "Heading 360"}, {0.4f, "Heading 0"}, {90.0f, "Heading 90"}};
    for (const auto& h : headings) {
        f.player->heading = h.heading;
        f.frame();
        EXPECT_EQ(f.text("MapImageTextTop").text(), h.text);
        // The symbol turns by the negated, unrounded heading, so 359.6 gives -359.6.
        EXPECT_FLOAT_EQ(f.rect("SelfPositionSymbol").rotation, -h.heading);
    }
}

TEST(VkMapController, ZoomedMapSlidesUnderTheCentredPlayer) {
    MapFixture f;
    f.frame();
    const Vec2 centre = f.rect("MapImage").position();
    f.map.OnMessage("");
    // Only the transform moves here; the aircraft's pos field keeps its old value.
    f.player->transform().setPosition(Vec3(1000.0f, 100.0f, 500.0f));
    f.frame();
    EXPECT_EQ(f.rect("SelfPositionSymbol").position(), centre);
    const Vec2 moved = f.rect("MapImage").position();
    // The player went east and north, so the image slides left and down beneath the fixed symbol.
    EXPECT_LT(moved.x, centre.x);
    EXPECT_LT(moved.y, centre.y);
    // Within 10 canvas units of the centre the image stays where it was.
    f.player->transform().setPosition(Vec3(1.0f, 100.0f, 1.0f));
    f.frame();
    // The image keeps its last slid position; it doesn't return to the centre.
    EXPECT_EQ(f.rect("MapImage").position(), moved);
}

TEST(VkMapController, ATowerThatAppearsLaterIsStillPlaced) {
    // Made under its own name after the map started, or made under another name and renamed.
    for (const bool renamed : {false, true}) {
        MapFixture f(false);
        // These frames let lookups run while no tower exists, so the tower must be found by a
        // later retry.
        for (int i = 0; i < 3; ++i) f.frame();
        const Vec3 at(900.0f, 20.0f, -700.0f);
        const Vec2 expected(f.map.X(at.x), f.map.Y(at.z));
        // Guards the final check: if the symbol already stood at the target, equality would prove
        // nothing.
        ASSERT_NE(f.rect("airfieldPositionSymbol3").position(), expected);
        engine::GameObject& t = f.scene.createObject(renamed ? "Shed" : "TowerAF03");
        t.transform().setPosition(at);
        if (renamed) t.name = "TowerAF03";
        // Waiting one whole retry interval covers the next lookup whatever the counter's phase.
        for (int i = 0; i < VkMapController::LOOKUP_RETRY_FRAMES; ++i) f.frame();
        EXPECT_EQ(f.rect("airfieldPositionSymbol3").position(), expected) << "renamed " << renamed;
        // The others are still missing and their symbols stay where they were.
        EXPECT_NE(f.rect("airfieldPositionSymbol4").position(), expected);
    }
}
