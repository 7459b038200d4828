#include "authoring/VkTerrain.hpp"

#include "authoring/MeshKit.hpp"
#include "authoring/VkWorldLayout.hpp"
#include "content/VkAssetController.hpp"
#include "content/VkDownloadAssetBundle.hpp"
#include "content/VkTerrainContent.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/HeightfieldCollider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/TerrainTile.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/TreeInstances.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <system_error>

namespace vkterrain {

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

constexpr int DETAIL_SAMPLES = 129;
constexpr int SURROUND_SAMPLES = 129;

std::uint32_t hash2(int x, int y, std::uint32_t seed = 0) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float hash01(int x, int y, std::uint32_t seed = 0) {
    return static_cast<float>(hash2(x, y, seed) & 0xffffff) / static_cast<float>(0xffffff);
}

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float smoothstep(float a, float b, float v) {
    return smooth((v - a) / (b - a));
}

/// Where a coordinate falls in value noise of features `scale` world units wide: its cell and the
/// smoothed place in it.
struct NoiseAxis {
    int cell;
    float t;
    NoiseAxis(float v, float scale) {
        const float f = v / scale;
        cell = static_cast<int>(std::floor(f));
        t = smooth(f - cell);
    }
};

/// The noise's values at the four corners of one cell.
struct NoiseCorners {
    float a, b, c, d;
    NoiseCorners(int ix, int iz, std::uint32_t seed)
        : a(hash01(ix, iz, seed)), b(hash01(ix + 1, iz, seed)), c(hash01(ix, iz + 1, seed)),
          d(hash01(ix + 1, iz + 1, seed)) {}
};

float noise(NoiseAxis x, NoiseAxis z, const NoiseCorners& k) {
    const float tx = x.t, tz = z.t;
    return (k.a + (k.b - k.a) * tx) * (1 - tz) + (k.c + (k.d - k.c) * tx) * tz;
}

/// Smooth value noise in 0..1 with features of about `scale` world units.
float noise(float x, float z, float scale, std::uint32_t seed) {
    const NoiseAxis nx(x, scale), nz(z, scale);
    return noise(nx, nz, NoiseCorners(nx.cell, nz.cell, seed));
}

/// A flat site: the ground inside `inner` of the rectangle (or point) is exactly `height` and
/// blends into the land out to `outer`.
struct Site {
    Vec2 min, max;
    float height;
    float inner, outer;
};

float riverX(float z) {
    return 2050.0f + 210.0f * std::sin(z * 0.0013f) + 60.0f * std::sin(z * 0.0041f + 1.0f);
}

struct Village {
    Vec2 center;
    float radius;
};

struct Road {
    Vec2 a, b;
};

/// Which sites can reach each square of a grid over the world: a site that is not listed for a
/// point's square leaves the height there as it is. Lists keep the sites' order.
struct SiteIndex {
    static constexpr float SQUARE = 64.0f;
    Vec2 origin{0.0f};
    int columns = 0, rows = 0;
    /// Square k lists sites[first[k]] .. sites[first[k + 1] - 1].
    std::vector<std::uint32_t> first;
    std::vector<std::uint16_t> sites;

    void build(const std::vector<Site>& all, float halfSize) {
        // One square of slack around the world; points outside look at every site.
        origin = Vec2(-halfSize - SQUARE);
        columns = rows = static_cast<int>(std::ceil(2.0f * (halfSize + SQUARE) / SQUARE)) + 1;
        std::vector<std::vector<std::uint16_t>> lists(static_cast<std::size_t>(columns) * rows);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Site& s = all[i];
            // One square more on every side, so that rounding at a square's edge cannot lose a site.
            auto square = [&](float v, float o, int count) {
                return std::clamp(static_cast<int>(std::floor((v - o) / SQUARE)), 0, count - 1);
            };
            const int x0 = square(s.min.x - s.outer, origin.x, columns) - 1,
                      x1 = square(s.max.x + s.outer, origin.x, columns) + 1,
                      z0 = square(s.min.y - s.outer, origin.y, rows) - 1,
                      z1 = square(s.max.y + s.outer, origin.y, rows) + 1;
            for (int z = std::max(z0, 0); z <= std::min(z1, rows - 1); ++z)
                for (int x = std::max(x0, 0); x <= std::min(x1, columns - 1); ++x)
                    lists[static_cast<std::size_t>(z) * columns + x].push_back(static_cast<std::uint16_t>(i));
        }
        first.assign(lists.size() + 1, 0);
        for (std::size_t k = 0; k < lists.size(); ++k) {
            first[k + 1] = first[k] + static_cast<std::uint32_t>(lists[k].size());
            sites.insert(sites.end(), lists[k].begin(), lists[k].end());
        }
    }
    /// The square of (x, z), or -1 outside the grid (or for a position that is not a number).
    int squareOf(float x, float z) const {
        const float fx = (x - origin.x) / SQUARE, fz = (z - origin.y) / SQUARE;
        if (!(fx >= 0.0f && fx < static_cast<float>(columns) && fz >= 0.0f && fz < static_cast<float>(rows)))
            return -1;
        return static_cast<int>(fz) * columns + static_cast<int>(fx);
    }
};

/// Airfields, gun and balloon sites, villages and roads of the world, derived once from the layout.
struct Features {
    std::vector<Site> sites;
    SiteIndex siteIndex;
    std::vector<Village> villages;
    std::vector<Road> roads;
    std::vector<std::pair<Vec2, Vec2>> strips; // runway rectangles (min, max)
    float water = 6.0f;
};

float rawHeight(float x, float z);

const Features& features() {
    static const Features f = [] {
        Features out;
        const VkWorldLayout& layout = vkWorldLayout();
        out.water = layout.waterLevel;
        auto point = [&](const VkWorldPlace& p, float r0, float r1) {
            const Vec2 c(p.position.x, p.position.z);
            out.sites.push_back({c, c, p.position.y, r0, r1});
        };
        for (const VkAirfieldLayout& af : layout.airfields) {
            Vec2 lo(af.tower.x, af.tower.z), hi = lo;
            const VkRunway& r = af.runway;
            const Vec2 rmin(r.center.x - r.width * 0.5f, r.center.z - r.length * 0.5f),
                rmax(r.center.x + r.width * 0.5f, r.center.z + r.length * 0.5f);
            out.strips.push_back({rmin, rmax});
            lo = glm::min(lo, rmin);
            hi = glm::max(hi, rmax);
            for (const VkWorldPlace& p : af.aaa) {
                lo = glm::min(lo, Vec2(p.position.x, p.position.z));
                hi = glm::max(hi, Vec2(p.position.x, p.position.z));
            }
            for (const VkWorldPlace& p : af.spawnPoints)
                if (p.position.y - af.tower.y < 5.0f) {
                    lo = glm::min(lo, Vec2(p.position.x, p.position.z));
                    hi = glm::max(hi, Vec2(p.position.x, p.position.z));
                }
            out.sites.push_back({lo, hi, af.tower.y, 45, 220});
        }
        // Gun and balloon pads after the airfields, the guns last: each gun stands exactly at its
        // height (a balloon's winch may sit a little off where a gun is close by).
        for (const VkAirfieldLayout& af : layout.airfields) point(af.balloon, 5, 45);
        for (const VkAirfieldLayout& af : layout.airfields)
            for (const VkWorldPlace& p : af.artillery) point(p, 5, 45);
        out.siteIndex.build(out.sites, layout.halfSize);
        // Villages where the land is dry and no airfield is near.
        const float half = layout.detailHalfSize - 150.0f;
        for (int i = 0; out.villages.size() < 28 && i < 400; ++i) {
            const Vec2 c(-half + hash01(i, 1, 77) * 2 * half, -half + hash01(i, 2, 77) * 2 * half);
            bool ok = rawHeight(c.x, c.y) > out.water + 3.0f;
            for (const Site& s : out.sites)
                if (glm::distance(c, (s.min + s.max) * 0.5f) < 380.0f) ok = false;
            for (const Village& v : out.villages)
                if (glm::distance(c, v.center) < 420.0f) ok = false;
            if (ok) out.villages.push_back({c, 40.0f + hash01(i, 3, 77) * 35.0f});
        }
        // Each village joins its nearest neighbour and the nearest airfield.
        for (std::size_t i = 0; i < out.villages.size(); ++i) {
            const Vec2 c = out.villages[i].center;
            float best = 1e9f;
            Vec2 to = c;
            for (std::size_t j = 0; j < out.villages.size(); ++j)
                if (j != i && glm::distance(c, out.villages[j].center) < best) {
                    best = glm::distance(c, out.villages[j].center);
                    to = out.villages[j].center;
                }
            out.roads.push_back({c, to});
            best = 1e9f;
            for (const VkAirfieldLayout& af : layout.airfields) {
                const Vec2 a(af.tower.x, af.tower.z);
                if (glm::distance(c, a) < best) {
                    best = glm::distance(c, a);
                    to = a;
                }
            }
            if (best < 900.0f) out.roads.push_back({c, to});
        }
        return out;
    }();
    return f;
}

/// The parts of the land's height that depend on x alone: a grid works them out once per column.
struct AlongX {
    float x, swell, wave, ripple;
    NoiseAxis lumps;
    explicit AlongX(float v)
        : x(v), swell(10.0f * std::sin(v * 0.0019f + 0.7f)), wave(v * 0.0051f), ripple(v * 0.011f),
          lumps(v, 260.0f) {}
};

/// The same for z, the river's course included.
struct AlongZ {
    float z, swell, wave, ripple, river;
    NoiseAxis lumps;
    explicit AlongZ(float v)
        : z(v), swell(std::cos(v * 0.0023f - 0.4f)), wave(v * 0.0037f), ripple(v * 0.009f), river(riverX(v)),
          lumps(v, 260.0f) {}
};

constexpr std::uint32_t LUMPS_SEED = 5;

/// `lumps`: the corners of the lumps' noise cell that (a, b) falls in.
float rawHeight(const AlongX& a, const AlongZ& b, const NoiseCorners& lumps) {
    float h = 22.0f + a.swell * b.swell + 6.0f * std::sin(a.wave - b.wave + 1.3f) +
              3.0f * std::cos(a.ripple + b.ripple) + 4.0f * (noise(a.lumps, b.lumps, lumps) - 0.5f);
    // Rising ground towards the world's edge frames the view.
    const float edge = std::max(std::abs(a.x), std::abs(b.z));
    h += 40.0f * smoothstep(2600.0f, 3700.0f, edge);
    // The river's valley.
    const float d = std::abs(a.x - b.river);
    h = glm::mix(1.5f, h, smoothstep(30.0f, 170.0f, d));
    return h;
}

float rawHeight(float x, float z) {
    const AlongX a(x);
    const AlongZ b(z);
    return rawHeight(a, b, NoiseCorners(a.lumps.cell, b.lumps.cell, LUMPS_SEED));
}

float distanceToRect(Vec2 p, Vec2 lo, Vec2 hi) {
    const Vec2 d = glm::max(glm::max(lo - p, p - hi), Vec2(0.0f));
    return glm::length(d);
}

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * t);
}

Color mixColor(Color a, Color b, float t) {
    return a + (b - a) * t;
}

/// The land's height `h` at (x, z) with the flat sites laid in.
float withSites(float h, float x, float z) {
    const Vec2 p(x, z);
    const Features& f = features();
    auto blend = [&](const Site& s) {
        // Farther than `outer` along one axis alone: the site leaves the height as it is.
        if (p.x < s.min.x - s.outer || p.x > s.max.x + s.outer || p.y < s.min.y - s.outer ||
            p.y > s.max.y + s.outer)
            return;
        const float d = distanceToRect(p, s.min, s.max);
        if (d >= s.outer) return;
        h = glm::mix(s.height, h, smoothstep(s.inner, s.outer, d));
    };
    const SiteIndex& index = f.siteIndex;
    if (const int square = index.squareOf(x, z); square >= 0) {
        for (std::uint32_t i = index.first[square]; i < index.first[square + 1]; ++i)
            blend(f.sites[index.sites[i]]);
    } else {
        for (const Site& s : f.sites) blend(s);
    }
    return h;
}

/// height() at every point of a grid, row by row from `start`: the same values, with the parts
/// that depend on one coordinate alone worked out once per row and column.
std::vector<float> gridHeights(float start, float cell, int n) {
    auto coordinate = [&](int i) { return start + i * cell; };
    std::vector<AlongX> columns;
    columns.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) columns.emplace_back(coordinate(i));
    std::vector<float> out(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j) {
        const AlongZ row(coordinate(j));
        // A noise cell spans many samples: its corners are looked up once per cell along the row.
        int lumpCell = columns.empty() ? 0 : columns[0].lumps.cell;
        NoiseCorners lumps(lumpCell, row.lumps.cell, LUMPS_SEED);
        for (int i = 0; i < n; ++i) {
            if (columns[i].lumps.cell != lumpCell) {
                lumpCell = columns[i].lumps.cell;
                lumps = NoiseCorners(lumpCell, row.lumps.cell, LUMPS_SEED);
            }
            out[static_cast<std::size_t>(j) * n + i] =
                withSites(rawHeight(columns[i], row, lumps), columns[i].x, row.z);
        }
    }
    return out;
}

} // namespace

float height(float x, float z) {
    return withSites(rawHeight(x, z), x, z);
}

bool isWater(float x, float z) {
    return height(x, z) < features().water;
}

float woods(float x, float z) {
    return noise(x, z, 230.0f, 11) * 0.75f + noise(x, z, 70.0f, 12) * 0.25f;
}

std::string Tile::objectName() const {
    if (column == 0) return "France1_x0_y0";
    return "France0_x" + std::to_string(column) + "_y" + std::to_string(row);
}

std::string Tile::assetPath() const {
    return (column == 0 ? "Europe/France/France1/" : "Europe/France/France0/") + objectName() + ".jpg";
}

float Tile::size() const {
    const VkWorldLayout& l = vkWorldLayout();
    return column == 0 ? 2.0f * l.halfSize : 2.0f * l.detailHalfSize / 4.0f;
}

Vec2 Tile::origin() const {
    const VkWorldLayout& l = vkWorldLayout();
    if (column == 0) return Vec2(-l.halfSize, -l.halfSize);
    return Vec2(-l.detailHalfSize + (column - 1) * size(), -l.detailHalfSize + (row - 1) * size());
}

std::vector<Tile> tiles() {
    std::vector<Tile> out{{0, 0}};
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 4; ++column) out.push_back({column, row});
    return out;
}

bool writeJpeg(const engine::Image& image, const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Written beside and renamed, so that a reader never sees half a picture.
    const std::filesystem::path part = file.string() + ".part";
    if (!stbi_write_jpg(part.string().c_str(), image.width, image.height, 4, image.rgba.data(), 90)) {
        engine::debugLog("VkTerrain: cannot write " + part.string());
        return false;
    }
    std::filesystem::rename(part, file, ec);
    if (ec) engine::debugLog("VkTerrain: cannot write " + file.string() + ": " + ec.message());
    return !ec;
}

/// Side of a farm in world units.
constexpr float FARM = 520.0f;

engine::Image tileImage(const Tile& tile, int pixels) {
    const Features& f = features();
    const Vec2 origin = tile.origin();
    const float size = tile.size();
    // The edge pixels show the ground on the tile's edges (the tile draws their centres there), so
    // neighbouring pictures agree where they meet.
    const float step = size / static_cast<float>(std::max(pixels - 1, 1));
    // Heights on a coarse grid, interpolated per pixel.
    const int g = 97;
    std::vector<float> grid(static_cast<std::size_t>(g) * g);
    for (int j = 0; j < g; ++j)
        for (int i = 0; i < g; ++i)
            grid[j * g + i] = height(origin.x + size * i / (g - 1), origin.y + size * j / (g - 1));
    auto heightAt = [&](float wx, float wz) {
        const float fx = std::clamp((wx - origin.x) / size * (g - 1), 0.0f, g - 1.001f);
        const float fz = std::clamp((wz - origin.y) / size * (g - 1), 0.0f, g - 1.001f);
        const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
        const float tx = fx - ix, tz = fz - iz;
        const float a = grid[iz * g + ix], b = grid[iz * g + ix + 1], c = grid[(iz + 1) * g + ix],
                    d = grid[(iz + 1) * g + ix + 1];
        return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz;
    };
    // Only the roads, villages and strips near this tile are looked at per pixel.
    const Vec2 lo = origin - Vec2(100.0f), hi = origin + Vec2(size + 100.0f);
    std::vector<Road> roads;
    for (const Road& r : f.roads)
        if (std::max(r.a.x, r.b.x) > lo.x && std::min(r.a.x, r.b.x) < hi.x && std::max(r.a.y, r.b.y) > lo.y &&
            std::min(r.a.y, r.b.y) < hi.y)
            roads.push_back(r);
    std::vector<Village> villages;
    for (const Village& v : f.villages)
        if (distanceToRect(v.center, lo, hi) < v.radius) villages.push_back(v);
    std::vector<const Site*> airfields;
    for (const Site& s : f.sites)
        if (s.outer > 100.0f && distanceToRect((s.min + s.max) * 0.5f, lo, hi) < 600.0f)
            airfields.push_back(&s);
    std::vector<std::pair<Vec2, Vec2>> strips;
    for (const auto& s : f.strips)
        if (distanceToRect((s.first + s.second) * 0.5f, lo, hi) < 400.0f) strips.push_back(s);

    const Color fieldColors[] = {{0.40f, 0.52f, 0.24f, 1}, {0.47f, 0.56f, 0.27f, 1}, {0.62f, 0.58f, 0.33f, 1},
                                 {0.33f, 0.46f, 0.21f, 1}, {0.54f, 0.46f, 0.30f, 1}, {0.44f, 0.58f, 0.29f, 1},
                                 {0.68f, 0.63f, 0.38f, 1}, {0.38f, 0.48f, 0.26f, 1}};
    const Color forest(0.17f, 0.29f, 0.13f, 1), water(0.22f, 0.33f, 0.42f, 1), grass(0.40f, 0.56f, 0.27f, 1),
        strip(0.50f, 0.64f, 0.32f, 1), road(0.60f, 0.55f, 0.45f, 1), roofRed(0.55f, 0.28f, 0.20f, 1),
        roofGrey(0.42f, 0.40f, 0.40f, 1), yard(0.50f, 0.47f, 0.40f, 1);
    engine::Image image(pixels, pixels);
    for (int py = 0; py < pixels; ++py)
        for (int px = 0; px < pixels; ++px) {
            const float wx = origin.x + px * step, wz = origin.y + size - py * step;
            const Vec2 p(wx, wz);
            const float h = heightAt(wx, wz);
            Color c;
            // Fields: a patchwork of strips whose direction changes from farm to farm. The farms'
            // bounds wander and carry a hedge row: on a straight grid they met the tiles' edges (at
            // x = 0 and z = 0) and every farm edge showed as a ruled seam across the ground.
            const float farmX = (wx + 70.0f * std::sin(wz / 230.0f) + 35.0f * std::sin(wz / 97.0f)) / FARM,
                        farmZ = (wz + 70.0f * std::sin(wx / 260.0f) + 35.0f * std::sin(wx / 83.0f)) / FARM;
            const int fx = static_cast<int>(std::floor(farmX)), fz = static_cast<int>(std::floor(farmZ));
            const float angle = hash01(fx, fz, 3) * 3.14159f;
            const float u = wx * std::cos(angle) + wz * std::sin(angle),
                        v = -wx * std::sin(angle) + wz * std::cos(angle);
            const int cu = static_cast<int>(std::floor(u / 85.0f)),
                      cv = static_cast<int>(std::floor(v / 55.0f));
            c = fieldColors[hash2(cu, cv, 9) % 8];
            // Hedges between the fields.
            const float eu = std::abs(u / 85.0f - std::round(u / 85.0f)) * 85.0f,
                        ev = std::abs(v / 55.0f - std::round(v / 55.0f)) * 55.0f;
            if (std::min(eu, ev) < 1.6f) c = mixColor(c, forest, 0.55f);
            const float farmEdge =
                std::min(std::abs(farmX - std::round(farmX)), std::abs(farmZ - std::round(farmZ)));
            if (farmEdge * FARM < 3.0f) c = mixColor(c, forest, 0.7f);
            const float w = woods(wx, wz);
            if (w > 0.58f) c = mixColor(c, forest, smoothstep(0.58f, 0.64f, w));
            for (const Site* s : airfields) {
                const float d = distanceToRect(p, s->min, s->max);
                if (d < s->inner + 20.0f)
                    c = mixColor(grass, c, smoothstep(s->inner - 10.0f, s->inner + 20.0f, d));
            }
            for (const auto& s : strips)
                if (distanceToRect(p, s.first, s.second) < 1.0f) c = strip;
            for (const Road& r : roads)
                if (distanceToSegment(p, r.a, r.b) < 3.2f) c = road;
            for (const Village& vil : villages) {
                const float d = glm::distance(p, vil.center);
                if (d > vil.radius) continue;
                c = mixColor(c, yard, 0.6f);
                const int bx = static_cast<int>(std::floor(wx / 14.0f)),
                          bz = static_cast<int>(std::floor(wz / 14.0f));
                const float lx = wx / 14.0f - bx, lz = wz / 14.0f - bz;
                if (hash01(bx, bz, 21) < 0.55f && lx > 0.15f && lx < 0.85f && lz > 0.2f && lz < 0.8f)
                    c = hash2(bx, bz, 22) % 3 ? roofRed : roofGrey;
            }
            if (h < f.water + 0.4f) c = mixColor(water, c, smoothstep(f.water - 0.6f, f.water + 0.4f, h));
            // Grain by the ground's position, so that an edge pixel and its neighbour's agree.
            const float grain = hash01(static_cast<int>(std::lround(wx / step)),
                                       static_cast<int>(std::lround(wz / step)), 31) *
                                    0.05f -
                                0.025f;
            c += Color(grain, grain, grain, 0);
            image.setPixel(px, py, glm::clamp(c, Color(0), Color(1)));
        }
    return image;
}

namespace {

/// The ground the physics sees: one grid over the whole world on the detail tiles' lattice,
/// sampled once per process.
struct PhysicsGround {
    float start = 0.0f, cell = 1.0f;
    int n = 0;
    std::vector<float> heights;

    float coordinate(int i) const { return start + i * cell; }
    /// Sample (i, j) if it lies exactly at world (x, z), else null.
    const float* at(long i, long j, float x, float z) const {
        if (i < 0 || j < 0 || i >= n || j >= n) return nullptr;
        if (coordinate(static_cast<int>(i)) != x || coordinate(static_cast<int>(j)) != z) return nullptr;
        return &heights[static_cast<std::size_t>(j) * n + static_cast<std::size_t>(i)];
    }
};

const PhysicsGround& physicsGround() {
    static const PhysicsGround ground = [] {
        const VkWorldLayout& l = vkWorldLayout();
        PhysicsGround g;
        g.cell = 2.0f * l.detailHalfSize / 4.0f / (DETAIL_SAMPLES - 1);
        const int margin = static_cast<int>(std::ceil((l.halfSize - l.detailHalfSize) / g.cell));
        g.n = 4 * (DETAIL_SAMPLES - 1) + 2 * margin + 1;
        g.start = -l.detailHalfSize - margin * g.cell;
        g.heights = gridHeights(g.start, g.cell, g.n);
        return g;
    }();
    return ground;
}

/// The tile's heights with one ring of samples outside it (for the normals along its edges).
std::vector<float> tileHeights(const Tile& tile, int samples, bool surrounding) {
    const VkWorldLayout& l = vkWorldLayout();
    const PhysicsGround& ground = physicsGround();
    const Vec2 origin = tile.origin();
    const float size = tile.size(), cell = size / (samples - 1);
    const int wide = samples + 2;
    std::vector<float> h(static_cast<std::size_t>(wide) * wide);
    // Where the tile's first sample would sit on the physics lattice (when their cells agree).
    const bool lattice = cell == ground.cell;
    const long column = std::lround((origin.x - ground.start) / ground.cell),
               row = std::lround((origin.y - ground.start) / ground.cell);
    for (int z = -1; z <= samples; ++z)
        for (int x = -1; x <= samples; ++x) {
            const float wx = origin.x + x * cell, wz = origin.y + z * cell;
            // The detail tiles' samples lie on the physics lattice: the same positions, the same heights.
            const float* sampled = lattice ? ground.at(column + x, row + z, wx, wz) : nullptr;
            float v = sampled ? *sampled : height(wx, wz);
            if (surrounding) {
                // Below the detail tiles the surrounding tile sinks out of sight.
                const float inside = l.detailHalfSize - std::max(std::abs(wx), std::abs(wz));
                if (inside > cell * 1.01f)
                    v -= 25.0f;
                else if (inside > -cell * 0.01f)
                    v -= 0.6f;
            }
            h[static_cast<std::size_t>(z + 1) * wide + (x + 1)] = v;
        }
    return h;
}

engine::Mesh treeMesh() {
    engine::Mesh m;
    meshkit::addBox(m, Vec3(0, 1.5f, 0), Vec3(0.6f, 3, 0.6f), Color(0.35f, 0.25f, 0.15f, 1));
    meshkit::addCylinder(m, Vec3(0, 2.5f, 0), Vec3(0, 11, 0), 3.2f, 0.6f, Color(0.14f, 0.30f, 0.12f, 1), 7);
    m.recalculateBounds();
    return m;
}

engine::Mesh villageMesh() {
    const Features& f = features();
    engine::Mesh m;
    for (const Village& v : f.villages) {
        const int n = static_cast<int>(v.radius / 4.0f);
        for (int i = 0; i < n; ++i) {
            const float a = hash01(i, 1, static_cast<std::uint32_t>(v.center.x)) * 6.2831853f;
            const float r =
                std::sqrt(hash01(i, 2, static_cast<std::uint32_t>(v.center.y))) * v.radius * 0.85f;
            const float x = v.center.x + std::cos(a) * r, z = v.center.y + std::sin(a) * r;
            const float y = height(x, z);
            const float w = 6.0f + hash01(i, 3, 5) * 5.0f, d = 5.0f + hash01(i, 4, 5) * 3.0f,
                        hgt = 4.0f + hash01(i, 5, 5) * 3.0f;
            const engine::Quat rot = engine::angleAxis(hash01(i, 6, 5) * 90.0f, Vec3(0, 1, 0));
            meshkit::addBox(m, Vec3(x, y + hgt * 0.5f - 0.5f, z), Vec3(w, hgt + 1.0f, d),
                            Color(0.78f, 0.74f, 0.66f, 1), rot);
            meshkit::addBox(
                m, Vec3(x, y + hgt + 0.9f, z), Vec3(w * 1.05f, 1.8f, d * 0.7f),
                hash2(i, 7, 5) % 3 ? Color(0.55f, 0.27f, 0.19f, 1) : Color(0.40f, 0.39f, 0.40f, 1), rot);
        }
        // The church tower.
        const float y = height(v.center.x, v.center.y);
        meshkit::addBox(m, Vec3(v.center.x, y + 8.0f, v.center.y), Vec3(4.5f, 16.0f, 4.5f),
                        Color(0.70f, 0.67f, 0.60f, 1));
        meshkit::addCylinder(m, Vec3(v.center.x, y + 16.0f, v.center.y),
                             Vec3(v.center.x, y + 23.0f, v.center.y), 3.0f, 0.1f,
                             Color(0.35f, 0.35f, 0.38f, 1), 4);
    }
    m.recalculateBounds();
    return m;
}

std::vector<engine::TreeInstances::Tree> forestTrees() {
    const VkWorldLayout& l = vkWorldLayout();
    const Features& f = features();
    std::vector<engine::TreeInstances::Tree> trees;
    const float spacing = 24.0f, half = l.detailHalfSize;
    const int n = static_cast<int>(2 * half / spacing);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float x = -half + (i + hash01(i, j, 41)) * spacing,
                        z = -half + (j + hash01(i, j, 42)) * spacing;
            if (woods(x, z) < 0.62f) continue;
            const float y = height(x, z);
            if (y < f.water + 1.0f) continue;
            bool clear = true;
            for (const Site& s : f.sites)
                if (distanceToRect(Vec2(x, z), s.min, s.max) < s.inner + 30.0f) clear = false;
            if (!clear) continue;
            trees.push_back({Vec3(x, y - 0.3f, z), 0.8f + hash01(i, j, 43) * 0.6f, hash01(i, j, 44) * 90.0f});
        }
    return trees;
}

} // namespace

void registerPicturePainter() {
    vkcontent::setPicturePainter([](const std::string& path) {
        for (const Tile& tile : tiles())
            if (vkcontent::TERRAIN_FOLDER + tile.assetPath() == path) return tileImage(tile, kPicturePixels);
        return engine::Image();
    });
}

engine::GameObject& buildTerrain(engine::Scene& scene, const Options& options) {
    const VkWorldLayout& l = vkWorldLayout();
    const std::vector<Tile> all = tiles();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Tile& tile = all[i];
        engine::GameObject& o = scene.createObject(tile.objectName());
        o.tag = "terrain";
        const Vec2 origin = tile.origin();
        o.transform().setPosition(Vec3(origin.x, 0, origin.y));
        auto& t = o.addComponent<engine::TerrainTile>();
        const int samples = tile.column == 0 ? SURROUND_SAMPLES : DETAIL_SAMPLES;
        t.setHeightsWithBorder(samples, Vec2(tile.size(), tile.size()),
                               tileHeights(tile, samples, tile.column == 0));
    }

    const PhysicsGround& physics = physicsGround();
    engine::GameObject& ground = scene.createObject("TerrainCollider");
    ground.tag = "terrain";
    ground.transform().setPosition(Vec3(physics.start, 0, physics.start));
    auto& field = ground.addComponent<engine::HeightfieldCollider>();
    field.setHeights(physics.n, physics.n, physics.heights, physics.cell, physics.cell);
    // Frictionless: the aircraft's wheel rules set the rolling friction by themselves.
    field.material() = engine::PhysicsMaterial{0.0f, 0.0f, 0.0f};

    engine::GameObject& water = scene.createObject("Water");
    water.tag = "water";
    water.transform().setPosition(Vec3(0, l.waterLevel, 0));
    auto waterMesh = std::make_shared<engine::Mesh>();
    waterMesh->appendQuadUp(Vec3(0), Vec2(2.0f * l.halfSize), Color(0.24f, 0.36f, 0.46f, 1));
    water.addComponent<engine::MeshRenderer>(waterMesh, engine::Material::colored(Color(1)));
    auto& waterBox =
        water.addComponent<engine::BoxCollider>(Vec3(2.0f * l.halfSize, 2.0f, 2.0f * l.halfSize));
    waterBox.setCenter(Vec3(0, -1.0f, 0));

    if (options.textures && options.fetchInScene)
        scene.createObject("DownloadAssetBundle").addComponent<VkDownloadAssetBundle>();
    else if (options.textures)
        scene.createObject("AssetController").addComponent<VkAssetController>();

    if (options.trees) {
        static const std::shared_ptr<engine::Mesh> tree = std::make_shared<engine::Mesh>(treeMesh());
        engine::GameObject& woodsObject = scene.createObject("Trees");
        auto& forest =
            woodsObject.addComponent<engine::TreeInstances>(tree, engine::Material::colored(Color(1)));
        forest.setTreesPlacedBy([] {
            static const std::vector<engine::TreeInstances::Tree> placed = forestTrees();
            return placed;
        });
        forest.drawDistance = 800;
        static const std::shared_ptr<engine::Mesh> houses = std::make_shared<engine::Mesh>(villageMesh());
        scene.createObject("Villages")
            .addComponent<engine::MeshRenderer>(houses, engine::Material::colored(Color(1)));
    }
    return ground;
}

} // namespace vkterrain
