#pragma once

#include "content/VkTerrainContent.hpp"

#include <future>
#include <memory>
#include <string>
#include <vector>

/// Fetches the textures of one bundle, polled once a frame: over the network (or from the device's
/// bundle cache) when it has an address, otherwise from the picture folder (pictures are read or
/// drawn on worker threads). Textures are made on the main thread, in `poll`.
class VkBundleFetch {
public:
    VkBundleFetch(const vkcontent::BundleSpec& spec, std::string url, std::uint32_t crc);

    /// True once finished (then the fields below are final).
    bool poll();

    /// Every asset of the bundle, null where it is missing; empty when the bundle failed.
    vkcontent::TextureCache textures;
    bool succeeded = false;
    bool fromCache = false;
    bool fromFolder = false;
    std::int64_t bytes = 0;
    std::string error;
    /// Names inside the bundle (bundle path) for the log.
    std::vector<std::string> entryNames;
    /// "\nLoaded tex <file>" per picture read from a folder (the desktop path's log text).
    std::string loadedText;

private:
    const vkcontent::BundleSpec& spec_;
    std::string url_;
    std::unique_ptr<engine::BundleRequest> request_;
    std::shared_ptr<vkcontent::TextureCache> decoded_;
    struct Picture {
        engine::Image image;
        vkcontent::PictureSource source = vkcontent::PictureSource::Missing;
    };
    /// Each worker owns what it fills: a fetch given up early waits for them, touching nothing freed.
    std::vector<std::future<Picture>> pictures_;
    bool done_ = false;
};
