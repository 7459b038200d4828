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
    border_.clear();
    meshStale_ = true;
}

void TerrainTile::setHeightsWithBorder(int samples, Vec2 size, const std::vector<float>& bordered) {
    samples_ = std::max(samples, 2);
    size_ = Vec2(std::max(size.x, 1e-3f), std::max(size.y, 1e-3f));
    const int wide = samples_ + 2;
    border_ = bordered;
    border_.resize(static_cast<std::size_t>(wide) * wide, 0.0f);
    heights_.assign(static_cast<std::size_t>(samples_) * samples_, 0.0f);
    for (int z = 0; z < samples_; ++z)
        for (int x = 0; x < samples_; ++x)
            heights_[static_cast<std::size_t>(z) * samples_ + x] =
                border_[static_cast<std::size_t>(z + 1) * wide + (x + 1)];
    meshStale_ = true;
}

const Mesh& TerrainTile::mesh() const {
    // The tile itself is not const (components live in their objects); only the mesh is late.
    if (meshStale_) const_cast<TerrainTile*>(this)->rebuildMesh();
    return *mesh_;
}

float TerrainTile::sampleOrBorder(int x, int z) const {
    if (border_.empty()) return sample(x, z);
    const int wide = samples_ + 2;
    x = std::clamp(x, -1, samples_);
    z = std::clamp(z, -1, samples_);
    return border_[static_cast<std::size_t>(z + 1) * wide + (x + 1)];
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
    fitUvs(texture_ ? texture_->width() : 0, texture_ ? texture_->height() : 0);
}

void TerrainTile::fitUvs(int width, int height) {
    if (width == uvWidth_ && height == uvHeight_) return;
    uvWidth_ = width;
    uvHeight_ = height;
    if (meshStale_) return; // the rebuild fits them
    // Linear filtering stops at a picture's edge: a neighbour's picture takes over there. With the
    // edge pixels' centres on the edge, both sides show the same colour where they meet.
    const Vec2 inset = width > 1 && height > 1 ? Vec2(0.5f / width, 0.5f / height) : Vec2(0.0f);
    Mesh& m = *mesh_;
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        const Vec2 t(m.positions[i].x / size_.x, m.positions[i].z / size_.y);
        m.uvs[i] = inset + t * (Vec2(1.0f) - 2.0f * inset);
    }
    m.markChanged();
}

void TerrainTile::rebuildMesh() {
    meshStale_ = false;
    Mesh& m = *mesh_;
    m.positions.clear();
    m.normals.clear();
    m.colors.clear();
    m.uvs.clear();
    m.indices.clear();
    m.chunks.clear();
    const int n = samples_;
    const float dx = size_.x / (n - 1), dz = size_.y / (n - 1);
    // Square chunks of quads, so the renderer can leave out the ones out of view, each in three
    // levels of detail: every sample, every second, every fourth. Skirts hanging down from every
    // chunk edge hide the cracks between levels.
    const int chunk = 16;
    const float skirt = std::max(1.0f, 0.08f * chunk * std::max(dx, dz));
    auto addVertex = [&](int x, int z, float drop) {
        auto index = static_cast<std::uint32_t>(m.positions.size());
        m.positions.push_back(Vec3(x * dx, sample(x, z) - drop, z * dz));
        // Central differences give a smooth normal without a second pass. At an edge the step
        // reaches into the border ring when there is one, else it is one-sided; a difference over
        // a clamped pair divided by the full width would flatten every edge into a light seam.
        const bool ring = !border_.empty();
        const int xl = ring ? x - 1 : std::max(x - 1, 0), xr = ring ? x + 1 : std::min(x + 1, n - 1);
        const int zl = ring ? z - 1 : std::max(z - 1, 0), zr = ring ? z + 1 : std::min(z + 1, n - 1);
        float hx = (sampleOrBorder(xr, z) - sampleOrBorder(xl, z)) / ((xr - xl) * dx);
        float hz = (sampleOrBorder(x, zr) - sampleOrBorder(x, zl)) / ((zr - zl) * dz);
        m.normals.push_back(glm::normalize(Vec3(-hx, 1, -hz)));
        m.colors.push_back(Vec4(1));
        // v runs with z so the image's top row lies at the tile's far (north) edge.
        m.uvs.push_back(Vec2(static_cast<float>(x) / (n - 1), static_cast<float>(z) / (n - 1)));
        return index;
    };

    // Every chunk owns one block of vertices (its grid, then the lowered copies of its edge), so a
    // draw of some chunks refers only to their vertices.
    struct Block {
        int x0, z0, x1, z1;
        std::uint32_t base = 0;
        std::vector<std::uint32_t> lowered;
        std::uint32_t at(int x, int z) const {
            return base + static_cast<std::uint32_t>((z - z0) * (x1 - x0 + 1) + (x - x0));
        }
        std::uint32_t low(int x, int z) const { return lowered[(z - z0) * (x1 - x0 + 1) + (x - x0)]; }
    };
    std::vector<Block> blocks;
    for (int cz = 0; cz + 1 < n; cz += chunk)
        for (int cx = 0; cx + 1 < n; cx += chunk) {
            Block b{cx, cz, std::min(cx + chunk, n - 1), std::min(cz + chunk, n - 1)};
            b.base = static_cast<std::uint32_t>(m.positions.size());
            for (int z = b.z0; z <= b.z1; ++z)
                for (int x = b.x0; x <= b.x1; ++x) addVertex(x, z, 0);
            b.lowered.assign(static_cast<std::size_t>(b.x1 - b.x0 + 1) * (b.z1 - b.z0 + 1), 0);
            for (int z = b.z0; z <= b.z1; ++z)
                for (int x = b.x0; x <= b.x1; ++x)
                    if (x == b.x0 || x == b.x1 || z == b.z0 || z == b.z1)
                        b.lowered[(z - b.z0) * (b.x1 - b.x0 + 1) + (x - b.x0)] = addVertex(x, z, skirt);
            blocks.push_back(std::move(b));
        }

    m.chunks.assign(blocks.size(), Mesh::Chunk{});
    // The levels are stored one after the other (all chunks' full detail first) so that neighbours
    // of one level merge into one run.
    for (int level = 0; level < 3; ++level) {
        const int step = 1 << level;
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            const Block& b = blocks[k];
            auto first = static_cast<std::uint32_t>(m.indices.size());
            auto next = [&](int v, int end) { return std::min(v + step, end); };
            for (int z = b.z0; z < b.z1; z = next(z, b.z1))
                for (int x = b.x0; x < b.x1; x = next(x, b.x1)) {
                    int xn = next(x, b.x1), zn = next(z, b.z1);
                    // Clockwise seen from above.
                    m.indices.insert(m.indices.end(), {b.at(x, z), b.at(x, zn), b.at(xn, zn), b.at(x, z),
                                                       b.at(xn, zn), b.at(xn, z)});
                }
            auto skirtStrip = [&](int xa, int za, int xb, int zb) {
                std::uint32_t a = b.at(xa, za), c = b.at(xb, zb), la = b.low(xa, za), lc = b.low(xb, zb);
                // Both windings: the skirt is seen from whichever side the crack opens.
                m.indices.insert(m.indices.end(), {a, c, lc, a, lc, la, a, lc, c, a, la, lc});
            };
            for (int x = b.x0; x < b.x1; x = next(x, b.x1)) {
                skirtStrip(x, b.z0, next(x, b.x1), b.z0);
                skirtStrip(x, b.z1, next(x, b.x1), b.z1);
            }
            for (int z = b.z0; z < b.z1; z = next(z, b.z1)) {
                skirtStrip(b.x0, z, b.x0, next(z, b.z1));
                skirtStrip(b.x1, z, b.x1, next(z, b.z1));
            }
            auto count = static_cast<std::uint32_t>(m.indices.size()) - first;
            Mesh::Chunk& c = m.chunks[k];
            if (level == 0) {
                c.firstIndex = first;
                c.indexCount = count;
                Vec3 lo(1e30f), hi(-1e30f);
                for (std::uint32_t i = b.base; i < b.base + b.lowered.size(); ++i) {
                    lo = glm::min(lo, m.positions[i]);
                    hi = glm::max(hi, m.positions[i]);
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
    const int w = uvWidth_, h = uvHeight_;
    uvWidth_ = uvHeight_ = 0;
    fitUvs(w, h);
}

} // namespace engine
