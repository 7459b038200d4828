#pragma once

#include <span>
#include <vector>

/// Piecewise-linear table from x to y; carries every tuning curve of the game.
/// The x and y columns are held by reference (several interpolators share one static table),
/// so the arrays must outlive the interpolator. Each segment's slope and intercept are computed
/// on first use and cached; tables never change after construction.
/// The x column is normally ascending; where it is not, the first segment in table order that
/// contains x wins.
class VkInterpolator {
public:
    VkInterpolator(std::span<const float> xs, std::span<const float> ys);

    /// Lookup clamped to the end values, times `factor`. A NaN input gives 0.
    float calculate(float x);
    /// Lookup that returns `extreme` (not multiplied by `factor`) strictly outside the table.
    float calculate(float x, float extreme);
    /// calculate(x), then limited to miny...maxy.
    float calculate_clamp(float x, float miny, float maxy);

    /// Multiplies every value taken from the table.
    float factor = 1.0f;

private:
    float interpolateInside(float x);

    std::span<const float> _xs;
    std::span<const float> _ys;
    std::vector<int> _is;
    std::vector<float> _ks;
    std::vector<float> _ms;
};
