#pragma once

#include "content/VkTerrainAssets.hpp"
#include "engine/platform/BundleCache.hpp"
#include "engine/render/Image.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {
class Texture;
}

namespace vkcontent {

/// Asset path to texture; an entry may hold no texture (the bundle or folder lacked it).
using TextureCache = std::map<std::string, std::shared_ptr<engine::Texture>>;

/// Where the terrain textures come from, from the game's options:
/// - "content-url" BASE: the five bundles are BASE + "/" + their file names (https://, http:// or
///   file://); empty (the desktop default) reads the picture folder instead;
/// - "content-ca" FILE: certificate authorities to trust for that server (verification stays on);
/// - "content-dir" DIR: the picture folder shipped with the game (default: "terrain" beside the
///   executable).
struct ContentSettings {
    static std::string baseUrl();
    /// The address of a bundle, or "" on the desktop path.
    static std::string bundleUrl(std::uint32_t version);
    static engine::DownloadLimits limits();
    static std::filesystem::path shippedFolder();
    /// Pictures the first start drew, in the data directory.
    static std::filesystem::path deviceFolder();
};

/// Draws a tile's picture when no folder has it (the scene author's terrain); unset, a missing
/// picture stays missing.
using PicturePainter = std::function<engine::Image(const std::string& assetPath)>;
void setPicturePainter(PicturePainter painter);
bool hasPicturePainter();

/// A texture from picture bytes; null (with `why`) when they do not decode.
std::shared_ptr<engine::Texture> decodeTexture(const std::vector<std::uint8_t>& bytes, std::string* why);

/// Accepts a bundle only when every asset of `spec` is in it under its lower-case name and decodes;
/// the decoded textures go into `out`. Only these entries are read.
engine::BundleValidator textureValidator(const BundleSpec& spec, std::shared_ptr<TextureCache> out);

/// Where a picture was found, for the log.
enum class PictureSource { Shipped, Device, Painted, Missing };
/// A tile's picture on the desktop path: the shipped folder, else the data directory's folder, else
/// drawn by the painter and written there for the next start. Empty when none works. Safe to call
/// from a worker thread (textures are made from the result on the main thread).
engine::Image loadPicture(const std::string& assetPath, PictureSource& source);

} // namespace vkcontent
