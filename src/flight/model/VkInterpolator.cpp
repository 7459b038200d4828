#include "flight/model/VkInterpolator.hpp"

VkInterpolator::VkInterpolator(std::span<const float> xs, std::span<const float> ys)
    : _xs(xs), _ys(ys), _is(xs.size(), 0), _ks(xs.size(), 0.0f), _ms(xs.size(), 0.0f) {}

float VkInterpolator::interpolateInside(float x) {
    const std::size_t n = _xs.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (_xs[i] == x) return _ys[i] * factor;
        if (_xs[i] <= x && x < _xs[i + 1]) {
            if (_is[i] == 0) {
                const float k = (_ys[i + 1] - _ys[i]) / (_xs[i + 1] - _xs[i]);
                _ks[i] = k;
                _ms[i] = _ys[i] - _xs[i] * k;
                _is[i] = 1;
            }
            return (_ks[i] * x + _ms[i]) * factor;
        }
    }
    return 0.0f;
}

float VkInterpolator::calculate(float x) {
    const std::size_t n = _xs.size();
    if (n == 0) return 0.0f;
    if (x <= _xs[0]) return _ys[0] * factor;
    if (x >= _xs[n - 1]) return _ys[n - 1] * factor;
    return interpolateInside(x);
}

float VkInterpolator::calculate(float x, float extreme) {
    const std::size_t n = _xs.size();
    if (n == 0) return extreme;
    if (x < _xs[0] || x > _xs[n - 1]) return extreme;
    if (x == _xs[n - 1]) return _ys[n - 1] * factor;
    return interpolateInside(x);
}

float VkInterpolator::calculate_clamp(float x, float miny, float maxy) {
    float r = calculate(x);
    if (r < miny)
        r = miny;
    else if (r > maxy)
        r = maxy;
    return r;
}
