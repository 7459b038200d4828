#include "flight/model/VkInterpolator.hpp"

#include <algorithm>
#include <cmath>

VkInterpolator::VkInterpolator(std::span<const float> xs, std::span<const float> ys)
    : _xs(xs), _ys(ys), _knots(xs.begin(), xs.end()) {
    std::sort(_knots.begin(), _knots.end());
    _knots.erase(std::unique(_knots.begin(), _knots.end()), _knots.end());
    _knots.erase(std::remove_if(_knots.begin(), _knots.end(), [](float v) { return std::isnan(v); }),
                 _knots.end());
    const std::size_t n = _xs.size();
    _pieces.resize(2 * _knots.size() + 1);
    for (std::size_t p = 0; p < _knots.size(); ++p) {
        const float at = _knots[p];
        // At a knot: the first segment that starts there or contains it.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (_xs[i] == at) {
                _pieces[2 * p + 1] = Piece{0.0f, _ys[i], Rule::Point};
                break;
            }
            if (_xs[i] <= at && at < _xs[i + 1]) {
                _pieces[2 * p + 1] = resolve(i);
                break;
            }
        }
        // Strictly between this knot and the next: no knot inside, so a segment contains the whole
        // gap or none of it.
        if (p + 1 == _knots.size()) continue;
        const float next = _knots[p + 1];
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (_xs[i] <= at && next <= _xs[i + 1]) {
                _pieces[2 * p + 2] = resolve(i);
                break;
            }
        }
    }
}

VkInterpolator::Piece VkInterpolator::resolve(std::size_t i) const {
    const float k = (_ys[i + 1] - _ys[i]) / (_xs[i + 1] - _xs[i]);
    return Piece{k, _ys[i] - _xs[i] * k, Rule::Line};
}

float VkInterpolator::calculate_clamp(float x, float miny, float maxy) {
    float r = calculate(x);
    if (r < miny)
        r = miny;
    else if (r > maxy)
        r = maxy;
    return r;
}
