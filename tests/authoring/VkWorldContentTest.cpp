/*
 * Checks the static content of the world: the layout text, the terrain made from it, the aircraft
 * visuals and the templates for ground objects. The layout is the reference for the terrain tests,
 * which compare its positions with the height function; that function is in turn the reference for
 * the collider grid and the tile samples built into a scene. So when several of these tests fail
 * together, the layout and the height function are the first places to look. The template tests
 * instantiate objects and look up their children by name, so renaming a child in a template breaks
 * them.
 */
#include "authoring/VkAircraftTemplate.hpp"
#include "authoring/VkAircraftVisual.hpp"
#include "authoring/VkTerrain.hpp"
#include "authoring/VkWorldLayout.hpp"
#include "authoring/VkWorldTemplates.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/HeightfieldCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/TerrainTile.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <set>
#include <string>

namespace {

using engine::Vec3;

// Four airfields are pinned to exact teams and tower positions; the structure of all ten is then
// checked in a loop. Moving one of the four towers in the layout means changing its row here as
// well.
TEST(VkWorldLayoutTest, TenAirfieldsWithTheirGroundTargetsAndTheRaceCourse) {
    const VkWorldLayout& layout = vkWorldLayout();
    ASSERT_EQ(layout.airfields.size(), 10u);
    struct Row {
        const char* name;
        const char* team;
        Vec3 tower;
    };
    const Row rows[] = {{"AF01", "BRAVO", {520.7f, 26.99f, 282.7f}},
                        {"AF03", "ALPHA", {-561.79626f, 29.65f, 1463.0829f}},
                        {"AF04", "ALPHA", {-1079.8442f, 18.031f, 76.534485f}},
                        {"AF10", "BRAVO", {1421.5066f, 26.15f, 731.2991f}}};
    for (const Row& r : rows) {
        const VkAirfieldLayout* af = layout.airfield(r.name);
        ASSERT_NE(af, nullptr) << r.name;
        EXPECT_EQ(af->team, r.team);
        EXPECT_LT(glm::distance(af->tower, r.tower), 1e-3f) << r.name;
    }
    for (const VkAirfieldLayout& af : layout.airfields) {
        ASSERT_EQ(af.aaa.size(), 3u) << af.name;
        ASSERT_EQ(af.artillery.size(), 3u) << af.name;
        for (int i = 0; i < 3; ++i) {
            // Names count from 1 while the index counts from 0, so index 0 has to be AAA01 and
            // ARTY01. The order within each list matters, not just its contents.
            EXPECT_EQ(af.aaa[i].name, "AAA0" + std::to_string(i + 1));
            EXPECT_EQ(af.artillery[i].name, "ARTY0" + std::to_string(i + 1));
        }
        EXPECT_EQ(af.balloon.name, "OBB01");
        ASSERT_NE(af.spawnPoint("GROUND"), nullptr);
        ASSERT_NE(af.spawnPoint("AIR"), nullptr);
        // Looking up an unknown spawn point gives null rather than a default one, and the airfield
        // lookup for AF11 below behaves the same way. Callers have to check the pointer.
        EXPECT_EQ(af.spawnPoint("NOWHERE"), nullptr);
    }
    EXPECT_EQ(layout.airfield("AF03")->fullName("AAA01"), "AF03.AAA01");
    EXPECT_EQ(layout.airfield("AF11"), nullptr);
    std::vector<std::string> gates;
    for (const VkRaceGateLayout& g : layout.raceGates) gates.push_back(g.name);
    // Comparing whole vectors checks the order of the gates too, with the start gate first.
    EXPECT_EQ(gates, (std::vector<std::string>{"RaceGateStart", "RaceGate1", "RaceGate2", "RaceGate3",
                                               "RaceGate4", "RaceGate5"}));
}

// The texts fail at different depths: no JSON at all, an unclosed object, an array at the top,
// missing world values, an airfield with only a name, a word where a number belongs, and a tower
// with two coordinates instead of three.
TEST(VkWorldLayoutTest, MalformedTextIsRefusedAndLeavesTheLayout) {
    const char* bad[] = {
        "",
        "{",
        "[]",
        R"({"world": {"halfSize": 1}})",
        R"({"world": {"halfSize": 1, "detailHalfSize": 1, "missionAreaSize": 1, "waterLevel": 1},
            "airfields": [{"name": "AF01"}]})",
        R"({"world": {"halfSize": "big", "detailHalfSize": 1, "missionAreaSize": 1, "waterLevel": 1},
            "airfields": []})",
        R"({"world": {"halfSize": 1, "detailHalfSize": 1, "missionAreaSize": 1, "waterLevel": 1},
            "airfields": [{"name": "AF01", "team": "ALPHA", "tower": [1, 2],
            "runway": {"center": [0, 0, 0], "length": 1, "width": 1},
            "balloon": {"name": "OBB01", "position": [0, 0, 0]}}]})",
    };
    for (const char* text : bad) {
        VkWorldLayout layout;
        // A marker value that none of the texts contain. Those with a complete world section give
        // a water level of 1, so a parser that filled in the layout before it met the error would
        // leave 1 here instead of 42.
        layout.waterLevel = 42.0f;
        std::string error;
        EXPECT_FALSE(VkWorldLayout::parse(text, layout, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(layout.waterLevel, 42.0f) << text;
        EXPECT_TRUE(layout.airfields.empty());
    }
    VkWorldLayout parsed;
    // The error pointer is left out here, so parse has to work without one.
    ASSERT_TRUE(VkWorldLayout::parse(vkWorldLayoutText(), parsed));
    EXPECT_EQ(parsed.airfields.size(), 10u);
}

// Objects are placed at the heights written in the layout, so the height function has to return
// those heights at their positions, or they would float or sink.
TEST(VkTerrainTest, GroundSitsAtTheLayoutHeights) {
    const VkWorldLayout& layout = vkWorldLayout();
    for (const VkAirfieldLayout& af : layout.airfields) {
        auto expectGround = [&](const Vec3& p, float tolerance, const std::string& what) {
            EXPECT_NEAR(vkterrain::height(p.x, p.z), p.y, tolerance) << af.name << " " << what;
        };
        expectGround(af.tower, 1e-3f, "tower");
        expectGround(af.runway.center, 1e-3f, "runway");
        for (const VkWorldPlace& p : af.aaa) expectGround(p.position, 1e-3f, p.name);
        // Artillery is allowed 0.1 and the balloon winch 5, against 0.001 for the tower, runway,
        // AAA guns and ground spawn, so only those last four sit practically exactly on the
        // ground.
        for (const VkWorldPlace& p : af.artillery) expectGround(p.position, 0.1f, p.name);
        expectGround(af.balloon.position, 5.0f, "balloon winch");
        const VkWorldPlace* spawn = af.spawnPoint("GROUND");
        // The ground spawn is the position of the aircraft's origin, which lies RESTING_HEIGHT
        // above the ground. Taking that off gives the point that must touch the terrain, so
        // changing the constant means moving the spawns too.
        expectGround(spawn->position - Vec3(0, VkAircraftGeometry::RESTING_HEIGHT, 0), 1e-3f, "ground spawn");
        EXPECT_FALSE(vkterrain::isWater(af.tower.x, af.tower.z)) << af.name;
    }
    // The river runs down the east of the map.
    int water = 0;
    // The grid has 41 rows of 101 points, 4141 in all. More than 100 wet points means over two per
    // row on average, enough to show a river and not a stray pond.
    for (float z = -2000; z <= 2000; z += 100)
        for (float x = 1600; x <= 2600; x += 10) water += vkterrain::isWater(x, z);
    EXPECT_GT(water, 100);
}

// Tile 0 is the single France1 tile and tiles 1 to 16 are the 4x4 detail tiles of France0. Other
// tests here index the list directly, so its order is part of what must stay the same.
TEST(VkTerrainTest, SeventeenTilesNamedAsTheBundlesExpect) {
    const auto tiles = vkterrain::tiles();
    ASSERT_EQ(tiles.size(), 17u);
    EXPECT_EQ(tiles[0].objectName(), "France1_x0_y0");
    EXPECT_EQ(tiles[0].assetPath(), "Europe/France/France1/France1_x0_y0.jpg");
    std::set<std::string> names;
    for (const auto& t : tiles) names.insert(t.objectName());
    // A set drops duplicates, so 17 entries prove that no two tiles share a name. Scene lookups by
    // tile name depend on that.
    EXPECT_EQ(names.size(), 17u);
    EXPECT_TRUE(names.count("France0_x4_y4"));
    EXPECT_EQ(tiles[16].assetPath(), "Europe/France/France0/France0_x4_y4.jpg");
    // The detail tiles cover the centre edge to edge.
    EXPECT_FLOAT_EQ(tiles[1].origin().x, -2232.0f);
    // From -2232 to 2232 is 4464 units. Four equal columns are 1116 wide each, which puts the
    // border between columns 2 and 3 at x = 0.
    EXPECT_FLOAT_EQ(tiles[16].origin().x + tiles[16].size(), 2232.0f);
    const engine::Image a = vkterrain::tileImage(tiles[6], 32), b = vkterrain::tileImage(tiles[6], 32);
    EXPECT_EQ(a.rgba, b.rgba) << "pictures are deterministic";
}

TEST(VkTerrainTest, NeighbouringTilePicturesShowTheSameGroundAlongTheirCommonEdge) {
    // Neighbouring pictures meet along x = 0 and z = 0, where the practice flights start. A tile
    // draws its picture's edge pixels on its edges, so both pictures' edge pixels show the same
    // ground there: a pattern that breaks off along the edge shows as a ruled seam on the ground.
    const auto tiles = vkterrain::tiles();
    // Columns and rows count from 1, and index 0 is skipped because it is the France1 tile. Column
    // 3, row 2 gives 1 + 4 + 2 = 7; column 4, row 4 gives 16, the last tile.
    auto at = [&](int column, int row) { return tiles[1 + (row - 1) * 4 + (column - 1)]; };
    constexpr int px = 256;
    auto difference = [](const engine::Image& a, int ax, int ay, const engine::Image& b, int bx, int by) {
        // Adds up the differences in red, green and blue; alpha is left out.
        const glm::vec4 p = a.pixel(ax, ay), q = b.pixel(bx, by);
        return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    };
    struct Edge {
        const char* name;
        int columnA, rowA, columnB, rowB;
    };
    // Picture rows run from north (row 0) to south; columns from west to east.
    const Edge edges[] = {{"x = 0, south of the centre", 2, 2, 3, 2},
                          {"x = 0, north of the centre", 2, 3, 3, 3},
                          {"z = 0, west of the centre", 2, 2, 2, 3},
                          {"z = 0, east of the centre", 3, 2, 3, 3}};
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        const engine::Image a = vkterrain::tileImage(at(e.columnA, e.rowA), px);
        const engine::Image b = vkterrain::tileImage(at(e.columnB, e.rowB), px);
        // Two tiles in the same row lie side by side, so their common edge runs north to south and
        // is walked along picture rows. Otherwise it is walked along columns.
        const bool vertical = e.rowA == e.rowB;
        double seam = 0.0, inside = 0.0;
        for (int i = 0; i < px; ++i) {
            // a lies west (south) of b: a's east column (top row) is b's west column (bottom row).
            seam += vertical ? difference(a, px - 1, i, b, 0, i) : difference(a, i, 0, b, i, px - 1);
            // The step between the last two pixel lines inside picture a. It decides nothing and
            // only gives the failure message a scale for judging the seam.
            inside += vertical ? difference(a, px - 2, i, a, px - 1, i) : difference(a, i, 1, a, i, 0);
        }
        // The limit applies to the mean over 256 pixels, so a single pixel that is off by 1.0 adds
        // just 0.004 and passes, while a pattern broken along the whole edge does not.
        seam /= px;
        inside /= px;
        EXPECT_LT(seam, 0.01) << "the edges differ by " << seam << " where neighbouring pixels differ by "
                              << inside;
    }
}

// Drops one ray on land and one on the river, and checks both the tag and the height of what it
// hits. The tags have to differ for code that tells ground from water by ray.
TEST(VkTerrainTest, TheSceneGroundIsTerrainAndWaterForRays) {
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("TerrainTest");
    vkterrain::buildTerrain(scene, vkterrain::Options{false, false});
    engine.tick(0.02f);
    for (const auto& t : vkterrain::tiles()) {
        engine::GameObject* o = scene.find(t.objectName());
        ASSERT_NE(o, nullptr) << t.objectName();
        EXPECT_EQ(o->tag, "terrain");
        EXPECT_NE(o->getComponent<engine::TerrainTile>(), nullptr);
    }
    const VkAirfieldLayout* af = vkWorldLayout().airfield("AF04");
    auto hit = engine::Physics::raycast(scene, af->tower + Vec3(0, 500, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->tag, "terrain");
    EXPECT_NEAR(hit->point.y, af->tower.y, 0.05f);
    float riverZ = 0.0f, riverX = 0.0f;
    // Walks east in steps of 5 until the first water, then goes 10 further to get clear of the
    // bank: water first met at 1700 gives 1710. Zero can stand for not found because the search
    // starts at 1600.
    for (float x = 1600; x <= 2600 && riverX == 0.0f; x += 5)
        if (vkterrain::isWater(x, riverZ)) riverX = x + 10.0f;
    ASSERT_NE(riverX, 0.0f);
    hit = engine::Physics::raycast(scene, Vec3(riverX, 500, riverZ), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->tag, "water");
    EXPECT_NEAR(hit->point.y, vkWorldLayout().waterLevel, 0.05f);
}

// Compares the grids built into the scene with the height function they are sampled from, first
// the physics grid and then the detail tiles, so that what aircraft collide with matches what the
// function reports.
TEST(VkTerrainTest, TheBuiltGroundHasTheHeightsOfTheHeightFunction) {
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("TerrainGrids");
    vkterrain::buildTerrain(scene, vkterrain::Options{false, false});
    engine::GameObject* collider = scene.find("TerrainCollider");
    ASSERT_NE(collider, nullptr);
    auto* field = collider->getComponent<engine::HeightfieldCollider>();
    ASSERT_NE(field, nullptr);
    // The collider's position is the grid's corner, sample (0, 0); other samples are counted from
    // there in cell sizes.
    const Vec3 corner = collider->transform().position();
    const int columns = field->columns(), rows = field->rows();
    ASSERT_GT(columns, 2);
    ASSERT_GT(rows, 2);
    // The physics grid is sampled row by row with shared row and column terms: every value must be
    // height() itself. Every 11th row and column in full (they cross every site), plus the edges.
    int checked = 0, differing = 0;
    auto check = [&](int i, int j) {
        const float x = corner.x + i * field->cellSizeX(), z = corner.z + j * field->cellSizeZ();
        const float expected = vkterrain::height(x, z);
        ++checked;
        // Samples are stored row by row, so column 3 of row 2 is at 2 * columns + 3. The
        // comparison is exact on purpose, with no tolerance. Each mismatch is counted, but only
        // the first five are printed, so one wrong formula doesn't flood the output.
        if (field->heights()[static_cast<std::size_t>(j) * columns + i] != expected && ++differing <= 5)
            ADD_FAILURE() << "heightfield at (" << x << ", " << z << ") is "
                          << field->heights()[static_cast<std::size_t>(j) * columns + i] << ", height() "
                          << expected;
    };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            if (i % 11 == 0 || j % 11 == 0 || i == columns - 1 || j == rows - 1) check(i, j);
    EXPECT_EQ(differing, 0) << "of " << checked;
    // The detail tiles take their samples from the same lattice, one ring outside included.
    for (const vkterrain::Tile& t : vkterrain::tiles()) {
        // Detail tiles number their columns from 1, so column 0 marks the France1 tile, which is
        // not compared here.
        if (t.column == 0) continue;
        const auto* tile = scene.find(t.objectName())->getComponent<engine::TerrainTile>();
        ASSERT_NE(tile, nullptr);
        // A row of n samples spans n - 1 cells: 5 samples over 100 units lie 25 apart. Dividing by
        // n would shift the checked points further off with each sample.
        const float cell = t.size() / (tile->samples() - 1);
        for (int j = 0; j < tile->samples(); j += 7)
            for (int i = 0; i < tile->samples(); i += 7) {
                // The tile origin has two components, so its y is the world z.
                const float x = t.origin().x + i * cell, z = t.origin().y + j * cell;
                // Unlike the raw grid values above, this goes through heightAt with a position
                // worked out again from the origin, so a small rounding difference is allowed.
                EXPECT_NEAR(tile->heightAt(Vec3(x, 0, z)), vkterrain::height(x, z), 1e-3f)
                    << t.objectName() << " " << i << "," << j;
            }
    }
}

// Builds each type twice, to see both that the named parts hold real geometry and that two
// aircraft of one type use the same mesh objects.
TEST(VkAircraftVisualTest, EveryTypeFillsItsNamedParts) {
    struct Row {
        const char* type;
        bool allied;
        bool lowerAilerons;
    };
    const Row rows[] = {{"PUP_TRN", true, true}, {"PUP", true, true},     {"FOKE", false, false},
                        {"DH2", true, true},     {"ALBD3", false, false}, {"SE5A", true, true},
                        {"FOKD7", false, false}, {"CAMEL", true, true},   {"FOKDR1", false, false}};
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("VisualTest");
    // Collects body meshes by address. Since instances of one type share theirs, nine entries at
    // the end mean nine types with nine different bodies.
    std::set<const engine::Mesh*> bodies;
    for (const Row& r : rows) {
        EXPECT_EQ(vkAircraftIsAllied(r.type), r.allied) << r.type;
        engine::GameObject& a = scene.instantiate(vkAircraftTemplate(r.type), Vec3(0.0f));
        engine::GameObject& b = scene.instantiate(vkAircraftTemplate(r.type), Vec3(0.0f));
        engine::GameObject* scale = a.findChild("graphicsScale");
        ASSERT_NE(scale, nullptr);
        for (const char* name : {"Lod1", "Lod2", "Lod3", "g_body", "g_cockpit", "g_pilot", "g_prop", "g_disc",
                                 "ElevatorPivot", "RudderPivot", "UpAileronPivot", "UsAileronPivot"}) {
            engine::GameObject* part = a.findChild(name);
            ASSERT_NE(part, nullptr) << r.type << " " << name;
            EXPECT_NE(part->getComponentInParent<engine::Component>(), nullptr);
            auto* renderer = part->getComponent<engine::MeshRenderer>();
            ASSERT_NE(renderer, nullptr) << r.type << " " << name;
            EXPECT_GT(renderer->mesh->triangleCount(), 0u) << r.type << " " << name;
            EXPECT_EQ(renderer->mesh, b.findChild(name)->getComponent<engine::MeshRenderer>()->mesh)
                << "instances share their meshes";
            // Everything visible scales with graphicsScale.
            bool under = false;
            // Climbs from the part through its parents up to the root. A part attached outside
            // graphicsScale would keep its size when the rest of the aircraft is scaled.
            for (engine::Transform* t = &part->transform(); t; t = t->parent())
                under |= t == &scale->transform();
            EXPECT_TRUE(under) << r.type << " " << name;
        }
        // A missing pivot and a pivot without a renderer both count as having no lower ailerons,
        // so a template may leave the object out or keep it empty.
        EXPECT_EQ(a.findChild("LsAileronPivot") &&
                      a.findChild("LsAileronPivot")->getComponent<engine::MeshRenderer>(),
                  r.lowerAilerons)
            << r.type;
        bodies.insert(a.findChild("g_body")->getComponent<engine::MeshRenderer>()->mesh.get());
        for (const char* name : {"smoke", "fire", "portGearSmoke", "starboardGearSmoke", "textHolder",
                                 "engineAudioSource", "overspeedAudioSource", "gun1AudioSource"})
            EXPECT_NE(a.findChild(name), nullptr) << r.type << " " << name;
    }
    EXPECT_EQ(bodies.size(), 9u) << "each type has its own body";
}

} // namespace

namespace {

// Each row lists the child names that an instance must have. A new child that a controller looks
// up by name belongs in the matching row.
TEST(VkWorldTemplatesTest, TemplatesCarryThePartsTheirControllersLookFor) {
    struct Row {
        // Only the address is kept, so the template functions have to return references to objects
        // that outlive the table.
        const engine::Template* tmpl;
        std::vector<const char*> children;
    };
    const Row rows[] = {
        {&vkControlTowerTemplate(), {"Lod1", "Lod2", "Lod3", "Label", "Flag"}},
        {&vkAaaGunTemplate(), {"Lod1", "Lod2", "Lod3", "BarrelPivot", "Muzzle", "Label"}},
        {&vkArtilleryTemplate(), {"Lod1", "Lod2", "Lod3", "BarrelPivot", "Muzzle", "Flash"}},
        {&vkBalloonTemplate(), {"Lod1", "Lod2", "Lod3", "Cable", "Fire"}},
        {&vkBuildingTemplate(VkBuildingKind::Hangar), {"Lod1", "Lod2", "Lod3"}},
        {&vkBuildingTemplate(VkBuildingKind::Church), {"Lod1", "Lod2", "Lod3"}},
        {&vkWindmillTemplate(), {"Sails"}},
    };
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("TemplatesTest");
    for (const Row& r : rows) {
        engine::GameObject& o = scene.instantiate(*r.tmpl, Vec3(0.0f));
        for (const char* name : r.children)
            EXPECT_NE(o.findChild(name), nullptr) << r.tmpl->name << " " << name;
        // The windmill row lists no Lod parts, so this is asked only of objects that have a Lod1.
        // A fresh instance starts with the first level on and the other two off, so two levels are
        // never drawn on top of each other before something selects one.
        if (engine::GameObject* lod1 = o.findChild("Lod1")) {
            EXPECT_TRUE(lod1->activeSelf()) << r.tmpl->name;
            EXPECT_FALSE(o.findChild("Lod2")->activeSelf()) << r.tmpl->name;
            EXPECT_FALSE(o.findChild("Lod3")->activeSelf()) << r.tmpl->name;
        }
    }
    // The barrels point along their pivot's forward axis, up and away at rest.
    engine::GameObject& gun = scene.instantiate(vkAaaGunTemplate(), Vec3(0.0f));
    const engine::Transform& pivot = gun.findChild("BarrelPivot")->transform();
    // The dot product measures how far the muzzle lies along the pivot's forward axis. More than 3
    // units shows that the barrel runs forward from the pivot and not sideways or back.
    EXPECT_GT(glm::dot(gun.findChild("Muzzle")->transform().position() - pivot.position(), pivot.forward()),
              3.0f);
    // For a forward vector of length 1, a y above 0.5 means the barrel points more than 30 degrees
    // above the horizon.
    EXPECT_GT(pivot.forward().y, 0.5f);
}

} // namespace
