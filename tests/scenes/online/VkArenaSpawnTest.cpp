// Where the arenas put a new aircraft.
#include "scenes/online/VkArenaSpawn.hpp"

#include "engine/core/Random.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The direction a spawned aircraft points in, as a unit vector to compare with the wanted heading.
engine::Vec3 nose(const vkspawn::Spawn& s) {
    return s.rotation * engine::kForward;
}

TEST(VkArenaSpawnTest, TheCornerDistanceGrowsInACrowdedArena) {
    // "many" is no number and "Advanced" has no entry; both fall back to 500. A count of 6 already
    // gives the larger distance.
    const std::map<std::string, std::string> counts = {
        {"Furball", "3"}, {"TeamFurball", "12"}, {"X", "many"}};
    EXPECT_FLOAT_EQ(vkspawn::cornerDistance(counts, "Furball"), 500.0f);
    EXPECT_FLOAT_EQ(vkspawn::cornerDistance(counts, "TeamFurball"), 1000.0f);
    EXPECT_FLOAT_EQ(vkspawn::cornerDistance(counts, "X"), 500.0f);
    EXPECT_FLOAT_EQ(vkspawn::cornerDistance(counts, "Advanced"), 500.0f);
    EXPECT_FLOAT_EQ(vkspawn::cornerDistance({{"Furball", "6"}}, "Furball"), 1000.0f);
}

TEST(VkArenaSpawnTest, FurballStartsRoundACornerFacingTheCentre) {
    // The fixed seed makes the random positions the same in each run.
    engine::Random::seed(3);
    int corners[4] = {};
    for (float d : {500.0f, 1000.0f})
        for (int i = 0; i < 200; ++i) {
            const vkspawn::Spawn s = vkspawn::furball(d);
            EXPECT_GE(std::fabs(s.position.x), d - 100.0f);
            EXPECT_LE(std::fabs(s.position.x), d + 100.0f);
            EXPECT_GE(std::fabs(s.position.z), d - 100.0f);
            EXPECT_LE(std::fabs(s.position.z), d + 100.0f);
            EXPECT_GE(s.position.y, 74.0f);
            EXPECT_LE(s.position.y, 93.0f);
            const engine::Vec3 toCentre = glm::normalize(engine::Vec3(-s.position.x, 0, -s.position.z));
            // A dot product above 0.999 allows about 2.5 degrees of error. The target direction
            // has no height, so the nose must be level too.
            EXPECT_GT(glm::dot(nose(s), toCentre), 0.999f);
            // The signs form an index: x > 0 adds 1 and z > 0 adds 2. The 400 starts average 100
            // per corner, so more than 40 is a loose bound.
            ++corners[(s.position.x > 0 ? 1 : 0) + (s.position.z > 0 ? 2 : 0)];
        }
    for (int n : corners) EXPECT_GT(n, 40);
}

TEST(VkArenaSpawnTest, TeamFurballStartsInTheTeamsQuarter) {
    engine::Random::seed(4);
    for (int i = 0; i < 100; ++i) {
        const vkspawn::Spawn a = vkspawn::teamFurball(500.0f, "ALPHA");
        // A spread of 100 around 500 reaches in to 400; 399 leaves room for rounding.
        EXPECT_LT(a.position.x, -399.0f);
        EXPECT_LT(a.position.z, -399.0f);
        const vkspawn::Spawn b = vkspawn::teamFurball(500.0f, "BRAVO");
        EXPECT_GT(b.position.x, 399.0f);
        EXPECT_GT(b.position.z, 399.0f);
        EXPECT_GT(glm::dot(nose(b), glm::normalize(engine::Vec3(-b.position.x, 0, -b.position.z))), 0.999f);
    }
}

} // namespace
