/*
 * Checks mesh building and the render components by their data alone; no window or renderer is
 * opened. A test builds a mesh, or puts a component on an object in an empty scene, drives it
 * through its own calls with chosen times and positions, and compares the result with values
 * worked out by hand. Each Engine is local to its test, so scenes and objects are not shared
 * between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderComponent.hpp"
#include "engine/render/TerrainTile.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/render/TreeInstances.hpp"

namespace engine {
namespace {

TEST(MeshBuilding, BoxFacesPointOutwardsAndRunClockwiseSeenFromOutside) {
    Mesh mesh;
    mesh.appendBox(Vec3(0), Vec3(2, 4, 6), Color(1));
    // Each of the 6 faces has 4 vertices of its own, so that normals can differ at a shared
    // corner: 6 x 4 = 24 vertices and 6 x 2 = 12 triangles.
    ASSERT_EQ(mesh.vertexCount(), 24u);
    ASSERT_EQ(mesh.triangleCount(), 12u);
    for (std::size_t t = 0; t < mesh.triangleCount(); ++t) {
        Vec3 a = mesh.positions[mesh.indices[t * 3]], b = mesh.positions[mesh.indices[t * 3 + 1]],
             c = mesh.positions[mesh.indices[t * 3 + 2]];
        Vec3 n = glm::cross(b - a, c - a);
        // The box is centred on the origin, so the middle of a triangle, taken as a vector, points
        // out of the box and can be compared with the winding's normal.
        Vec3 centre = (a + b + c) / 3.0f;
        EXPECT_GT(glm::dot(n, centre), 0) << "triangle " << t;
        EXPECT_GT(glm::dot(n, mesh.normals[mesh.indices[t * 3]]), 0) << "triangle " << t;
    }
    // The half sizes are 1, 2 and 3, so the farthest corner is sqrt(14), about 3.74, away.
    EXPECT_NEAR(mesh.boundsRadius(), glm::length(Vec3(1, 2, 3)), 1e-4f);
}

TEST(MeshBuilding, RecalculatedNormalsMatchTheFaces) {
    Mesh mesh;
    mesh.appendQuadUp(Vec3(0), Vec2(2, 2), Color(1));
    // Every normal is first set sideways, so the check below can pass only if they are really
    // computed again.
    mesh.normals.assign(mesh.normals.size(), Vec3(1, 0, 0));
    mesh.recalculateNormals();
    for (const Vec3& n : mesh.normals) EXPECT_NEAR(n.y, 1.0f, 1e-5f);
}

TEST(TerrainTileHeights, HeightsInterpolateAndTheGridFacesUp) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("TerrainTest");
    GameObject& object = scene.createObject("France0_x1_y1");
    object.transform().setPosition(Vec3(-100, 5, -100));
    TerrainTile& tile = object.addComponent<TerrainTile>();
    // 3 x 3 samples over 200 x 200: a ridge of 10 along the middle row (z = 0).
    tile.setHeights(3, Vec2(200, 200), {0, 0, 0, 10, 10, 10, 0, 0, 0});
    // Heights are relative to the object, which stands at y = 5: the ridge of 10 gives 15 in the
    // world.
    EXPECT_NEAR(tile.heightAt(Vec3(0, 0, 0)), 15.0f, 1e-4f);
    // z = -50 is halfway between the row at z = -100 (height 0) and the ridge at z = 0 (height
    // 10), so 5 + 5 = 10.
    EXPECT_NEAR(tile.heightAt(Vec3(0, 0, -50)), 10.0f, 1e-4f);
    EXPECT_NEAR(tile.heightAt(Vec3(-100, 0, -100)), 5.0f, 1e-4f);
    // A point far west of the tile gets the height of the nearest edge, here the end of the ridge.
    EXPECT_NEAR(tile.heightAt(Vec3(-500, 0, 0)), 15.0f, 1e-4f);
    // The surface faces up; the skirts below the chunk edges use the extra vertices after the grid.
    const Mesh& mesh = tile.mesh();
    int surface = 0;
    for (std::size_t t = 0; t < mesh.triangleCount(); ++t) {
        const std::uint32_t* i = &mesh.indices[t * 3];
        // The 3 x 3 grid has indices 0 to 8; a triangle that touches a higher one belongs to a
        // skirt, which stands upright and has no upward normal to test.
        if (i[0] >= 9 || i[1] >= 9 || i[2] >= 9) continue;
        Vec3 a = mesh.positions[i[0]], b = mesh.positions[i[1]], c = mesh.positions[i[2]];
        EXPECT_GT(glm::cross(b - a, c - a).y, 0) << "triangle " << t;
        ++surface;
    }
    EXPECT_EQ(surface, 8 + 2 + 2); // full detail 2 x 2 quads; both coarse levels one quad
    EXPECT_FALSE(tile.hasOwnTexture());
    EXPECT_EQ(tile.material().texture, Texture::defaultTerrain());
    auto own = Texture::solid(Color(1, 0, 0, 1));
    tile.setDiffuseTexture(own);
    EXPECT_EQ(tile.material().texture, own);
    // Null takes the own picture away and brings the default texture back.
    tile.setDiffuseTexture(nullptr);
    EXPECT_EQ(tile.material().texture, Texture::defaultTerrain());
}

TEST(TerrainTileHeights, NeighboursCutFromOneGroundMeetWithTheSameNormals) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("TerrainSeamTest");
    // A curved ground, and two 5 x 5 tiles of 40 x 40 side by side along x (they share x = 40).
    auto ground = [](float x, float z) { return 0.004f * x * x + 3.0f * std::sin(z / 15.0f); };
    constexpr int n = 5;
    constexpr float size = 40.0f, cell = size / (n - 1);
    auto grid = [&](float x0, bool border) {
        std::vector<float> h;
        // With the border the samples run from -1 to n, one cell past each side: 7 x 7 = 49 values
        // instead of 5 x 5 = 25, row by row with x running fastest.
        const int lo = border ? -1 : 0, hi = border ? n : n - 1;
        for (int z = lo; z <= hi; ++z)
            for (int x = lo; x <= hi; ++x) h.push_back(ground(x0 + x * cell, z * cell));
        return h;
    };
    // The normal the ground has at a point, from its slopes.
    auto trueNormal = [&](float x, float z) {
        // Central differences over a small step; a surface y = f(x, z) has the normal (-df/dx, 1,
        // -df/dz) before it is normalized.
        const float e = 0.01f;
        const float hx = (ground(x + e, z) - ground(x - e, z)) / (2 * e);
        const float hz = (ground(x, z + e) - ground(x, z - e)) / (2 * e);
        return glm::normalize(Vec3(-hx, 1, -hz));
    };
    struct Case {
        const char* name;
        bool border;
        float tolerance;
    };
    // With the ring the edge normals are the interior's central differences; without it they are
    // one-sided, near the slope but no longer flattened to half of it.
    for (const Case& k :
         {Case{"with the border ring", true, 0.03f}, Case{"one-sided at the edge", false, 0.08f}}) {
        SCOPED_TRACE(k.name);
        TerrainTile* tiles[2];
        for (int i = 0; i < 2; ++i) {
            GameObject& o = scene.createObject(std::string("Tile") + std::to_string(i));
            o.transform().setPosition(Vec3(i * size, 0, 0));
            tiles[i] = &o.addComponent<TerrainTile>();
            if (k.border)
                tiles[i]->setHeightsWithBorder(n, Vec2(size), grid(i * size, true));
            else
                tiles[i]->setHeights(n, Vec2(size), grid(i * size, false));
        }
        // The edge vertices of each tile (x = 40): the west tile's last column, the east tile's first.
        for (int z = 1; z + 1 < n; ++z) {
            // Vertices lie row by row, n to a row, so row z begins at z * n. The first and last
            // rows are left out, because there the slope along z would be one-sided too.
            const Vec3 west = tiles[0]->mesh().normals[static_cast<std::size_t>(z) * n + (n - 1)];
            const Vec3 east = tiles[1]->mesh().normals[static_cast<std::size_t>(z) * n];
            const Vec3 truth = trueNormal(size, z * cell);
            // Equal normals are asked for only with the ring. At x = 40 both tiles then get the
            // slope (ground(50) - ground(30)) / 20 = 0.32 along x. Without it the west tile sees
            // 0.28, from 30 to 40, and the east tile 0.36, from 40 to 50: both are close to the
            // truth but not the same.
            if (k.border) EXPECT_NEAR(glm::distance(west, east), 0.0f, 1e-5f) << "z row " << z;
            EXPECT_LT(glm::distance(west, truth), k.tolerance) << "west edge, z row " << z;
            EXPECT_LT(glm::distance(east, truth), k.tolerance) << "east edge, z row " << z;
        }
        // One cell inside the east tile the height must be the ground's own in both cases, so the
        // extra ring must not shift the samples by a row or column.
        EXPECT_NEAR(tiles[1]->heightAt(Vec3(size + cell, 0, cell)), ground(size + cell, cell), 1e-4f);
    }
}

TEST(TerrainTileHeights, AnOwnPictureIsDrawnWithItsEdgePixelsOnTheEdges) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("TerrainUvTest");
    TerrainTile& tile = scene.createObject("Tile").addComponent<TerrainTile>();
    tile.setHeights(3, Vec2(200, 200), std::vector<float>(9, 1.0f));
    // Asks for the mesh anew on each call, so it sees the texture coordinates as they are after
    // the latest change.
    auto uvAt = [&](int x, int z) { return tile.mesh().uvs[static_cast<std::size_t>(z) * 3 + x]; };
    EXPECT_EQ(uvAt(0, 0), Vec2(0, 0));
    EXPECT_EQ(uvAt(2, 2), Vec2(1, 1));
    // A 4 x 8 picture: half a pixel in from each side, so its edge pixels' centres lie on the edges.
    tile.setDiffuseTexture(std::make_shared<Texture>(Image(4, 8, Color(1)), false));
    // Half a pixel is 0.5 / 4 = 0.125 of the width and 0.5 / 8 = 0.0625 of the height. The far
    // side is at 1 - 0.125 = 0.875, and the middle stays at 0.5.
    EXPECT_NEAR(uvAt(0, 0).x, 0.125f, 1e-6f);
    EXPECT_NEAR(uvAt(0, 0).y, 0.0625f, 1e-6f);
    EXPECT_NEAR(uvAt(2, 2).x, 0.875f, 1e-6f);
    EXPECT_NEAR(uvAt(1, 1).x, 0.5f, 1e-6f);
    // New heights keep the fit; the default texture is stretched over the whole tile again.
    tile.setHeights(3, Vec2(200, 200), std::vector<float>(9, 2.0f));
    EXPECT_NEAR(uvAt(2, 2).y, 0.9375f, 1e-6f);
    tile.setDiffuseTexture(nullptr);
    EXPECT_EQ(uvAt(2, 2), Vec2(1, 1));
}

TEST(TerrainTileHeights, APictureGivenBeforeTheFirstDrawIsFittedWhenTheMeshIsBuilt) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("TerrainLateMeshTest");
    TerrainTile& tile = scene.createObject("Tile").addComponent<TerrainTile>();
    tile.setHeights(3, Vec2(200, 200), std::vector<float>(9, 4.0f));
    tile.setDiffuseTexture(std::make_shared<Texture>(Image(4, 8, Color(1)), false));
    // The first request for the mesh comes after both the heights and the picture are set, unlike
    // in the test above, so the fit has to happen while the mesh is built.
    const Mesh& mesh = tile.mesh();
    ASSERT_GE(mesh.positions.size(), 9u);
    EXPECT_NEAR(mesh.positions[0].y, 4.0f, 1e-6f);
    EXPECT_NEAR(mesh.uvs[0].x, 0.125f, 1e-6f);
    // Vertex 8 is the last of the 3 x 3 grid, the corner opposite vertex 0: 1 - 0.0625 = 0.9375.
    EXPECT_NEAR(mesh.uvs[8].y, 0.9375f, 1e-6f);
    EXPECT_NEAR(tile.heightAt(Vec3(100, 0, 100)), 4.0f, 1e-6f);
}

TEST(TreeInstancesPlacement, TreesPlacedByAFunctionArePlacedOnceWhenFirstNeeded) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("TreesTest");
    auto& trees = scene.createObject("Woods").addComponent<TreeInstances>();
    // Counts the calls of the placing function. A tick must not run it; the first request for the
    // matrices does, and later requests reuse its trees.
    int placed = 0;
    trees.setTreesPlacedBy([&] {
        ++placed;
        return std::vector<TreeInstances::Tree>{{Vec3(1, 0, 2), 2.0f, 0.0f}, {Vec3(5, 0, 5), 1.0f, 90.0f}};
    });
    engine.tick(0.02f);
    EXPECT_EQ(placed, 0) << "nobody drew or asked";
    ASSERT_EQ(trees.worldMatrices().size(), 2u);
    // Column 3 of a glm matrix holds the translation, so this is the first tree's z.
    EXPECT_NEAR(trees.worldMatrices()[0][3].z, 2.0f, 1e-6f);
    EXPECT_EQ(trees.trees().size(), 2u);
    EXPECT_EQ(placed, 1);
    // A list given directly replaces the placed trees, and the matrices must follow it without the
    // function running again.
    trees.setTrees({{Vec3(0, 0, 7)}});
    ASSERT_EQ(trees.trees().size(), 1u);
    EXPECT_NEAR(trees.worldMatrices()[0][3].z, 7.0f, 1e-6f);
    EXPECT_EQ(placed, 1);
}

TEST(ParticleSystems, EmitAgeFadeAndDie) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("ParticleTest");
    GameObject& object = scene.createObject("Smoke");
    object.transform().setPosition(Vec3(0, 10, 0));
    ParticleSystem& ps = object.addComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.emissionRate = 0;
    ps.startLifetime = 2;
    ps.startSpeed = 1;
    // No spread and no size variation, so nothing random is left and exact values can be checked.
    ps.spread = 0;
    ps.sizeVariation = 0;
    ps.startSize = 1;
    ps.endSize = 3;
    ps.startColor = Color(1, 1, 1, 1);
    ps.endColor = Color(0, 0, 0, 0);
    ps.gravity = Vec3(0, -1, 0);
    ps.emit(5);
    ASSERT_EQ(ps.particleCount(), 5);
    // One step of a whole second: gravity brings the speed from 1 to 0 before the particle moves,
    // so it stays at 10. Moving first would give 11, which makes this check depend on the order
    // inside a step.
    ps.simulate(1.0f);
    const auto& p = ps.particles().front();
    EXPECT_NEAR(p.position.y, 10.0f, 1e-4f); // up 1 m/s, slowed to 0 by gravity over the second
    // At age 1 of 2 the particle is halfway: size from 1 to 3 gives 2, alpha from 1 to 0 gives
    // 0.5.
    EXPECT_NEAR(ps.sizeOf(p), 2.0f, 1e-4f);
    EXPECT_NEAR(ps.colorOf(p).a, 0.5f, 1e-4f);
    // The age is now 2.01, just past the lifetime of 2.
    ps.simulate(1.01f);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST(ParticleSystems, EmissionRateMaxParticlesAndBurst) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("ParticleTest");
    ParticleSystem& ps = scene.createObject("Dust").addComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.emissionRate = 10;
    ps.startLifetime = 100;
    ps.maxParticles = 25;
    ps.burstCount = 4;
    ps.play();
    // The burst comes out at once on play, before any time has passed.
    EXPECT_EQ(ps.particleCount(), 4);
    for (int i = 0; i < 10; ++i) ps.simulate(0.1f);
    // Ten steps of 0.1 s at 10 per second add 10 to the 4 of the burst. Thirty more steps would
    // make 44, but maxParticles holds the count at 25; the lifetime of 100 keeps deaths out of the
    // sum.
    EXPECT_EQ(ps.particleCount(), 14);
    for (int i = 0; i < 30; ++i) ps.simulate(0.1f);
    EXPECT_EQ(ps.particleCount(), 25);
    // Stopped before clearing, or the next simulated second would emit again and the count would
    // not stay at 0.
    ps.stop();
    ps.clear();
    ps.simulate(1);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST(ParticleSystems, LocalParticlesFollowTheirObject) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("ParticleTest");
    GameObject& cloud = scene.createObject("Cloud");
    ParticleSystem& ps = cloud.addComponent<ParticleSystem>();
    ps.worldSpace = false;
    ps.startSpeed = 0;
    // With a start lifetime of 0 the particle does not age out: it is still there after the ten
    // seconds below.
    ps.startLifetime = 0;
    ps.emit(1);
    // The object moves after the particle was emitted at the origin; a particle kept in local
    // space has to be found at the new place.
    cloud.transform().setPosition(Vec3(50, 100, 0));
    ps.simulate(10);
    ASSERT_EQ(ps.particleCount(), 1);
    EXPECT_NEAR(glm::length(ps.worldPositionOf(ps.particles()[0]) - Vec3(50, 100, 0)), 0.0f, 1e-4f);
}

TEST(Trails, PointsAreSpacedAndExpire) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("TrailTest");
    TrailRenderer& trail = scene.createObject("Tracer").addComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.minVertexDistance = 1;
    trail.record(Vec3(0, 0, 0), 0.0f);
    // Only 0.5 from the last point, less than minVertexDistance, so it adds no point.
    trail.record(Vec3(0, 0, 0.5f), 0.1f);
    trail.record(Vec3(0, 0, 2), 0.2f);
    ASSERT_EQ(trail.points().size(), 2u);
    // At 0.6 the point from time 0 is older than 0.5 and drops out, while the one from 0.2 stays;
    // with the new point there are two again.
    trail.record(Vec3(0, 0, 4), 0.6f);
    ASSERT_EQ(trail.points().size(), 2u);
    EXPECT_EQ(trail.points().front().position.z, 2.0f);
    trail.emitting = false;
    // With emitting off no point is added, yet the call still lets the old ones expire.
    trail.record(Vec3(0, 0, 8), 2.0f);
    EXPECT_TRUE(trail.points().empty());
}

TEST(RenderRegistry, OnlyEnabledComponentsOnActiveObjectsAreListed) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("RegistryTest");
    GameObject& a = scene.createObject("A");
    MeshRenderer& ra = a.addComponent<MeshRenderer>();
    GameObject& b = scene.createObject("B");
    b.addComponent<MeshRenderer>();
    EXPECT_EQ(RenderComponent::listed(scene, RenderKind::Mesh).size(), 2u);
    ra.setEnabled(false);
    EXPECT_EQ(RenderComponent::listed(scene, RenderKind::Mesh).size(), 1u);
    b.setActive(false);
    EXPECT_EQ(RenderComponent::listed(scene, RenderKind::Mesh).size(), 0u);
    ra.setEnabled(true);
    EXPECT_EQ(RenderComponent::listed(scene, RenderKind::Mesh).size(), 1u);
    // The renderer was enabled again and listed just before, so the drop to 0 comes from
    // destroying its object; the list is read after a tick.
    scene.destroy(a);
    engine.tick(0.02f);
    EXPECT_EQ(RenderComponent::listed(scene, RenderKind::Mesh).size(), 0u);
}

} // namespace
} // namespace engine
