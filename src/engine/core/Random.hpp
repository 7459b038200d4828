#pragma once

#include <cstdint>

#include "engine/core/Math.hpp"

namespace engine {

/// The game's random numbers: one seedable generator for the main thread, so a run with a fixed
/// seed repeats exactly (the same sequence on every platform).
class Random {
public:
    static void seed(std::uint64_t s);
    /// Integer in [lo, hi): hi is never drawn. Returns lo when hi <= lo.
    static int range(int lo, int hi);
    /// Float in [lo, hi], both ends included.
    static float range(float lo, float hi);
    /// Float in [0, 1], both ends included.
    static float value();
    /// Point inside (or on) the unit sphere, uniformly distributed.
    static Vec3 insideUnitSphere();
    /// Point on the unit sphere.
    static Vec3 onUnitSphere();
    /// Point inside the unit circle.
    static Vec2 insideUnitCircle();
    /// Raw 64 bits.
    static std::uint64_t next();
};

} // namespace engine
