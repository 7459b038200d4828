/*
 * Supplies terrain pictures and the settings that say where they come from. With a base address,
 * bundleUrl names a bundle and textureValidator checks and decodes its contents; without one,
 * loadPicture searches the shipped folder, then the device folder, then asks the painter. Both
 * ways start from the asset path and derive the stored name from it. The painter is process-wide
 * state, to be set before pictures are loaded if it is to draw the missing ones.
 */
#include "content/VkTerrainContent.hpp"

#include "engine/core/Application.hpp"
#include "engine/core/DataDir.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Texture.hpp"

#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace vkcontent {

namespace {

// A function-local static is constructed on first use, so setPicturePainter works even during
// static initialisation.
PicturePainter& painter() {
    static PicturePainter p;
    return p;
}

// If the link to the running program cannot be read, the current directory stands in; the error
// codes keep either lookup from throwing.
std::filesystem::path executableFolder() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

engine::Image readPicture(const std::filesystem::path& file) {
    std::error_code ec;
    // A file that is absent is normal and yields an empty image silently; only one that exists but
    // does not decode is worth a warning.
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    engine::Image image = engine::Image::decode(bytes.data(), bytes.size(), &why);
    if (image.empty()) engine::debugWarning("terrain picture " + file.string() + " does not decode: " + why);
    return image;
}

} // namespace

std::string ContentSettings::baseUrl() {
    // Trailing slashes are trimmed so that bundleUrl can add exactly one: "a/b//" becomes "a/b",
    // and version 2 gives "a/b/france0_2.bundle". A value made only of slashes ends up empty and
    // selects the picture folder.
    std::string base = engine::Application::option("content-url").value_or("");
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string ContentSettings::bundleUrl(std::uint32_t version) {
    const std::string base = baseUrl();
    return base.empty() ? std::string() : base + "/" + bundle(version).fileName;
}

engine::DownloadLimits ContentSettings::limits() {
    engine::DownloadLimits l;
    // Five bundles of at most four 1024-pixel JPEGs each stay well below this.
    l.maxBytes = 64ll * 1024 * 1024;
    l.caFile = engine::Application::option("content-ca").value_or("");
    return l;
}

std::filesystem::path ContentSettings::shippedFolder() {
    // An option given with an empty value counts as not given.
    if (auto dir = engine::Application::option("content-dir"); dir && !dir->empty()) return *dir;
    return executableFolder() / "terrain";
}

std::filesystem::path ContentSettings::deviceFolder() {
    return engine::DataDir::path() / "terrain" / "pictures";
}

void setPicturePainter(PicturePainter p) {
    painter() = std::move(p);
}

bool hasPicturePainter() {
    return static_cast<bool>(painter());
}

std::shared_ptr<engine::Texture> decodeTexture(const std::vector<std::uint8_t>& bytes, std::string* why) {
    engine::Image image = engine::Image::decode(bytes.data(), bytes.size(), why);
    if (image.empty()) return nullptr;
    return std::make_shared<engine::Texture>(std::move(image), false);
}

engine::BundleValidator textureValidator(const BundleSpec& spec, std::shared_ptr<TextureCache> out) {
    // The spec is captured by reference and must outlive the validator, which holds for those
    // returned by bundle(). The shared pointer keeps the result map alive as long as the validator
    // exists.
    return [&spec, out](const engine::ContentBundle& b, std::string& why) {
        // Collected locally and handed over only after the last asset decodes, so a rejected
        // bundle leaves out untouched.
        TextureCache decoded;
        for (const std::string& path : spec.assets) {
            const std::string entry = bundleEntryName(path);
            // Each entry may hold at most 32 MiB; a larger one rejects the bundle just as a
            // missing one does.
            auto bytes = b.read(entry, 32ll * 1024 * 1024);
            if (!bytes) {
                why = "the entry " + entry + " is missing or too large";
                return false;
            }
            std::string decodeError;
            auto texture = decodeTexture(*bytes, &decodeError);
            if (!texture) {
                why = "the entry " + entry + " is not a picture (" + decodeError + ")";
                return false;
            }
            decoded[path] = std::move(texture);
        }
        *out = std::move(decoded);
        return true;
    };
}

engine::Image loadPicture(const std::string& path, PictureSource& source) {
    const std::string name = pictureFileName(path);
    if (engine::Image shipped = readPicture(ContentSettings::shippedFolder() / name); !shipped.empty()) {
        source = PictureSource::Shipped;
        return shipped;
    }
    const std::filesystem::path device = ContentSettings::deviceFolder() / name;
    if (engine::Image stored = readPicture(device); !stored.empty()) {
        source = PictureSource::Device;
        return stored;
    }
    // Set ahead of the early returns below, so a caller sees Missing unless the painter delivers a
    // picture.
    source = PictureSource::Missing;
    // Pictures are drawn only for a window: a headless run shows none and must not spend the time.
    if (!painter() || engine::Application::option("headless")) return {};
    engine::Image image = painter()(path);
    if (image.empty()) return {};
    const std::vector<std::uint8_t> jpeg = image.encodeJpeg(90);
    std::error_code ec;
    std::filesystem::create_directories(device.parent_path(), ec);
    // Written beside and renamed, so a start cut short never leaves half a picture behind.
    std::filesystem::path part = device;
    // The process id gives two running copies of the game separate temporary files.
    part += ".part" + std::to_string(::getpid());
    {
        // The inner block closes the stream, and so flushes it, before the file is renamed.
        std::ofstream f(part, std::ios::binary);
        f.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        if (!f) engine::debugWarning("cannot write the terrain picture " + device.string());
    }
    std::filesystem::rename(part, device, ec);
    // When the rename fails the temporary file is removed, and the caller still gets the painted
    // image from memory.
    if (ec) std::filesystem::remove(part, ec);
    source = PictureSource::Painted;
    return image;
}

} // namespace vkcontent
