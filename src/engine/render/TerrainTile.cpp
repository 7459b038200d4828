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
    // Indices in square chunks of quads so the renderer can leave out the ones out of view, each in
    // three levels of detail: every sample, every second, every fourth. The levels are stored one
    // after the other (all chunks' full detail first) so that neighbours of one level merge into
    // one run. Skirts hanging down from every chunk edge hide the cracks between levels.
    const int chunk = 16;
    const float skirt = std::max(1.0f, 0.08f * chunk * std::max(dx, dz));
    std::vector<std::int64_t> lowered(static_cast<std::size_t>(n) * n, -1);
    auto at = [n](int x, int z) { return static_cast<std::uint32_t>(z * n + x); };
    auto low = [&](std::uint32_t i) {
        if (lowered[i] < 0) {
            lowered[i] = static_cast<std::int64_t>(m.positions.size());
            m.positions.push_back(m.positions[i] - Vec3(0, skirt, 0));
            m.normals.push_back(m.normals[i]);
            m.colors.push_back(m.colors[i]);
            m.uvs.push_back(m.uvs[i]);
        }
        return static_cast<std::uint32_t>(lowered[i]);
    };
    auto skirtStrip = [&](std::uint32_t a, std::uint32_t b) {
        std::uint32_t la = low(a), lb = low(b);
        // Both windings: the skirt is seen from whichever side the crack opens.
        m.indices.insert(m.indices.end(), {a, b, lb, a, lb, la, a, lb, b, a, la, lb});
    };
    struct Span {
        int x0, z0, x1, z1;
    };
    std::vector<Span> spans;
    for (int cz = 0; cz + 1 < n; cz += chunk)
        for (int cx = 0; cx + 1 < n; cx += chunk)
            spans.push_back({cx, cz, std::min(cx + chunk, n - 1), std::min(cz + chunk, n - 1)});
    m.chunks.assign(spans.size(), Mesh::Chunk{});
    for (int level = 0; level < 3; ++level) {
        const int step = 1 << level;
        for (std::size_t k = 0; k < spans.size(); ++k) {
            const Span& sp = spans[k];
            auto first = static_cast<std::uint32_t>(m.indices.size());
            auto next = [&](int v, int end) { return std::min(v + step, end); };
            for (int z = sp.z0; z < sp.z1; z = next(z, sp.z1))
                for (int x = sp.x0; x < sp.x1; x = next(x, sp.x1)) {
                    int xn = next(x, sp.x1), zn = next(z, sp.z1);
                    // Clockwise seen from above.
                    m.indices.insert(m.indices.end(),
                                     {at(x, z), at(x, zn), at(xn, zn), at(x, z), at(xn, zn), at(xn, z)});
                }
            for (int x = sp.x0; x < sp.x1; x = next(x, sp.x1)) {
                skirtStrip(at(x, sp.z0), at(next(x, sp.x1), sp.z0));
                skirtStrip(at(x, sp.z1), at(next(x, sp.x1), sp.z1));
            }
            for (int z = sp.z0; z < sp.z1; z = next(z, sp.z1)) {
                skirtStrip(at(sp.x0, z), at(sp.x0, next(z, sp.z1)));
                skirtStrip(at(sp.x1, z), at(sp.x1, next(z, sp.z1)));
            }
            auto count = static_cast<std::uint32_t>(m.indices.size()) - first;
            Mesh::Chunk& c = m.chunks[k];
            if (level == 0) {
                c.firstIndex = first;
                c.indexCount = count;
                Vec3 lo(1e30f), hi(-1e30f);
                for (int z = sp.z0; z <= sp.z1; ++z)
                    for (int x = sp.x0; x <= sp.x1; ++x) {
                        lo = glm::min(lo, m.positions[at(x, z)]);
                        hi = glm::max(hi, m.positions[at(x, z)]);
                    }
                lo.y -= skirt;
                c.center = (lo + hi) * 0.5f;
                c.radius = glm::length(hi - lo) * 0.5f;
            } else {
                c.coarseFirst[level - 1] = first;
                c.coarseCount[level - 1] = count;
            }
        }
    }
    m.chunkDetailDistance = 40 * std::max(dx, dz);
    m.recalculateBounds();
    m.markChanged();
}

} // namespace engine
