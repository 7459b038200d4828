/*
 * Photographs a scene, or one object with its children, piece by piece and saves the pieces as one
 * PNG. The whole job runs inside start: boundsOf measures the area, pictureSide and chunks turn it
 * into a pixel size and camera positions, and copyClipped puts each chunk read back from the
 * renderer into the picture. A step that cannot go on leaves through fail, which keeps the reason
 * in `error`. pictureSide, chunks and copyClipped work on their arguments alone and need neither
 * scene nor renderer.
 */
#include "content/SceeneRenderer.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/TerrainTile.hpp"
#include "engine/render/Texture.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Starts inside out, with min above max, so the first point added becomes both corners. Testing x
// is enough to see that it is empty, because add updates all three axes together.
struct Box {
    Vec3 min{std::numeric_limits<float>::max()};
    Vec3 max{std::numeric_limits<float>::lowest()};
    bool empty() const { return min.x > max.x; }
    void add(Vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void add(const Box& b) {
        // Without this check the extreme start values of an empty box would be added as points and
        // stretch this one over the whole float range.
        if (b.empty()) return;
        add(b.min);
        add(b.max);
    }
};

/// The world box of one object's own renderers (meshes and terrain tiles).
Box ownBox(engine::GameObject& o) {
    Box box;
    if (!o.activeInHierarchy()) return box;
    const engine::Transform& t = o.transform();
    if (auto* r = o.getComponent<engine::MeshRenderer>();
        r && r->enabled() && r->mesh && !r->mesh->positions.empty()) {
        Box local;
        for (const Vec3& p : r->mesh->positions) local.add(p);
        // Only the eight corners of the local box are transformed, not every vertex. For a rotated
        // object the result can be larger than the mesh but never cuts it. The bits of i pick the
        // side for x, y and z: i = 5 takes max x, min y, max z.
        for (int i = 0; i < 8; ++i)
            box.add(
                t.transformPoint(Vec3(i & 1 ? local.max.x : local.min.x, i & 2 ? local.max.y : local.min.y,
                                      i & 4 ? local.max.z : local.min.z)));
    }
    if (auto* tile = o.getComponent<engine::TerrainTile>(); tile && tile->enabled()) {
        // The tile's position is its corner of smallest x and z, and the tile extends from there
        // along the world axes; rotation is not taken into account.
        const Vec3 origin = t.position();
        const Vec2 size = tile->size();
        float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
        for (int z = 0; z < tile->samples(); ++z)
            for (int x = 0; x < tile->samples(); ++x) {
                // Dividing by samples - 1 puts the last sample on the far edge: 5 samples over 100
                // units lie 25 apart. The lower limit of 1 prevents a division by zero for a
                // single sample.
                const float h = tile->heightAt(origin + Vec3(size.x * x / std::max(1, tile->samples() - 1), 0,
                                                             size.y * z / std::max(1, tile->samples() - 1)));
                lo = std::min(lo, h);
                hi = std::max(hi, h);
            }
        box.add(Vec3(origin.x, lo, origin.z));
        box.add(Vec3(origin.x + size.x, hi, origin.z + size.y));
    }
    return box;
}

// Walks the whole subtree. Inactive objects add nothing, because ownBox gives an empty box for
// them.
void treeBox(engine::GameObject& o, Box& box) {
    box.add(ownBox(o));
    for (engine::Transform* child : o.transform().children()) treeBox(child->gameObject(), box);
}

} // namespace

// For an extent of 25, a chunk of 10 and 160 pixels per chunk the side is 400. The checks are
// written as negated comparisons so that NaN also gives 0.
int SceeneRenderer::pictureSide(float extent, float chunk, int resolution) {
    if (!(chunk > 0.0f) || !(extent > 0.0f) || resolution <= 0) return 0;
    // Halves go to the even neighbour (the default rounding mode).
    return static_cast<int>(std::nearbyint(static_cast<double>(extent) / chunk * resolution));
}

std::vector<SceeneRenderer::Chunk> SceeneRenderer::chunks(Vec4 b, float chunk) {
    std::vector<Chunk> out;
    if (!(chunk > 0.0f)) return out;
    // The order is that of `bounds`: largest a, smallest b, largest b, smallest a.
    const float maxA = b.x, minB = b.y, maxB = b.z, minA = b.w;
    // Each corner is computed from its index, so rounding errors do not add up. With a from 0 to
    // 25 and a chunk of 10 there are columns at 0, 10 and 20; an extent of exactly 20 gives two,
    // as the comparison is strict.
    for (int column = 0; minA + column * chunk < maxA; ++column)
        for (int row = 0; minB + row * chunk < maxB; ++row)
            out.push_back({column, row, Vec2(minA + column * chunk, minB + row * chunk)});
    return out;
}

void SceeneRenderer::copyClipped(const engine::Image& part, engine::Image& picture, int fromLeft,
                                 int fromBottom) {
    for (int y = 0; y < part.height; ++y) {
        // Row y of the part (from its top) sits this many rows above the picture's bottom.
        const int up = fromBottom + (part.height - 1 - y);
        if (up < 0 || up >= picture.height) continue;
        const int pictureRow = picture.height - 1 - up;
        // The range of columns that fall inside the picture. A part 160 wide placed at 320 in a
        // picture 400 wide keeps columns 0 to 79; a negative `fromLeft` skips columns on the left
        // instead.
        const int first = std::max(0, -fromLeft), last = std::min(part.width, picture.width - fromLeft);
        if (first >= last) continue;
        std::copy_n(
            &part.rgba[(static_cast<std::size_t>(y) * part.width + first) * 4], (last - first) * 4,
            &picture.rgba[(static_cast<std::size_t>(pictureRow) * picture.width + fromLeft + first) * 4]);
    }
}

std::optional<SceeneRenderer::Extent> SceeneRenderer::boundsOf(engine::Scene& scene,
                                                               engine::GameObject* target, Plane plane) {
    Box box;
    if (target) {
        treeBox(*target, box);
    } else {
        for (engine::GameObject* root : scene.rootObjects()) treeBox(*root, box);
    }
    if (box.empty()) return std::nullopt;
    Extent e;
    if (plane == Plane::XY) {
        e.bounds = Vec4(box.max.x, box.min.y, box.max.y, box.min.x);
        e.nearest = box.min.z;
        e.farthest = box.max.z;
    } else {
        // z takes the place of y, and the depth range becomes the height. Here `farthest` is the
        // highest point, the one closest to a camera looking down.
        e.bounds = Vec4(box.max.x, box.min.z, box.max.z, box.min.x);
        e.nearest = box.min.y;
        e.farthest = box.max.y;
    }
    return e;
}

// Returns false so that run can record the reason and leave in one statement.
bool SceeneRenderer::fail(const std::string& why) {
    error = why;
    engine::debugLog(why);
    return false;
}

void SceeneRenderer::start() {
    succeeded = run();
    // Set last, so whoever sees `finished` can already rely on `succeeded` and `error`.
    finished = true;
}

bool SceeneRenderer::run() {
    engine::debugLog("Initializing camera and stuff...");
    if (resolution <= 0 || !(orthographicSize > 0.0f))
        return fail("The resolution and the chunk size must be positive");
    // The camera is added to this component's own object, so moving it from chunk to chunk moves
    // that object too.
    renderCamera = &gameObject().addComponent<engine::Camera>();
    renderCamera->orthographic = true;
    renderCamera->orthographicSize = orthographicSize;
    renderCamera->fog = false;
    renderTexture = std::make_shared<engine::RenderTexture>(resolution, resolution);
    renderCamera->targetTexture = renderTexture;
    bounds = Vec4(0.0f);
    engine::debugLog("Initialized successfully!");

    engine::debugLog("Computing level boundaries...");
    auto extent = boundsOf(scene(), target, plane);
    if (!extent) return fail("Unfortunately no boundaries could be found :/");
    bounds = extent->bounds;
    engine::debugLog(fmt::format("Boundaries computed successfuly! The computed boundaries are {} {} {} {}",
                                 bounds.x, bounds.y, bounds.z, bounds.w));

    engine::debugLog("Computing target image resolution and final setup...");
    // orthographicSize is half the height of the view, so the default 5 gives chunks of 10 units,
    // or 16 pixels per unit at a resolution of 160.
    const float chunk = 1.0f * orthographicSize * 2.0f; // aspect 1
    const int width = pictureSide(bounds.x - bounds.w, chunk, resolution);
    const int height = pictureSide(bounds.z - bounds.y, chunk, resolution);
    if (width <= 0 || height <= 0)
        return fail(fmt::format(
            "The picture would be empty ({} x {} pixels): the extent has no width or height", width, height));
    // Checked before the picture is allocated, as its memory grows with the product of both sides.
    if (width > MAX_SIDE || height > MAX_SIDE)
        return fail(
            fmt::format("The picture would be {} x {} pixels, more than {} on a side: use a larger chunk "
                        "(--size) or a lower resolution",
                        width, height, MAX_SIDE));
    engine::Image picture(width, height, glm::vec4(0, 0, 0, 1));
    if (!renderer) return fail("No renderer to draw with: the tool needs a window's GL context");
    engine::debugLog("Success! Everything seems ready to render!");

    // Depth: from the camera to beyond everything in front of it.
    float depthStart = 0.0f;
    if (plane == Plane::XY) {
        depthStart = cameraDistance;
        renderCamera->transform().setRotation(engine::Quat(1, 0, 0, 0));
        renderCamera->nearClipPlane = 0.01f;
        // One unit past the farthest point: with the camera at z = -2 and the farthest point at 30
        // the far plane is 33 away. Objects behind the camera's z are not drawn.
        renderCamera->farClipPlane = std::max(1.0f, extent->farthest - cameraDistance + 1.0f);
    } else {
        // From above, north at the top: forward points down, the picture's up along +z.
        depthStart = extent->farthest + std::abs(cameraDistance) + 1.0f;
        renderCamera->transform().setRotation(engine::eulerToQuat(Vec3(90.0f, 0.0f, 0.0f)));
        renderCamera->nearClipPlane = 0.01f;
        // With heights from 0 to 50 and the default distance of -2, the camera is at 50 + 2 + 1 =
        // 53 and the far plane 54 away, one unit below the lowest point. The absolute value keeps
        // the camera above the scene for a negative distance.
        renderCamera->farClipPlane = std::max(1.0f, depthStart - extent->nearest + 1.0f);
    }
    for (const Chunk& c : chunks(bounds, chunk)) {
        const Vec2 centre = c.corner + Vec2(chunk * 0.5f);
        // An orthographic view is centred on its camera, hence the half chunk added to the corner.
        renderCamera->transform().setPosition(plane == Plane::XY ? Vec3(centre.x, centre.y, depthStart)
                                                                 : Vec3(centre.x, depthStart, centre.y));
        renderer->renderCamera(scene(), *renderCamera);
        const engine::Image part = renderer->readPixels(*renderTexture);
        // The offsets below count in steps of `resolution`, so a part of another size would land
        // in the wrong place. One bad chunk ends the run without a file.
        if (part.width != resolution || part.height != resolution)
            return fail("The render target could not be read back");
        copyClipped(part, picture, c.column * resolution, c.row * resolution);
        engine::debugLog(fmt::format("Rendered and copied chunk {}:{}", c.column + 1, c.row + 1));
    }

    engine::debugLog("All chunks rendered! Some final adjustments and picture should be saved!");
    renderCamera->targetTexture.reset();
    std::string why;
    if (!picture.savePng(outputPath, &why)) return fail("Cannot write " + outputPath + ": " + why);
    engine::debugLog("All done! Always happy to help you :)");
    return true;
}
