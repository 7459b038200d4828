#pragma once

#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace engine::physics_detail {

/// Bullet's heightfield with the lowest and highest sample of each block of cells, so a box that
/// lies wholly above or below the ground under it is answered without walking its triangles.
/// Bullet's own walk skips every triangle out of the box's height range; a box this shape turns
/// away meets only such triangles, so contacts, sweeps and rays stay what they were.
class BlockedHeightfield : public btHeightfieldTerrainShape {
public:
    /// `heights` is row-major, `columns` wide, and must outlive the shape.
    BlockedHeightfield(int columns, int rows, const float* heights, float minHeight, float maxHeight);

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;

private:
    static constexpr int kBlockCells = 8;
    /// Whether some block under the box's footprint reaches into its height range (local units).
    bool mayTouch(const btVector3& aabbMin, const btVector3& aabbMax) const;

    int blocksX_ = 0;
    int blocksZ_ = 0;
    std::vector<float> blockLow_;
    std::vector<float> blockHigh_;
};

} // namespace engine::physics_detail
