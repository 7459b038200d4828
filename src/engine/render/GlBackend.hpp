#pragma once

#include <memory>
#include <string>

#include "engine/render/DrawList.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

/// Draws DrawLists with OpenGL 3.3 core or OpenGL ES 3.0 in the current context. Meshes with the same
/// mesh and material are drawn as one instanced call, and all sprites, trails and texts of a frame
/// share a handful of calls. The only code that talks to GL.
class GlBackend {
public:
    /// Needs a current context. `gles` selects the shader header for an ES 3.0 context.
    explicit GlBackend(bool gles);
    ~GlBackend();
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    /// False when the shaders did not compile (error() says why); draw() then does nothing.
    bool ok() const;
    const std::string& error() const;
    /// The context's version text (GL_VERSION), e.g. "OpenGL ES 3.2 Mesa ...".
    std::string contextVersion() const;

    /// Draws one camera's picture into `target`, or into the window's framebuffer when null.
    void draw(const DrawList& list, const RenderTexture* target);
    /// Reads the picture back, top row first: from `target`, or from the window's back buffer.
    Image readPixels(const RenderTexture* target, int width, int height);

    /// Copies the window's back buffer into a private texture on the GPU (cheap, no waiting), so the
    /// picture can still be read after the buffers were swapped.
    void keepWindowPicture(int width, int height);
    /// The picture kept by the last keepWindowPicture, top row first (empty before the first).
    Image readKeptPicture();

    /// The GL texture name of `texture`, uploaded if needed (for toolkits that draw with GL).
    unsigned textureName(const Texture& texture);

    /// Draw calls issued since resetStats().
    int drawCalls() const;
    void resetStats();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
