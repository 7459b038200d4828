/*
 * Checks the bounds, spread and repeatability of the seeded random generator. Each test seeds the
 * shared static state first, so its draws are the same on every run and the statistical limits
 * cannot fail by chance. Integer ranges leave out the upper bound, while float ranges may reach
 * it.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/core/Random.hpp"

using namespace engine;

TEST(Random, IntegerRangeExcludesTheUpperBound) {
    Random::seed(42);
    std::array<int, 3> seen{};
    for (int i = 0; i < 20000; ++i) {
        int v = Random::range(0, 2);
        ASSERT_TRUE(v == 0 || v == 1) << v;
        ++seen[static_cast<std::size_t>(v)];
    }
    // With 20000 draws over two values about 10000 each are expected, so 9000 leaves ample room.
    EXPECT_GT(seen[0], 9000);
    EXPECT_GT(seen[1], 9000);
    for (int i = 0; i < 1000; ++i) {
        int v = Random::range(-5, 5);
        ASSERT_GE(v, -5);
        ASSERT_LT(v, 5);
    }
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(Random::range(7, 7), 7);
    EXPECT_EQ(Random::range(7, 3), 7);
    // The width of this range is 4294967295, which does not fit in an int.
    int big = Random::range(INT32_MIN, INT32_MAX);
    EXPECT_LT(big, INT32_MAX);
}

TEST(Random, FloatRangeIncludesBothEnds) {
    Random::seed(7);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        float v = Random::range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
        float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    // About 20 of the 200000 draws should fall this close to each end.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1.0f - 1e-4f);
    EXPECT_FLOAT_EQ(Random::range(4.0f, 4.0f), 4.0f);
}

TEST(Random, SameSeedSameSequence) {
    Random::seed(123);
    std::vector<std::uint64_t> a;
    for (int i = 0; i < 16; ++i) a.push_back(Random::next());
    Random::seed(123);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Random::next(), a[static_cast<std::size_t>(i)]);
    Random::seed(124);
    EXPECT_NE(Random::next(), a[0]);
    // The sequence is pinned so that replays match on every platform and build.
    Random::seed(1);
    std::array<int, 4> got{};
    for (int& v : got) v = Random::range(0, 1000);
    // Changing the generator, its seeding or the mapping to a range alters these numbers.
    EXPECT_EQ(got, (std::array<int, 4>{557, 522, 900, 383}));
}

TEST(Random, GeometricHelpersStayInside) {
    Random::seed(5);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LE(glm::length(Random::insideUnitSphere()), 1.0f + 1e-6f);
        EXPECT_NEAR(glm::length(Random::onUnitSphere()), 1.0f, 1e-5f);
        EXPECT_LE(glm::length(Random::insideUnitCircle()), 1.0f + 1e-6f);
    }
}
