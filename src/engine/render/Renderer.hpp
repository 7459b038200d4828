#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/RenderHook.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

class Camera;
class GlBackend;
class Scene;

/// Draws a scene's cameras with the current GL context; installed as the Engine's render hook by
/// the window loop. Each frame: the cameras with target textures in depth order, then the main
/// camera into the window at the size given by setWindowSize.
class Renderer : public RenderHook {
public:
    /// Needs a current GL 3.3 core (or, with `gles`, ES 3.0) context.
    explicit Renderer(bool gles = false);
    ~Renderer() override;

    /// False when the GL side could not be set up (error() says why).
    bool ok() const;
    std::string error() const;
    /// The context's version text, e.g. "4.5 (Core Profile) Mesa ..." or "OpenGL ES 3.2 Mesa ...".
    std::string contextVersion() const;

    void setWindowSize(int width, int height);
    int windowWidth() const { return width_; }
    int windowHeight() const { return height_; }

    void render(Scene& scene) override;
    /// Draws one camera into its target texture (or the window when it has none).
    void renderCamera(Scene& scene, Camera& camera);

    /// The window's picture as drawn so far this frame (call before the buffer swap).
    Image captureWindow();
    /// Keeps a copy of the window's finished picture on the GPU (before the swap) ...
    void keepWindowPicture();
    /// ... and reads it back later (empty before the first keep).
    Image keptWindowPicture();
    /// The contents of a render texture.
    Image readPixels(const RenderTexture& texture);

    /// The GL texture name of `texture` (uploaded now if needed), for a UI toolkit drawing with GL.
    std::uintptr_t textureHandle(const Texture& texture);

    /// Draw calls of the last render().
    int drawCalls() const { return lastDrawCalls_; }

    /// Fills `out` with what `camera` sees of `scene` for a picture of the given size (no GL).
    static void collect(const Scene& scene, const Camera& camera, int width, int height, DrawList& out);

private:
    std::unique_ptr<GlBackend> backend_;
    DrawList list_;
    int width_ = 1280;
    int height_ = 720;
    int lastDrawCalls_ = 0;
};

} // namespace engine
