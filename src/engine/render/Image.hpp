#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace engine {

/// An 8-bit RGBA picture in memory, rows from the top down.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h, glm::vec4 fill = glm::vec4(0, 0, 0, 1));

    bool empty() const { return width <= 0 || height <= 0; }
    /// The pixel at column x, row y (row 0 at the top) as colour components in 0..1.
    glm::vec4 pixel(int x, int y) const;
    void setPixel(int x, int y, glm::vec4 color);

    /// Decodes a PNG or JPEG file. Returns an empty image and sets `error` when it cannot be read.
    static Image load(const std::string& path, std::string* error = nullptr);
    /// Pictures decoded from memory may be at most this many pixels wide and high.
    static constexpr int kMaxDecodedSide = 8192;
    /// Decodes a PNG or JPEG held in memory (e.g. read from a content bundle); larger than
    /// kMaxDecodedSide on a side is refused before anything is allocated for it.
    static Image decode(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
    /// Writes the picture as PNG. Returns false and sets `error` on failure.
    bool savePng(const std::string& path, std::string* error = nullptr) const;
    /// Encodes the picture as PNG into memory.
    std::vector<std::uint8_t> encodePng() const;
    /// Encodes the picture as JPEG (quality 1..100, no alpha) into memory; empty for an empty picture.
    std::vector<std::uint8_t> encodeJpeg(int quality = 90) const;
};

} // namespace engine
