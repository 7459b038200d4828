/*
 * Gathers one bundle's textures without blocking the frame loop. The constructor picks the source
 * once, by whether the address is empty, and starts the work; the caller then repeats poll until
 * it returns true and reads the public fields.
 */
#include "content/VkBundleFetch.hpp"

#include "engine/render/Texture.hpp"

#include <chrono>

VkBundleFetch::VkBundleFetch(const vkcontent::BundleSpec& spec, std::string url, std::uint32_t crc)
    : spec_(spec), url_(std::move(url)) {
    if (url_.empty()) {
        fromFolder = true;
        // One task per asset, in the order of spec_.assets; poll relies on that order to match
        // results to paths by index.
        for (const std::string& path : spec_.assets)
            pictures_.push_back(std::async(std::launch::async, [path] {
                Picture p;
                p.image = vkcontent::loadPicture(path, p.source);
                return p;
            }));
        return;
    }
    decoded_ = std::make_shared<vkcontent::TextureCache>();
    request_ =
        engine::BundleCache::request(url_, spec_.version, crc, vkcontent::textureValidator(spec_, decoded_),
                                     vkcontent::ContentSettings::limits());
}

bool VkBundleFetch::poll() {
    // Later calls must stop here: the futures are spent by get and request_ has been released.
    if (done_) return true;
    if (fromFolder) {
        // Any unfinished picture ends this poll, so the get calls below never wait.
        for (auto& f : pictures_)
            if (f.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        for (std::size_t i = 0; i < pictures_.size(); ++i) {
            engine::Image image = pictures_[i].get().image;
            const std::string& path = spec_.assets[i];
            if (image.empty()) {
                // A missing picture becomes a null entry, and the fetch still counts as succeeded.
                textures[path] = nullptr;
                continue;
            }
            textures[path] = std::make_shared<engine::Texture>(std::move(image), false);
            loadedText += "\nLoaded tex " + vkcontent::pictureFileName(path);
        }
        succeeded = true;
        done_ = true;
        return true;
    }
    if (!request_->isDone()) return false;
    bytes = request_->downloadedBytes();
    fromCache = request_->fromCache();
    succeeded = request_->succeeded();
    error = request_->error();
    if (succeeded) {
        if (auto bundle = request_->takeBundle()) entryNames = bundle->names();
        // The validator filled decoded_ while checking the bundle, so the pictures need no second
        // decoding.
        textures = std::move(*decoded_);
    }
    request_.reset();
    done_ = true;
    return true;
}
