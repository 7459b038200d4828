/*
 * Holds a texture's pixels and size on the CPU side and supplies textures made from a file, one
 * colour or a generated pattern. The size is kept apart from the image, so a texture built from
 * dimensions alone has one too.
 */
#include "engine/render/Texture.hpp"

#include <cmath>

namespace engine {

// The size is read from image_ because the parameter has been moved from by then; image_ must stay
// declared before width_ and height_.
Texture::Texture(Image image, bool repeat)
    : image_(std::move(image)), width_(image_.width), height_(image_.height), repeat_(repeat) {}

Texture::Texture(int width, int height) : width_(width), height_(height), repeat_(false) {}

void Texture::setImage(Image image) {
    image_ = std::move(image);
    width_ = image_.width;
    height_ = image_.height;
    markChanged();
}

std::shared_ptr<Texture> Texture::fromFile(const std::string& path, std::string* error) {
    Image image = Image::load(path, error);
    if (image.empty()) return nullptr;
    return std::make_shared<Texture>(std::move(image));
}

std::shared_ptr<Texture> Texture::solid(glm::vec4 color) {
    return std::make_shared<Texture>(Image(1, 1, color));
}

std::shared_ptr<Texture> Texture::defaultTerrain() {
    static std::shared_ptr<Texture> texture = [] {
        const int size = 64;
        Image image(size, size);
        // The seed is fixed, so each run yields the same picture.
        std::uint32_t state = 12345;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                state = state * 1664525u + 1013904223u;
                float noise = static_cast<float>((state >> 8) & 0xff) / 255.0f;
                float stripe = 0.5f + 0.5f * std::sin((x + y) * 0.2f);
                glm::vec4 color(0.30f + 0.06f * noise, 0.45f + 0.08f * noise + 0.03f * stripe, 0.20f, 1.0f);
                image.setPixel(x, y, color);
            }
        return std::make_shared<Texture>(std::move(image));
    }();
    return texture;
}

} // namespace engine
