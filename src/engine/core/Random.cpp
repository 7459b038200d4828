/*
 * Draws every value from one shared xoshiro state, so each draw changes what later calls return,
 * whichever function makes it. Floats go through unitInclusive, and the sphere and circle
 * functions build on the float range by retrying until a point fits. They therefore use a varying
 * number of draws, and adding one call shifts the rest of a seeded run.
 */
#include "engine/core/Random.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// xoshiro256** seeded through splitmix64: small, fast and the same on every platform.
struct Generator {
    std::uint64_t s[4];

    static std::uint64_t splitmix(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    void seed(std::uint64_t v) {
        for (auto& w : s) w = splitmix(v);
    }
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t next() {
        std::uint64_t result = rotl(s[1] * 5, 7) * 9;
        std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

// Created on first use and seeded from the clock, so a run repeats only once Random::seed has been
// called.
Generator& gen() {
    static Generator g = [] {
        Generator x{};
        x.seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        return x;
    }();
    return g;
}

// Unit float in [0, 1] with both ends reachable: 24 random bits over 2^24 - 1.
float unitInclusive() {
    return static_cast<float>(gen().next() >> 40) / 16777215.0f;
}
} // namespace

void Random::seed(std::uint64_t s) {
    gen().seed(s);
}
std::uint64_t Random::next() {
    return gen().next();
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widened before subtracting: from -2000000000 to 2000000000 the span is 4000000000, which an
    // int cannot hold.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    // Reject the top sliver so every value is equally likely.
    std::uint64_t limit =
        std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % span;
    // With a span of 10, max % 10 is 5, so the top five values and max itself are drawn again.
    std::uint64_t r;
    do r = gen().next();
    while (r >= limit);
    return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
}

float Random::range(float lo, float hi) {
    float u = unitInclusive();
    // Returned directly because lo + (hi - lo) can round to something other than hi.
    if (u >= 1.0f) return hi;
    float v = lo + (hi - lo) * u;
    return std::clamp(v, std::min(lo, hi), std::max(lo, hi));
}

float Random::value() {
    return unitInclusive();
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        // About 52 percent of the cube's points (pi / 6) pass.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        Vec3 p = insideUnitSphere();
        float len = glm::length(p);
        if (len > 1e-4f) return p / len;
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        Vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

} // namespace engine
