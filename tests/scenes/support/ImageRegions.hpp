#pragma once
// Looking at a screenshot by region, for the scene tests that draw in the game's window.

#include "engine/render/Image.hpp"

#include <cmath>

namespace scenetest {

/// Pixels of the picture's rectangle (x, y from the top left, w, h) that are close to `colour`.
inline int near(const engine::Image& image, int x, int y, int w, int h, glm::vec4 colour,
                float tolerance = 0.08f) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const glm::vec4 p = image.pixel(i, j);
            if (std::abs(p.r - colour.r) < tolerance && std::abs(p.g - colour.g) < tolerance &&
                std::abs(p.b - colour.b) < tolerance)
                ++n;
        }
    return n;
}

} // namespace scenetest
