#pragma once

#include <memory>
#include <string>

#include "engine/render/GpuResource.hpp"
#include "engine/render/Image.hpp"

namespace engine {

/// A colour texture: an image the renderer uploads on first use (with mipmaps, repeating).
class Texture : public GpuResource {
public:
    explicit Texture(Image image, bool repeat = true);
    virtual ~Texture() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    bool repeat() const { return repeat_; }
    /// The pixels; empty for a render texture (read those back through the renderer).
    const Image& image() const { return image_; }
    /// Replaces the pixels; the GPU copy follows on the next frame.
    void setImage(Image image);
    virtual bool isRenderTarget() const { return false; }

    static std::shared_ptr<Texture> fromFile(const std::string& path, std::string* error = nullptr);
    /// A 1x1 texture of one colour.
    static std::shared_ptr<Texture> solid(glm::vec4 color);
    /// The texture a terrain tile shows while it has none of its own: a mottled grass green.
    static std::shared_ptr<Texture> defaultTerrain();

protected:
    Texture(int width, int height);

private:
    Image image_;
    int width_ = 0;
    int height_ = 0;
    bool repeat_ = true;
};

/// A texture that a camera renders into (colour plus a 24-bit depth buffer). It can be sampled by
/// materials like any texture and read back with Renderer::readPixels.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height) : Texture(width, height) {}
    bool isRenderTarget() const override { return true; }
};

} // namespace engine
