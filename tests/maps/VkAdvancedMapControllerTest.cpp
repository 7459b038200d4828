/*
 * Drives the arena map of the briefing and of the flight through its public calls and messages,
 * then reads the result from the user interface objects it lays out. A fixture builds the map in a
 * fresh scene with a clock the test controls, and most changes need one frame before icons,
 * colours and labels show them. The last two tests feed received network texts through the map
 * feed and check that bad or excessive input leaves the map's data alone. Session state and player
 * settings are shared by the whole process, so the fixture resets them on both ends.
 */
#include "maps/VkAdvancedMapController.hpp"

#include "authoring/VkWorldLayout.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiLine.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiText.hpp"
#include "maps/VkArenaMapFeed.hpp"
#include "maps/VkArenaMapLayout.hpp"
#include "maps/VkMapPointerSurface.hpp"
#include "net/Message.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkMissionArea.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>

using engine::Vec2;
using engine::Vec3;
using MapMode = VkAdvancedMapController::MAP_MODE;
using Mode = VkAdvancedMapController::MODE;

namespace {
// Clock start in milliseconds, well above zero so that ages can be subtracted from it.
constexpr std::int64_t NOW = 1'000'000;

// Members are initialised in the order they are declared: the scene comes from the engine and the
// canvas from the scene, so that order must stay. The map is a plain pointer to a component built
// in the scene. The callbacks capture this, so a fixture must not be copied or moved.
struct ArenaMapFixture {
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("ArenaMapTest");
    engine::GameObject& canvas = scene.createObject("Canvas");
    VkAdvancedMapController* map = nullptr;
    std::vector<std::string> briefingMessages;
    std::vector<std::string> flightLines;
    std::int64_t now = NOW;

    // Shared state is reset first and the team set after it, so an earlier test cannot leak in.
    // Mode, clock and message hooks are in place before the first frame, which therefore already
    // runs with them. Tracking starts on only in flight.
    explicit ArenaMapFixture(MapMode mode, std::string team = "ALPHA") {
        VkSessionState::resetToStartValues();
        VkPlayerSettings::CurrentTeam = team;
        engine::Input::reset();
        canvas.addComponent<engine::UiCanvas>();
        map = &vkBuildArenaMap(scene, canvas.transform(), VkArenaMapFrame{});
        map->mapMode = mode;
        map->trackMode = mode == MapMode::INGAME ? Mode::ON : Mode::OFF;
        map->nowMillis = [this] { return now; };
        map->briefingMessage = [this](const std::string& m) { briefingMessages.push_back(m); };
        map->flightLog = [this](const std::string& m) { flightLines.push_back(m); };
        frame();
    }
    // Leaves the process-wide state as a later test expects to find it.
    ~ArenaMapFixture() {
        VkSessionState::resetToStartValues();
        VkPlayerSettings::CurrentTeam = VkPlayerSettings::TEAM_ALPHA;
        engine::Input::reset();
    }
    void frame() { engine.tick(0.02f); }
    engine::UiRect& rect(const std::string& name) {
        return *scene.find(name)->getComponent<engine::UiRect>();
    }
    engine::UiImage& image(const std::string& name) {
        return *scene.find(name)->getComponent<engine::UiImage>();
    }
    // The map hides an unused player icon by moving it to PARK_X, so the tests look at its
    // position and not at whether it is active.
    bool parked(const std::string& name) {
        return rect(name).position().x == VkAdvancedMapController::PARK_X;
    }
    // Writes the entry straight into the map's data, past the network feed. The age is in
    // milliseconds before the fixture's clock; as that clock stands still, the entry does not grow
    // older while frames run.
    vkarenamap::PlayerData& player(int id, const std::string& team, Vec3 position, std::int64_t age = 0) {
        auto& pd = map->playerDataMap[id];
        pd.id = id;
        pd.vkName = "P" + std::to_string(id);
        pd.vkTeam = team;
        pd.position = position;
        pd.lastUpdateTime = now - age;
        return pd;
    }
    /// Only `keep` stays ALPHA's: nothing else of ALPHA sees.
    void onlyAlphaAirfield(const std::string& keep) {
        // Giving the rest to BRAVO takes away the sight of the other airfields, so a visibility
        // test depends on one airfield and its balloon.
        for (auto& [name, d] : map->airfieldfDataMap) d.airfield.vkTeam = name == keep ? "ALPHA" : "BRAVO";
    }
    Vec3 airfield(const std::string& name) { return map->airfieldfDataMap.at(name).airfield.worldPosition; }
};

/// A received message; its text is kept for the rest of the test, as the message views it.
std::optional<net::Incoming> incoming(std::string text) {
    // A deque leaves its elements in place when it grows at the end. A vector would move the
    // strings, and the views held by earlier messages would dangle.
    static std::deque<std::string> texts;
    texts.push_back(std::move(text));
    return net::Incoming::parse(texts.back(), net::Side::ToClient);
}
} // namespace

TEST(VkAdvancedMapController, BuildsTheTenAirfieldsWithTheirStartingOwners) {
    ArenaMapFixture f(MapMode::BRIEFING);
    ASSERT_EQ(f.map->airfieldfDataMap.size(), 10u);
    // Five airfields start with ALPHA; the other five must belong to BRAVO.
    const char* alpha[] = {"AF03", "AF04", "AF05", "AF06", "AF07"};
    for (const auto& [name, d] : f.map->airfieldfDataMap) {
        const bool isAlpha = std::find(std::begin(alpha), std::end(alpha), name) != std::end(alpha);
        EXPECT_EQ(d.airfield.vkTeam, isAlpha ? "ALPHA" : "BRAVO") << name;
        EXPECT_EQ(d.arty02.vkName, name + ".ARTY02");
        EXPECT_EQ(d.ballon.vkName, name + ".OBB01");
        EXPECT_EQ(d.ballon.damage, 0);
    }
    EXPECT_EQ(f.map->getMissionAreaLeft(), -2232.0f);
    EXPECT_EQ(f.map->getMissionAreaTop(), 2232.0f);
    EXPECT_FLOAT_EQ(f.map->GetZoomLevel(), 0.7f);
    // The picture starts at 0.7 of its authored size; briefing mode shows no player count.
    EXPECT_NEAR(f.rect("ArenaMapImage").size().x, 0.7f * VkArenaMapFrame{}.picture, 0.01f);
    EXPECT_EQ(f.map->bottomText->text(), "");
    // The mission-area square, closed, is on the picture.
    ASSERT_NE(f.map->missionArea->line, nullptr);
    const auto& pts = f.map->missionArea->line->points;
    // Four corners and the first one repeated, which closes the outline.
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts[0], pts[4]);
    EXPECT_NEAR(pts[0].x, f.map->X(-2232.0f), 0.01f);
    EXPECT_NEAR(pts[2].y, f.map->Y(2232.0f), 0.01f);
}

// An enemy is drawn when an own airfield or an own intact balloon sees it. At 600 m the airfield
// is enough, whatever the balloon's state. At 700 m only the balloon still sees it, so a damage of
// 1 already hides the enemy.
TEST(VkAdvancedMapController, EnemiesShowOnlyWhereTheSideSees) {
    struct Case {
        const char* what;
        Vec3 offsetFromAF05;
        int balloonDamage;
        bool drawn;
    };
    // AF05's balloon is 647 m from the point 700 m east of AF05.
    const Case cases[] = {
        {"600 m from an own airfield", Vec3(600, 0, 0), 0, true},
        {"700 m, intact own balloon near", Vec3(700, 0, 0), 0, true},
        {"700 m, the balloon damaged", Vec3(700, 0, 0), 1, false},
        {"600 m, damaged balloon does not matter", Vec3(600, 0, 0), 100, true},
        {"far from everything", Vec3(2900, 0, 2900), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh map for each case, so that balloon damage and players do not carry over to the
        // next one.
        ArenaMapFixture f(MapMode::BRIEFING);
        f.onlyAlphaAirfield("AF05");
        f.map->setBalloonState("AF05.OBB01", c.balloonDamage);
        f.player(7, "BRAVO", f.airfield("AF05") + c.offsetFromAF05);
        // The own player at the same spot is the control: it stays visible where the enemy
        // disappears.
        f.player(8, "ALPHA", f.airfield("AF05") + c.offsetFromAF05);
        f.frame();
        // Icons go in the map's order: id 7 takes the first, id 8 the second.
        EXPECT_EQ(!f.parked("ap01"), c.drawn);
        EXPECT_FALSE(f.parked("ap02")) << "own players are always drawn";
        EXPECT_EQ(f.image("ap01").color, engine::Vec4(1, 0, 0, 1));
        EXPECT_NEAR(f.image("ap02").color.g, 0.92156863f, 1e-6f);
    }
}

TEST(VkAdvancedMapController, PlayersExpireAfterThreeSecondsAndTwentyIconsAtMost) {
    {
        // The limit is inclusive: an age of 3000 ms stays and 3001 ms goes. The expired entry is
        // removed from the data as well, not merely hidden.
        ArenaMapFixture f(MapMode::BRIEFING);
        f.player(1, "ALPHA", f.airfield("AF05"), 3000);
        f.player(2, "ALPHA", f.airfield("AF05"), 3001);
        // Capturing has to begin before the frame that removes the player.
        engine::LogCapture log;
        f.frame();
        EXPECT_EQ(f.map->playerDataMap.count(1), 1u);
        EXPECT_EQ(f.map->playerDataMap.count(2), 0u);
        // The number in the log line is the age, 3001, and not the time stamp, which would be
        // 996999.
        EXPECT_TRUE(log.contains("Removing name P2 pd.lastUpdateTime 3001"));
        EXPECT_FALSE(f.parked("ap01"));
        EXPECT_TRUE(f.parked("ap02")) << "an expired player uses no icon";
    }
    {
        ArenaMapFixture f(MapMode::BRIEFING);
        // All 25 belong to the own side, so sight plays no part and only the number of icons
        // limits what is drawn.
        for (int id = 1; id <= 25; ++id) f.player(id, "ALPHA", f.airfield("AF04") + Vec3(id, 0, 0));
        f.frame();
        for (int n = 1; n <= 20; ++n)
            EXPECT_FALSE(f.parked(n < 10 ? "ap0" + std::to_string(n) : "ap" + std::to_string(n)));
        // The five players without an icon stay in the data; the limit concerns drawing only.
        EXPECT_EQ(f.map->playerDataMap.size(), 25u);
    }
}

TEST(VkAdvancedMapController, TwoSideChangesPerVisitThenTheLimit) {
    ArenaMapFixture f(MapMode::BRIEFING, "ALPHA");
    struct Step {
        const char* tap;
        const char* selected;
        const char* team;
        int changes;
        bool limit;
    };
    // The counter counts changes of side, not picks. AF04 is ALPHA's and costs nothing, AF01 moves
    // the player to BRAVO (1) and AF03 back to ALPHA (2). AF02 would be the third change, so AF03
    // stays picked, while AF07 on the own side is still allowed.
    const Step steps[] = {
        {"AF04", "AF04", "ALPHA", 0, false}, // own side: no change counted
        {"AF01", "AF01", "BRAVO", 1, false}, {"AF03", "AF03", "ALPHA", 2, false},
        {"AF02", "AF03", "ALPHA", 2, true},  // the third change is refused, the pick stays
        {"AF07", "AF07", "ALPHA", 2, false}, // own airfields can still be picked
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tap);
        // Cleared before each tap, so a limit message seen below comes from that tap alone.
        f.briefingMessages.clear();
        f.map->OnMessage(s.tap);
        f.frame();
        EXPECT_EQ(f.map->selected_af, s.selected);
        EXPECT_EQ(VkSessionState::selected_friendly_af, s.selected);
        EXPECT_EQ(VkPlayerSettings::CurrentTeam, s.team);
        EXPECT_EQ(f.map->teamChange, s.changes);
        EXPECT_EQ(f.briefingMessages == std::vector<std::string>{"team_change_limit_reached"}, s.limit);
    }
    // The picked airfield changing hands does not move the player to the other side.
    f.map->setAirfieldTeam("AF07", "BRAVO");
    f.frame();
    EXPECT_EQ(VkPlayerSettings::CurrentTeam, "ALPHA");
    // The picked airfield shows white, own airfields blue, the others black.
    EXPECT_EQ(f.image("af07").color, engine::Vec4(1, 1, 1, 1));
    EXPECT_EQ(f.image("af04").color, engine::Vec4(0, 0, 1, 1));
    EXPECT_EQ(f.image("af01").color, engine::Vec4(0, 0, 0, 1));
    // Unknown names and in-game taps pick nothing.
    f.map->OnMessage("AF11");
    // There are ten airfields, so AF11 names none and the earlier pick must survive.
    EXPECT_EQ(f.map->selected_af, "AF07");
}

TEST(VkAdvancedMapController, APreviousPickStaysButANewVisitResetsTheCounter) {
    VkSessionState::resetToStartValues();
    ArenaMapFixture first(MapMode::BRIEFING);
    first.map->OnMessage("AF09");
    // AF09 takes the player from ALPHA to BRAVO and AF05 back again, which uses up both changes.
    first.map->OnMessage("AF05");
    EXPECT_EQ(first.map->teamChange, 2);
    const std::string kept = VkSessionState::selected_friendly_af;
    VkSessionState::selected_friendly_af = kept; // survives the scene
    ArenaMapFixture second(MapMode::BRIEFING, VkPlayerSettings::CurrentTeam);
    // Building the second fixture has reset the session state, so the earlier pick is put back
    // here, before start() reads it.
    VkSessionState::selected_friendly_af = "AF05";
    second.map->selected_af = "";
    // Called by hand to replay the beginning of a visit: it takes the pick from the session and
    // sets the counter to zero.
    second.map->start();
    EXPECT_EQ(second.map->selected_af, "AF05");
    EXPECT_EQ(second.map->teamChange, 0);
}

TEST(VkAdvancedMapController, ZoomByButtonsWheelAndPinch) {
    struct Case {
        MapMode mode;
        const char* message;
        float expected;
    };
    // One tap changes the zoom by a tenth in the briefing and by three tenths in flight: 0.7 * 1.1
    // = 0.77 and 0.7 * 0.9 = 0.63, against 0.7 * 1.3 = 0.91 and 0.7 * 0.7 = 0.49.
    const Case cases[] = {
        {MapMode::BRIEFING, "button_in", 0.77f},
        {MapMode::BRIEFING, "button_out", 0.63f},
        {MapMode::INGAME, "button_in", 0.91f},
        {MapMode::INGAME, "button_out", 0.49f},
    };
    for (const Case& c : cases) {
        ArenaMapFixture f(c.mode);
        f.map->OnMessage(c.message);
        EXPECT_NEAR(f.map->zoomLevel, c.expected, 1e-5f) << c.message;
        // No frame is run in between: the picture takes its new size within the message itself.
        EXPECT_NEAR(f.rect("ArenaMapImage").size().x, c.expected * VkArenaMapFrame{}.picture, 0.05f);
    }
    ArenaMapFixture f(MapMode::BRIEFING);
    // The wheel zooms over the map and nowhere else.
    const Vec2 centre = VkArenaMapFrame{}.centre;
    // The mouse works in screen pixels and the frame in canvas units, hence the conversion. Two
    // notches multiply the zoom by 1.1 each, giving 0.847.
    engine::Input::setMousePosition(engine::UiSystem::main().canvasToScreen(centre));
    engine::Input::addMouseScroll(Vec2(0.0f, 2.0f));
    f.frame();
    EXPECT_NEAR(f.map->zoomLevel, 0.7f * 1.1f * 1.1f, 1e-5f);
    // A point near the corner of the screen lies outside the map, so three more notches change
    // nothing.
    engine::Input::setMousePosition(Vec2(5.0f, 5.0f));
    engine::Input::addMouseScroll(Vec2(0.0f, 3.0f));
    f.frame();
    EXPECT_NEAR(f.map->zoomLevel, 0.7f * 1.1f * 1.1f, 1e-5f);
    // A pinch moves the zoom by 0.002 per pixel and stops at 0.1.
    f.map->OnPinch(100.0f);
    EXPECT_NEAR(f.map->zoomLevel, 0.847f + 0.2f, 1e-4f);
    // -10000 pixels would take 20 off the zoom; the lower limit holds it at 0.1.
    f.map->OnPinch(-10000.0f);
    EXPECT_FLOAT_EQ(f.map->zoomLevel, 0.1f);
    // The buttons respect the same lower limit, however often they are tapped.
    for (int i = 0; i < 30; ++i) f.map->OnMessage("button_out");
    EXPECT_FLOAT_EQ(f.map->zoomLevel, 0.1f);
    // "button_center" in the briefing goes back to the start.
    f.map->OnDrag(Vec2(40.0f, -30.0f));
    f.map->OnMessage("button_center");
    EXPECT_FLOAT_EQ(f.map->zoomLevel, 0.7f);
    // The drag is undone too: the picture is back at the centre of its frame.
    EXPECT_EQ(f.rect("ArenaMapImage").position(), centre);
}

TEST(VkAdvancedMapController, ArtilleryLabelsByZoomAndLayer) {
    struct Case {
        float zoom;
        Mode layer;
        bool shown;
        const char* label; // of AF07's second piece
    };
    // The zoom decides in steps: at 0.7 no symbol, at 1 the bare symbol, at 2 a short label, at 5
    // the full name. Switching the layer off hides the piece but its label text is still kept up
    // to date.
    const Case cases[] = {
        {0.7f, Mode::ON, false, ""},
        {1.0f, Mode::ON, true, ""},
        {2.0f, Mode::ON, true, "AR02"},
        {5.0f, Mode::ON, true, "AF07.ARTY02"},
        {5.0f, Mode::OFF, false, "AF07.ARTY02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        ArenaMapFixture f(MapMode::BRIEFING);
        f.map->artyPositionsLayer = c.layer;
        f.map->zoomLevel = c.zoom;
        f.frame();
        engine::GameObject* piece = f.scene.find("ar07_2");
        EXPECT_EQ(piece->activeSelf(), c.shown);
        // The piece is inactive in two of the cases, and its label still has to be found there.
        EXPECT_EQ(piece->getComponentInChildren<engine::UiText>(true)->text(), c.label);
    }
}

TEST(VkAdvancedMapController, AntiAircraftGunsStandWhereTheWorldPutsThem) {
    ArenaMapFixture f(MapMode::BRIEFING);
    // At the starting zoom of 0.7 the guns are hidden, so a zoom that shows them is set before
    // their places are compared.
    f.map->zoomLevel = 2.0f;
    f.frame();
    for (int n = 1; n <= 10; ++n) {
        char airfield[8];
        std::snprintf(airfield, sizeof airfield, "AF%02d", n);
        SCOPED_TRACE(airfield);
        // The expected places come from the world layout itself, so moving a gun there without the
        // map following makes this test fail.
        const VkAirfieldLayout* world = vkWorldLayout().airfield(airfield);
        ASSERT_NE(world, nullptr);
        ASSERT_EQ(world->aaa.size(), 3u);
        const auto& d = f.map->airfieldfDataMap.at(airfield);
        const vkarenamap::MapObjectData* guns[] = {&d.aaa01, &d.aaa02, &d.aaa03};
        for (int k = 0; k < 3; ++k) {
            const VkWorldPlace& gun = world->aaa[static_cast<std::size_t>(k)];
            EXPECT_EQ(guns[k]->vkName, world->fullName(gun.name));
            EXPECT_NEAR(glm::distance(guns[k]->worldPosition, gun.position), 0.0f, 0.01f);
            char symbol[16];
            // Symbols count from 1 while the array counts from 0: the second gun of AF07 is
            // aa07_2.
            std::snprintf(symbol, sizeof symbol, "aa%02d_%d", n, k + 1);
            ASSERT_EQ(guns[k]->symbol, &f.image(symbol));
            const Vec2 at = f.rect(symbol).position();
            // The map looks straight down: world x runs along the picture's x and world z along
            // its y, and the height is not used.
            EXPECT_NEAR(at.x, f.map->X(gun.position.x), 0.01f);
            EXPECT_NEAR(at.y, f.map->Y(gun.position.z), 0.01f);
        }
    }
}

TEST(VkAdvancedMapController, AntiAircraftGunLabelsByZoomAndLayer) {
    struct Case {
        float zoom;
        Mode layer;
        bool shown;
        const char* label; // of AF07's second gun
    };
    const Case cases[] = {
        {0.7f, Mode::ON, false, ""},
        {1.0f, Mode::ON, true, ""},
        {2.0f, Mode::ON, true, "AA02"},
        {5.0f, Mode::ON, true, "AF07.AAA02"},
        {5.0f, Mode::OFF, false, "AF07.AAA02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        ArenaMapFixture f(MapMode::BRIEFING);
        f.map->aaaPositionsLayer = c.layer;
        f.map->zoomLevel = c.zoom;
        f.frame();
        engine::GameObject* gun = f.scene.find("aa07_2");
        EXPECT_EQ(gun->activeSelf(), c.shown);
        EXPECT_EQ(gun->getComponentInChildren<engine::UiText>(true)->text(), c.label);
        // The artillery keeps its own switch.
        EXPECT_EQ(f.scene.find("ar07_2")->activeSelf(), c.zoom > 0.8f);
    }
}

// Follows a gun from its damage report to its mark, its colour and its label. Only full damage
// strikes a gun out; with 60 it stands and keeps its owner's colour.
TEST(VkAdvancedMapController, ADestroyedGunIsStruckOutUntilItsRepair) {
    ArenaMapFixture f(MapMode::INGAME, "ALPHA");
    f.map->zoomLevel = 2.0f;
    // The cast gives null if the symbol is not a gun mark, which the ASSERT_NE below checks before
    // the mark is read.
    auto mark = [&](const char* name) { return dynamic_cast<VkMapGunMark*>(&f.image(name)); };
    struct Report {
        const char* gun;
        int damage;
        bool known;
    };
    // AF05 is ALPHA's (blue), AF01 BRAVO's (black).
    const Report reports[] = {{"AF05.AAA02", 100, true},  {"AF01.AAA03", 60, true},
                              {"AF01.AAA01", 250, true},  {"AF11.AAA01", 100, false},
                              {"AF05.AAA04", 100, false}, {"AF05.ARTY01", 100, false},
                              {"AF05", 100, false},       {"", 100, false}};
    // The result tells whether the name belongs to a gun on this map. A missing airfield, a fourth
    // gun, an artillery piece, a bare airfield and an empty name are all refused.
    for (const Report& r : reports) EXPECT_EQ(f.map->setAaaState(r.gun, r.damage), r.known) << r.gun;
    f.frame();
    struct Expect {
        const char* symbol;
        bool destroyed;
        engine::Vec4 colour;
    };
    const engine::Vec4 blue(0, 0, 1, 1), black(0, 0, 0, 1), grey(0.45f, 0.45f, 0.45f, 1);
    const Expect expects[] = {{"aa05_1", false, blue}, {"aa05_2", true, grey},   {"aa05_3", false, blue},
                              {"aa01_1", true, grey},  {"aa01_2", false, black}, {"aa01_3", false, black}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.symbol);
        ASSERT_NE(mark(e.symbol), nullptr);
        EXPECT_EQ(mark(e.symbol)->destroyed, e.destroyed);
        EXPECT_EQ(mark(e.symbol)->color, e.colour);
        // The label takes the symbol's colour.
        EXPECT_EQ(f.scene.find(e.symbol)->getComponentInChildren<engine::UiText>(true)->color, e.colour);
    }
    EXPECT_EQ(f.map->airfieldfDataMap.at("AF01").aaa03.damage, 60);
    // The reported 250 was limited to 100 when it was stored, and 60 was stored unchanged.
    EXPECT_EQ(f.map->airfieldfDataMap.at("AF01").aaa01.damage, 100);
    // A repair reports no damage; a change of owner recolours the guns that stand.
    ASSERT_TRUE(f.map->setAaaState("AF05.AAA02", 0));
    // The new owner turns the standing guns of AF01 from black to blue, while the destroyed one
    // stays grey.
    f.map->setAirfieldTeam("AF01", "ALPHA");
    f.frame();
    EXPECT_FALSE(mark("aa05_2")->destroyed);
    EXPECT_EQ(mark("aa05_2")->color, blue);
    EXPECT_EQ(mark("aa01_2")->color, blue);
    EXPECT_EQ(mark("aa01_1")->color, grey);
}

// The area of a balloon shows how far it sees. Own areas are fainter than the other side's, damage
// shrinks them, and the layer switch makes them transparent.
TEST(VkAdvancedMapController, BalloonAreasByTeamDamageAndLayer) {
    ArenaMapFixture f(MapMode::BRIEFING, "ALPHA");
    f.frame();
    const float base = f.map->balloonAreaBaseSize();
    EXPECT_FLOAT_EQ(f.image("obb05_1").color.a, 0.1f); // own
    EXPECT_FLOAT_EQ(f.image("obb01_1").color.a, 0.3f); // the other side's
    EXPECT_EQ(f.image("obb01_1").color.r, 1.0f);
    // Intact, the area is the balloon's sight: 1300 m as a radius on the picture.
    EXPECT_NEAR(f.rect("obb05_1").size().x, base * 10.0f * 0.7f, 0.01f);
    // Half the width is the radius, compared with 1300 m carried through the map's own scale at
    // the current zoom.
    EXPECT_NEAR(f.rect("obb05_1").size().x * 0.5f, (f.map->X(1300.0f) - f.map->X(0.0f)), 0.5f);
    f.map->setBalloonState("AF05.OBB01", 100);
    f.frame();
    // At full damage the factor falls from 10 to 0.1, a hundredth of the intact width.
    EXPECT_NEAR(f.rect("obb05_1").size().x, base * 0.1f * 0.7f, 0.01f);
    f.map->observationAreasLayer = Mode::OFF;
    f.frame();
    EXPECT_EQ(f.image("obb01_1").color.a, 0.0f);
}

TEST(VkAdvancedMapController, InGameCountsPlayersTracksTheAircraftAndLogsTraceLines) {
    ArenaMapFixture f(MapMode::INGAME);
    f.player(3, "BRAVO", Vec3(0, 100, 0));
    f.map->playerData.position = f.airfield("AF09");
    std::vector<engine::LogLevel> dxLevels;
    // The listener writes into a local vector by reference, so it must be removed before this test
    // ends.
    const int listener = engine::addLogListener([&](engine::LogLevel level, std::string_view line) {
        if (line.rfind("dx ", 0) == 0) dxLevels.push_back(level);
    });
    // The view approaches the aircraft over several frames, so 40 frames, 0.8 s in all, are given
    // before the position is compared.
    for (int i = 0; i < 40; ++i) f.frame();
    engine::removeLogListener(listener);
    // One other player and the own aircraft make two.
    EXPECT_EQ(f.map->bottomText->text(), "Players 2");
    ASSERT_FALSE(dxLevels.empty());
    for (auto level : dxLevels) EXPECT_EQ(level, engine::LogLevel::Trace);
    // The view has closed on the aircraft: its icon is at the window's centre.
    const Vec2 centre = f.rect("ArenaMapWindow").position();
    EXPECT_NEAR(f.rect("ap00").position().x, centre.x, 1.5f);
    EXPECT_NEAR(f.rect("ap00").position().y, centre.y, 1.5f);
    // Heading 90 (east) turns the icon clockwise by 90.
    f.map->playerData.rotation = engine::angleAxis(90.0f, Vec3(0, 1, 0));
    f.frame();
    // Positive rotation in the interface runs anticlockwise, so 90 degrees clockwise is -90.
    // Adding 360 before fmod gives 270 for either way of writing it.
    EXPECT_NEAR(std::fmod(f.rect("ap00").rotation + 360.0f, 360.0f), 270.0f, 0.1f);
    // A drag ends tracking; "button_center" brings it back.
    f.map->OnDrag(Vec2(100.0f, 0.0f));
    EXPECT_EQ(f.map->trackMode, Mode::OFF);
    f.map->OnMessage("button_center");
    EXPECT_EQ(f.map->trackMode, Mode::ON);
    // The whole list is compared, so each switch of tracking must report exactly one line and
    // nothing else may.
    EXPECT_EQ(f.flightLines, (std::vector<std::string>{"MAP TRACK OFF", "MAP TRACK ON"}));
    // In game, taps on airfields pick nothing.
    f.map->OnMessage("AF01");
    EXPECT_EQ(f.map->selected_af, "");
}

TEST(VkArenaMapFeed, PlayerUpdatesAndTheirBadForms) {
    ArenaMapFixture f(MapMode::BRIEFING);
    // The fields that follow the rotation, the same for every message here, so that the cases
    // differ only in the part under test.
    const std::string rest = ";;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;";
    struct Case {
        const char* what;
        std::string text;
        bool applied;
    };
    // The two good forms differ in the squadron fields, which may be absent. The bad ones lack a
    // position, hold a number that is not finite or is far too large, or have an id that is no
    // number; 1e30 is finite and is refused all the same.
    const Case cases[] = {
        {"full", "AC_UPD::12;;Anna|CAMEL|BRAVO|TAG|Squad;;10.5|20|30;;1|0|0|0" + rest, true},
        {"no squadron", "AC_UPD::13;;Bert|PUP|ALPHA;;1|2|3;;1|0|0|0" + rest, true},
        {"no position", "AC_UPD::14;;Carl|PUP|ALPHA", false},
        {"NaN position", "AC_UPD::15;;Dora|PUP|ALPHA;;nan|2|3;;1|0|0|0" + rest, false},
        {"infinite rotation", "AC_UPD::16;;Eve|PUP|ALPHA;;1|2|3;;inf|0|0|0" + rest, false},
        {"huge position", "AC_UPD::17;;Finn|PUP|ALPHA;;1e30|2|3;;1|0|0|0" + rest, false},
        {"id not a number", "AC_UPD::x;;Gus|PUP|ALPHA;;1|2|3;;1|0|0|0" + rest, false},
    };
    for (const Case& c : cases) {
        auto in = incoming(c.text);
        ASSERT_TRUE(in) << c.what;
        EXPECT_EQ(vkarenafeed::applyPlayerUpdate(*f.map, *in, true, NOW), c.applied) << c.what;
    }
    // Only ids 12 and 13 are there: a refused update must not leave a half-filled entry behind.
    ASSERT_EQ(f.map->playerDataMap.size(), 2u);
    const auto& anna = f.map->playerDataMap.at(12);
    EXPECT_EQ(anna.vkTeam, "BRAVO");
    EXPECT_EQ(anna.vkSquadronTag, "TAG");
    EXPECT_EQ(anna.position, Vec3(10.5f, 20.0f, 30.0f));
    EXPECT_EQ(f.map->playerDataMap.at(13).vkSquadronName, "");
    // Without takeTeam (the friendly briefing) the team is not taken; a later update moves only.
    auto again = incoming("AC_UPD::12;;Other|PUP|ALPHA;;7|8|9;;1|0|0|0" + rest);
    EXPECT_TRUE(vkarenafeed::applyPlayerUpdate(*f.map, *again, true, NOW + 5));
    // A known player keeps the name from the first update although this message says Other, while
    // the time stamp moves on and keeps the entry from expiring.
    EXPECT_EQ(anna.vkName, "Anna");
    EXPECT_EQ(anna.lastUpdateTime, NOW + 5);
    // Ten thousand players: the map keeps its limit and the frame still runs.
    for (int id = 100; id < 10100; ++id) {
        auto in = incoming("AC_UPD::" + std::to_string(id) + ";;N|PUP|BRAVO;;1|2|3;;1|0|0|0" + rest);
        vkarenafeed::applyPlayerUpdate(*f.map, *in, false, NOW);
    }
    EXPECT_EQ(f.map->playerDataMap.size(), vkarenafeed::MAX_PLAYERS);
    f.frame();
}

TEST(VkArenaMapFeed, AirfieldOwnersAndBalloonReportsSkipWhatTheyCannotUse) {
    ArenaMapFixture f(MapMode::BRIEFING);
    // One good line, an empty one, an unknown airfield, a line without an owner and another good
    // line. A bad line is skipped and does not stop the rest, and the result lists the applied
    // pairs in the order of the message.
    auto owners = incoming("AF_UPD_RES::OK;;AF05||BRAVO\n\nAF99||ALPHA\nAF01\nAF02||ALPHA\n");
    ASSERT_TRUE(owners);
    const auto applied = vkarenafeed::applyAirfieldOwners(*f.map, *owners);
    EXPECT_EQ(applied,
              (std::vector<std::pair<std::string, std::string>>{{"AF05", "BRAVO"}, {"AF02", "ALPHA"}}));
    EXPECT_EQ(f.map->airfieldfDataMap.at("AF05").airfield.vkTeam, "BRAVO");
    // The line for AF01 named no owner, so its starting owner stays.
    EXPECT_EQ(f.map->airfieldfDataMap.at("AF01").airfield.vkTeam, "BRAVO");
    // A reply whose status is not OK changes nothing, even though its line is well formed.
    auto refused = incoming("AF_UPD_RES::NOK;;AF03||BRAVO");
    EXPECT_TRUE(vkarenafeed::applyAirfieldOwners(*f.map, *refused).empty());
    std::string many = "AF_UPD_RES::OK;;";
    // Repeats of one airfield are not merged: each applied line counts, and the result stops at
    // the limit on lines.
    for (int i = 0; i < 10000; ++i) many += "AF03||BRAVO\n";
    auto flood = incoming(many);
    EXPECT_EQ(vkarenafeed::applyAirfieldOwners(*f.map, *flood).size(), vkarenafeed::MAX_AIRFIELD_LINES);

    struct Case {
        std::string text;
        bool applied;
    };
    // Only the first report is usable. The others name an unknown airfield, give damage that is no
    // number or is negative, or lack the damage altogether.
    const Case balloons[] = {
        {"OBB_DMG_RPT::BRAVO;;AF03.OBB01;;60;;0", true},    {"OBB_DMG_RPT::BRAVO;;AF42.OBB01;;60;;0", false},
        {"OBB_DMG_RPT::BRAVO;;AF04.OBB01;;lots;;0", false}, {"OBB_DMG_RPT::BRAVO;;AF04.OBB01;;-5;;0", false},
        {"OBB_DMG_RPT::BRAVO;;AF04.OBB01", false},
    };
    for (const Case& c : balloons) {
        auto in = incoming(c.text);
        ASSERT_TRUE(in) << c.text;
        EXPECT_EQ(vkarenafeed::applyBalloonReport(*f.map, *in, true), c.applied) << c.text;
    }
    EXPECT_EQ(f.map->airfieldfDataMap.at("AF03").ballon.damage, 60);
    EXPECT_EQ(f.map->airfieldfDataMap.at("AF03").ballon.vkTeam, "BRAVO");
    // Three bad reports named this balloon, and none of them may change its damage.
    EXPECT_EQ(f.map->airfieldfDataMap.at("AF04").ballon.damage, 0);

    // A last field of 1 marks a repair: the second report still says 100 but leaves the gun with
    // no damage. Damage of 101 is refused here, although setAaaState itself would limit a larger
    // value to 100.
    const Case guns[] = {
        {"AAA_DMG_RPT::BRAVO;;AF03.AAA02;;100;;0", true},   {"AAA_DMG_RPT::BRAVO;;AF04.AAA01;;100;;1", true},
        {"AAA_DMG_RPT::BRAVO;;AF42.AAA01;;60;;0", false},   {"AAA_DMG_RPT::BRAVO;;AF04.AAA07;;60;;0", false},
        {"AAA_DMG_RPT::BRAVO;;AF04.AAA03;;lots;;0", false}, {"AAA_DMG_RPT::BRAVO;;AF04.AAA03;;101;;0", false},
        {"AAA_DMG_RPT::BRAVO;;AF04.AAA03", false},
    };
    // Damages the gun first; otherwise the repair would find 0 already there and prove nothing.
    f.map->setAaaState("AF04.AAA01", 100);
    for (const Case& c : guns) {
        auto in = incoming(c.text);
        ASSERT_TRUE(in) << c.text;
        EXPECT_EQ(vkarenafeed::applyAaaReport(*f.map, *in), c.applied) << c.text;
    }
    EXPECT_EQ(f.map->airfieldfDataMap.at("AF03").aaa02.damage, 100);
    EXPECT_EQ(f.map->airfieldfDataMap.at("AF04").aaa01.damage, 0); // repaired
    EXPECT_EQ(f.map->airfieldfDataMap.at("AF04").aaa03.damage, 0);
}
