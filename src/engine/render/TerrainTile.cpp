#include "engine/render/TerrainTile.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.hpp"

namespace engine {

void TerrainTile::setHeights(int samples, Vec2 size, std::vector<float> heights) {
    samples_ = std::max(samples, 2);
    size_ = Vec2(std::max(size.x, 1e-3f), std::max(size.y, 1e-3f));
    heights_ = std::move(heights);
    heights_.resize(static_cast<std::size_t>(samples_) * samples_, 0.0f);
    rebuildMesh();
}

float TerrainTile::sample(int x, int z) const {
    x = std::clamp(x, 0, samples_ - 1);
    z = std::clamp(z, 0, samples_ - 1);
    return heights_[static_cast<std::size_t>(z) * samples_ + x];
}

float TerrainTile::heightAt(Vec3 world) const {
    Vec3 origin = transform().position();
    float fx = (world.x - origin.x) / size_.x * (samples_ - 1);
    float fz = (world.z - origin.z) / size_.y * (samples_ - 1);
    fx = std::clamp(fx, 0.0f, static_cast<float>(samples_ - 1));
    fz = std::clamp(fz, 0.0f, static_cast<float>(samples_ - 1));
    int x0 = static_cast<int>(std::floor(fx)), z0 = static_cast<int>(std::floor(fz));
    float tx = fx - x0, tz = fz - z0;
    float a = sample(x0, z0) * (1 - tx) + sample(x0 + 1, z0) * tx;
    float b = sample(x0, z0 + 1) * (1 - tx) + sample(x0 + 1, z0 + 1) * tx;
    return origin.y + a * (1 - tz) + b * tz;
}

void TerrainTile::setDiffuseTexture(std::shared_ptr<Texture> texture) {
    texture_ = std::move(texture);
    material_->texture = texture_ ? texture_ : Texture::defaultTerrain();
}

void TerrainTile::rebuildMesh() {
    Mesh& m = *mesh_;
    m.positions.clear();
    m.normals.clear();
    m.colors.clear();
    m.uvs.clear();
    m.indices.clear();
    m.chunks.clear();
    const int n = samples_;
    const float dx = size_.x / (n - 1), dz = size_.y / (n - 1);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            m.positions.push_back(Vec3(x * dx, sample(x, z), z * dz));
            // Central differences give a smooth normal without a second pass.
            float hx = (sample(x + 1, z) - sample(x - 1, z)) / (2 * dx);
            float hz = (sample(x, z + 1) - sample(x, z - 1)) / (2 * dz);
            m.normals.push_back(glm::normalize(Vec3(-hx, 1, -hz)));
            m.colors.push_back(Vec4(1));
            // v runs with z so the image's top row lies at the tile's far (north) edge.
            m.uvs.push_back(Vec2(static_cast<float>(x) / (n - 1), static_cast<float>(z) / (n - 1)));
        }
    // Indices in square chunks of quads so the renderer can leave out the ones out of view.
    const int chunk = 16;
    const auto row = static_cast<std::uint32_t>(n);
    for (int cz = 0; cz + 1 < n; cz += chunk)
        for (int cx = 0; cx + 1 < n; cx += chunk) {
            Mesh::Chunk c;
            c.firstIndex = static_cast<std::uint32_t>(m.indices.size());
            Vec3 lo(1e30f), hi(-1e30f);
            for (int z = cz; z < std::min(cz + chunk, n - 1); ++z)
                for (int x = cx; x < std::min(cx + chunk, n - 1); ++x) {
                    auto i = static_cast<std::uint32_t>(z * n + x);
                    // Clockwise seen from above.
                    m.indices.insert(m.indices.end(), {i, i + row, i + row + 1, i, i + row + 1, i + 1});
                    for (std::uint32_t k : {i, i + 1, i + row, i + row + 1}) {
                        lo = glm::min(lo, m.positions[k]);
                        hi = glm::max(hi, m.positions[k]);
                    }
                }
            c.indexCount = static_cast<std::uint32_t>(m.indices.size()) - c.firstIndex;
            c.center = (lo + hi) * 0.5f;
            c.radius = glm::length(hi - lo) * 0.5f;
            m.chunks.push_back(c);
        }
    m.recalculateBounds();
    m.markChanged();
}

} // namespace engine
