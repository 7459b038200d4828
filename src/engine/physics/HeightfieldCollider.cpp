/*
 * Holds a validated grid of heights and builds a Bullet heightfield from it. Bullet centres its
 * shape while this grid starts at the object's origin, so buildShape also reports the offset
 * between the two.
 */
#include "engine/physics/HeightfieldCollider.hpp"

#include <algorithm>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/physics/detail/BlockedHeightfield.hpp"
#include "engine/physics/detail/BuiltShape.hpp"

namespace engine {

bool HeightfieldCollider::setHeights(int columns, int rows, std::vector<float> heights, float cellSizeX,
                                     float cellSizeZ) {
    // Writing the cell tests as !(size > 0) refuses NaN as well as zero and negative sizes.
    if (columns < 2 || rows < 2 ||
        heights.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) ||
        !(cellSizeX > 0.0f) || !(cellSizeZ > 0.0f)) {
        debugLog("physics: heightfield refused: " + std::to_string(columns) + " x " + std::to_string(rows) +
                 " grid with " + std::to_string(heights.size()) + " heights");
        return false;
    }
    columns_ = columns;
    rows_ = rows;
    cellX_ = cellSizeX;
    cellZ_ = cellSizeZ;
    heights_ = std::move(heights);
    shapeChanged();
    return true;
}

float HeightfieldCollider::sample(int column, int row) const {
    if (heights_.empty()) return 0.0f;
    column = std::clamp(column, 0, columns_ - 1);
    row = std::clamp(row, 0, rows_ - 1);
    // Rows are stored one after another: with 4 columns, column 1 of row 2 is at index 2 * 4 + 1 =
    // 9.
    return heights_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                    static_cast<std::size_t>(column)];
}

void HeightfieldCollider::buildShape(physics_detail::BuiltShape& out, Vec3 scale, bool) const {
    // With no grid, `out` is left without a shape.
    if (heights_.empty()) return;
    // Bullet reads the heights in place, so the shape gets its own copy to keep.
    auto data = std::make_shared<std::vector<float>>(heights_);
    const auto [lo, hi] = std::minmax_element(data->begin(), data->end());
    const float minH = *lo, maxH = *hi;
    auto shape =
        std::make_unique<physics_detail::BlockedHeightfield>(columns_, rows_, data->data(), minH, maxH);
    // Samples are one unit apart before scaling. Five columns of cell size 2 at scale 1 span 8
    // units, so the x offset below is 4.
    shape->setLocalScaling(btVector3(cellX_ * scale.x, scale.y, cellZ_ * scale.z));
    // Bullet centres the grid on its middle and on (min + max) / 2 in height.
    out.offset =
        Vec3(0.5f * static_cast<float>(columns_ - 1) * cellX_ * scale.x, 0.5f * (minH + maxH) * scale.y,
             0.5f * static_cast<float>(rows_ - 1) * cellZ_ * scale.z);
    out.shape = std::move(shape);
    // The shape points into this buffer, so the buffer must live as long as the shape.
    out.storage = data;
}

} // namespace engine
