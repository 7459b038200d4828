/*
 * Converts pictures between files or memory blocks and a tightly packed array of four bytes per
 * pixel, with stb doing the coding. Both decoding paths ask stb for four channels and end in
 * fromStb(), which copies the pixels and frees stb's buffer. Pixel access goes through floats in
 * 0..1 and ignores coordinates outside the picture. Failures show as an empty picture, an empty
 * byte vector or false, with a message where the caller passed an error string.
 */
#include "engine/render/Image.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// Clamps first, so colours above 1 or below 0 saturate instead of wrapping, then rounds to
// nearest: 0.5 gives 127.5, which becomes 128.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Takes ownership of `pixels`, which must hold w * h * 4 bytes from stb. Null means decoding
// failed and yields an empty image.
Image fromStb(unsigned char* pixels, int w, int h, std::string* error) {
    Image image;
    if (!pixels) {
        if (error) *error = std::string("cannot decode image: ") + stbi_failure_reason();
        return image;
    }
    image.width = w;
    image.height = h;
    // Widening before the multiplication keeps the byte count from overflowing int.
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return image;
}

// stb may deliver one encoded file in several pieces, so each call adds to the end of the vector.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

// Negative sizes become 0, which leaves an empty picture with no pixel bytes.
Image::Image(int w, int h, glm::vec4 fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = toByte(fill.r);
        rgba[i + 1] = toByte(fill.g);
        rgba[i + 2] = toByte(fill.b);
        rgba[i + 3] = toByte(fill.a);
    }
}

glm::vec4 Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::vec4(0);
    // Four bytes per pixel, row after row: in a picture 10 wide, pixel (3, 2) starts at byte (2 *
    // 10 + 3) * 4 = 92.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Image::setPixel(int x, int y, glm::vec4 color) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = toByte(color.r);
    p[1] = toByte(color.g);
    p[2] = toByte(color.b);
    p[3] = toByte(color.a);
}

Image Image::load(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    // The final 4 forces RGBA output whatever the file holds; `n` only receives the file's own
    // channel count.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!pixels && error) {
        *error = "cannot read image " + path + ": " + stbi_failure_reason();
        return Image();
    }
    return fromStb(pixels, w, h, error);
}

Image Image::decode(const std::uint8_t* data, std::size_t size, std::string* error) {
    int w = 0, h = 0, n = 0;
    // Outside data (a downloaded bundle) may claim any size: refuse before allocating for it.
    if (size > static_cast<std::size_t>(INT_MAX) ||
        !stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &n)) {
        if (error) *error = "cannot decode image: not a PNG or JPEG picture";
        return Image();
    }
    // The sizes come from the header alone. A side of 8192 still passes, 8193 is refused.
    if (w > kMaxDecodedSide || h > kMaxDecodedSide) {
        if (error)
            *error = "cannot decode image: " + std::to_string(w) + "x" + std::to_string(h) + " is too large";
        return Image();
    }
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    return fromStb(pixels, w, h, error);
}

std::vector<std::uint8_t> Image::encodeJpeg(int quality) const {
    std::vector<std::uint8_t> out;
    if (empty()) return out;
    auto append = [](void* ctx, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(ctx);
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    // A failed write may already have appended some bytes, so the output is cleared and callers
    // never get half a JPEG.
    if (!stbi_write_jpg_to_func(append, &out, width, height, 4, rgba.data(), std::clamp(quality, 1, 100)))
        out.clear();
    return out;
}

bool Image::savePng(const std::string& path, std::string* error) const {
    if (empty()) {
        if (error) *error = "cannot write an empty image to " + path;
        return false;
    }
    // The last argument is the distance between rows in bytes; rows have no padding, so it is
    // width * 4.
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (error) *error = "cannot write PNG " + path;
        return false;
    }
    return true;
}

std::vector<std::uint8_t> Image::encodePng() const {
    std::vector<std::uint8_t> out;
    if (!empty()) stbi_write_png_to_func(appendBytes, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

} // namespace engine
