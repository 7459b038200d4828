/*
 * Adds a cheap height test in front of Bullet's heightfield walk. The constructor condenses the
 * samples into a lowest and highest value per block, and each triangle query first compares its
 * box with the blocks under it. The test may pass a box that meets nothing, but must not reject
 * one that could touch a triangle.
 */
#include "engine/physics/detail/BlockedHeightfield.hpp"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {

/// Bullet widens the cell range it walks by a rounding and one cell each way; this covers it.
constexpr int kCellMargin = 2;

} // namespace

BlockedHeightfield::BlockedHeightfield(int columns, int rows, const float* heights, float minHeight,
                                       float maxHeight)
    : btHeightfieldTerrainShape(columns, rows, heights, minHeight, maxHeight, 1, false) {
    const int cellsX = columns - 1, cellsZ = rows - 1;
    // Rounds up so a partial block at the edge counts: 17 cells make 3 blocks.
    blocksX_ = (cellsX + kBlockCells - 1) / kBlockCells;
    blocksZ_ = (cellsZ + kBlockCells - 1) / kBlockCells;
    // Each range starts inverted, low at the maximum and high at the minimum, so samples can only
    // pull it into place.
    blockLow_.assign(static_cast<std::size_t>(blocksX_) * blocksZ_, maxHeight);
    blockHigh_.assign(static_cast<std::size_t>(blocksX_) * blocksZ_, minHeight);
    // A block of cells holds the samples on its edges too, so each sample counts for its neighbours.
    for (int z = 0; z < rows; ++z) {
        // Sample 8 borders cells 7 and 8 and so counts for blocks 0 and 1, while sample 9 belongs
        // to block 1 alone. The clamps handle the outermost samples.
        const int bz0 = std::max(0, (z - 1) / kBlockCells), bz1 = std::min(blocksZ_ - 1, z / kBlockCells);
        for (int x = 0; x < columns; ++x) {
            const float h = heights[static_cast<std::size_t>(z) * columns + x];
            const int bx0 = std::max(0, (x - 1) / kBlockCells), bx1 = std::min(blocksX_ - 1, x / kBlockCells);
            for (int bz = bz0; bz <= bz1; ++bz)
                for (int bx = bx0; bx <= bx1; ++bx) {
                    const std::size_t i = static_cast<std::size_t>(bz) * blocksX_ + bx;
                    blockLow_[i] = std::min(blockLow_[i], h);
                    blockHigh_[i] = std::max(blockHigh_[i], h);
                }
        }
    }
}

bool BlockedHeightfield::mayTouch(const btVector3& aabbMin, const btVector3& aabbMax) const {
    // Local x runs from -width/2 at column 0 in steps of the scaling; y is the height less the
    // shape's origin, scaled (what Bullet's getVertex makes of a sample).
    const btVector3& s = m_localScaling;
    // Undoes scaling and centring: with a width of 16 and scale 2, local -10 is cell 3.
    auto cell = [](float local, float scale, float halfCells) { return local / scale + halfCells; };
    const float x0 = cell(aabbMin.x(), s.x(), 0.5f * m_width), x1 = cell(aabbMax.x(), s.x(), 0.5f * m_width);
    const float z0 = cell(aabbMin.z(), s.z(), 0.5f * m_length),
                z1 = cell(aabbMax.z(), s.z(), 0.5f * m_length);
    // Only NaN differs from itself. It would be clamped to cell 0 and might reject the box
    // wrongly, so Bullet's own walk decides.
    if (!(x0 == x0 && x1 == x1 && z0 == z0 && z1 == z1)) return true;
    const int cellsX = m_heightStickWidth - 1, cellsZ = m_heightStickLength - 1;
    auto clampCell = [](float c, int offset, int cells) {
        // The range is tested as a float, because casting a huge or infinite value to int is
        // undefined. With 16 cells, 15.2 plus the margin gives 17 and is clamped to 15.
        const float f = std::floor(c) + static_cast<float>(offset);
        if (!(f > 0.0f)) return 0;
        if (f >= static_cast<float>(cells - 1)) return cells - 1;
        return static_cast<int>(f);
    };
    const int cx0 = clampCell(x0, -kCellMargin, cellsX), cx1 = clampCell(x1, kCellMargin, cellsX);
    const int cz0 = clampCell(z0, -kCellMargin, cellsZ), cz1 = clampCell(z1, kCellMargin, cellsZ);
    const float originY = m_localOrigin.y(), scaleY = s.y();
    for (int bz = cz0 / kBlockCells; bz <= cz1 / kBlockCells; ++bz)
        for (int bx = cx0 / kBlockCells; bx <= cx1 / kBlockCells; ++bx) {
            const std::size_t i = static_cast<std::size_t>(bz) * blocksX_ + bx;
            const float low = (blockLow_[i] - originY) * scaleY;
            const float high = (blockHigh_[i] - originY) * scaleY;
            // Bounds that just meet count as touching. A box from 5 to 6 over a block from 0 to 4
            // does not.
            if (high >= aabbMin.y() && low <= aabbMax.y()) return true;
        }
    return false;
}

void BlockedHeightfield::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                             const btVector3& aabbMax) const {
    if (!mayTouch(aabbMin, aabbMax)) return;
    // One touching block is enough to hand the whole box to Bullet; the walk is not narrowed to
    // that block.
    btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
}

} // namespace engine::physics_detail
