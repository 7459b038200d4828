#pragma once

#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"

#include <string>
#include <vector>

namespace engine {

class UiRect;

/// A named polyline on a canvas: points in canvas coordinates, a width in canvas units and a colour.
/// `continuous` draws one connected line through the points; otherwise each pair of points is its
/// own segment. An inactive line keeps its points but is not drawn. With a mask, only the part
/// inside the mask's box shows.
struct UiLine {
    std::string name;
    std::vector<Vec2> points;
    float width = 2.0f;
    Vec4 color{1.0f};
    bool continuous = true;
    bool active = true;
    Ref<UiRect> mask;

    void setPoint(std::size_t index, Vec2 p) {
        if (index >= points.size()) points.resize(index + 1, p);
        points[index] = p;
    }
};

} // namespace engine
