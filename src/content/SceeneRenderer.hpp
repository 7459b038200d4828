#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/render/Image.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Renderer;
class RenderTexture;
} // namespace engine

/// A development tool, not part of play: placed on an object of a scene it photographs the scene
/// (or one target object) in square chunks with an orthographic camera, stitches the chunks into
/// one picture and saves it as a PNG. It renders once, before its first frame, with the GL renderer
/// it is given. Besides the x-y plane (a camera looking along z) it shoots the x-z plane from above
/// (north up), for this world's map pictures.
class SceeneRenderer : public engine::Component {
public:
    enum class Plane { XY, XZ };

    /// Object whose bounds are photographed; none means the whole scene.
    engine::GameObject* target = nullptr;
    std::shared_ptr<engine::RenderTexture> renderTexture;
    engine::Camera* renderCamera = nullptr;
    /// The rectangle photographed: (largest x, smallest y, largest y, smallest x); y stands for z in
    /// the x-z plane.
    engine::Vec4 bounds{0.0f};
    /// Pixels per chunk side.
    int resolution = 160;
    /// The camera's z in the x-y plane; in the x-z plane its height above the highest point.
    float cameraDistance = -2.0f;
    /// Half a chunk's side in world units (the orthographic size; the aspect is 1).
    float orthographicSize = 5.0f;
    Plane plane = Plane::XY;
    std::string outputPath;
    /// Draws the chunks; without it nothing is rendered.
    engine::Renderer* renderer = nullptr;
    /// Largest picture side in pixels; a larger picture is refused.
    static constexpr int MAX_SIDE = 16384;

    /// Set once the tool ran: whether the picture was written, and why not.
    bool finished = false;
    bool succeeded = false;
    std::string error;

    void start() override;

    /// Pixels along one side: extent / chunk * resolution, halves to the even neighbour.
    static int pictureSide(float extent, float chunk, int resolution);
    struct Chunk {
        int column = 0;
        int row = 0;
        /// The chunk's corner of smallest coordinates.
        engine::Vec2 corner{0.0f};
    };
    /// Columns from the smallest x while x < largest x, rows likewise; the last ones may reach past.
    static std::vector<Chunk> chunks(engine::Vec4 bounds, float chunk);
    /// Copies `part` (rows top down) into `picture` (rows top down) so that `part`'s bottom-left
    /// corner lands `fromLeft` pixels from the left and `fromBottom` from the bottom; what reaches
    /// past the picture is left out.
    static void copyClipped(const engine::Image& part, engine::Image& picture, int fromLeft, int fromBottom);
    /// The union of the world boxes of the renderers of `target` and its children (of the whole
    /// scene without target), starting from the first box; nothing when there is none. As
    /// (largest a, smallest b, largest b, smallest a) for the plane's two axes, and the height range
    /// along the third.
    struct Extent {
        engine::Vec4 bounds{0.0f};
        float nearest = 0.0f;
        float farthest = 0.0f;
    };
    static std::optional<Extent> boundsOf(engine::Scene& scene, engine::GameObject* target, Plane plane);

private:
    bool run();
    bool fail(const std::string& why);
};
