#pragma once

#include <vector>

#include "engine/physics/Collider.hpp"

namespace engine {

/// Terrain as a regular grid of heights, always static.
///
/// Placement: sample (x, z) — column x, row z — lies at local position
/// (x * cellSizeX, heights[z * columns + x], z * cellSizeZ) of the object (plus `center`), so the
/// grid starts at the object's origin and grows along +x and +z. Heights are local units; the
/// object's rotation and scale apply. Each grid cell is split into two triangles.
class HeightfieldCollider : public Collider {
public:
    HeightfieldCollider() = default;

    /// Sets the grid. Needs columns, rows >= 2 and heights.size() == columns * rows; otherwise the
    /// call is refused with a debug line and the previous grid stays.
    bool setHeights(int columns, int rows, std::vector<float> heights, float cellSizeX, float cellSizeZ);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    float cellSizeX() const { return cellX_; }
    float cellSizeZ() const { return cellZ_; }
    const std::vector<float>& heights() const { return heights_; }
    /// Height sample at (column, row), clamped to the grid; 0 with no grid.
    float sample(int column, int row) const;

    void buildShape(physics_detail::BuiltShape& out, Vec3 scale, bool onBody) const override;
    bool concaveOnly() const override { return true; }

private:
    int columns_ = 0;
    int rows_ = 0;
    float cellX_ = 1.0f;
    float cellZ_ = 1.0f;
    std::vector<float> heights_;
};

} // namespace engine
