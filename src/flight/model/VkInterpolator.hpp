#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

/// Piecewise-linear table from x to y; carries every tuning curve of the game.
/// The x and y columns are held by reference (several interpolators share one static table),
/// so the arrays must outlive the interpolator; tables never change after construction.
/// The x column is normally ascending; where it is not, the first segment in table order that
/// contains x wins.
///
/// Lookups come in runs of slowly moving x (an angle of attack, a height), so the interpolator
/// remembers where the last one landed and walks from there. At construction it resolves the table
/// into its distinct x values in ascending order and, for each of them and each gap between two,
/// what the first-segment rule yields there (each segment's slope and intercept computed once).
class VkInterpolator {
public:
    VkInterpolator(std::span<const float> xs, std::span<const float> ys);

    /// Lookup clamped to the end values, times `factor`. A NaN input gives 0.
    float calculate(float x) {
        const std::size_t n = _xs.size();
        if (n == 0) return 0.0f;
        if (x <= _xs[0]) return _ys[0] * factor;
        if (x >= _xs[n - 1]) return _ys[n - 1] * factor;
        return interpolateInside(x);
    }
    /// Lookup that returns `extreme` (not multiplied by `factor`) strictly outside the table.
    float calculate(float x, float extreme) {
        const std::size_t n = _xs.size();
        if (n == 0) return extreme;
        if (x < _xs[0] || x > _xs[n - 1]) return extreme;
        if (x == _xs[n - 1]) return _ys[n - 1] * factor;
        return interpolateInside(x);
    }
    /// calculate(x), then limited to miny...maxy.
    float calculate_clamp(float x, float miny, float maxy);

    /// Multiplies every value taken from the table.
    float factor = 1.0f;

private:
    enum class Rule : std::uint8_t { Nothing, Line, Point };
    /// What lookups in one stretch of x yield: k * x + m (Line), the point's own y in m (Point), or
    /// 0 where no segment contains x.
    struct Piece {
        float k = 0.0f;
        float m = 0.0f;
        Rule rule = Rule::Nothing;
    };

    float interpolateInside(float x) {
        if (std::isnan(x)) return 0.0f;
        const std::size_t count = _knots.size();
        std::size_t above = _above;
        while (above < count && _knots[above] <= x) ++above;
        while (above > 0 && _knots[above - 1] > x) --above;
        _above = above;
        const bool atKnot = above > 0 && _knots[above - 1] == x;
        const Piece& piece = _pieces[atKnot ? 2 * above - 1 : 2 * above];
        if (piece.rule == Rule::Line) return (piece.k * x + piece.m) * factor;
        if (piece.rule == Rule::Point) return piece.m * factor;
        return 0.0f;
    }
    Piece resolve(std::size_t segment) const;

    std::span<const float> _xs;
    std::span<const float> _ys;
    /// The distinct x values, ascending.
    std::vector<float> _knots;
    /// 2p: the gap below _knots[p] (above _knots[p-1]); 2p+1: at _knots[p]. One more gap above all.
    std::vector<Piece> _pieces;
    /// Number of knots at or below the last looked-up x.
    std::size_t _above = 0;
};
