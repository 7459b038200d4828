/*
 * Fills a texture cache from five content bundles, either spread over frames or in one blocking
 * pass. For the first way, start queues versions, addresses and asset lists, and update launches
 * downloadRoutine for one bundle at a time until the queues are empty. fillFromDevice is the
 * blocking way and passes over bundles whose address is not cached. Both set filled_ at their end,
 * which means that the pass is over and not that every bundle loaded.
 */
#include "content/VkAssetBundleDownloader.hpp"

#include "content/VkBundleFetch.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/UiText.hpp"

#include <array>
#include <chrono>
#include <fmt/format.h>
#include <thread>

namespace {

// Reads the addresses that configureUrls stores, so that must run first. Version 5 is served by
// the default branch, as is any number outside 1 to 4.
std::string urlOf(std::uint32_t version) {
    switch (version) {
    case 1:
        return VkAssetBundleDownloader::URL_FRANCE0_1;
    case 2:
        return VkAssetBundleDownloader::URL_FRANCE0_2;
    case 3:
        return VkAssetBundleDownloader::URL_FRANCE0_3;
    case 4:
        return VkAssetBundleDownloader::URL_FRANCE0_4;
    default:
        return VkAssetBundleDownloader::URL_FRANCE1_0_0;
    }
}

} // namespace

void VkAssetBundleDownloader::configureUrls() {
    URL_FRANCE0_1 = vkcontent::ContentSettings::bundleUrl(1);
    URL_FRANCE0_2 = vkcontent::ContentSettings::bundleUrl(2);
    URL_FRANCE0_3 = vkcontent::ContentSettings::bundleUrl(3);
    URL_FRANCE0_4 = vkcontent::ContentSettings::bundleUrl(4);
    URL_FRANCE1_0_0 = vkcontent::ContentSettings::bundleUrl(5);
}

void VkAssetBundleDownloader::clearCache() {
    textureCache.clear();
    filled_ = false;
}

// Blocks the calling thread, sleeping 2 ms between polls, until each fetch has ended.
void VkAssetBundleDownloader::fillFromDevice() {
    configureUrls();
    for (std::uint32_t version = 1; version <= 5; ++version) {
        const vkcontent::BundleSpec& spec = vkcontent::bundle(version);
        const std::string url = urlOf(version);
        // Only what is already on the device: an address not yet cached stays missing.
        if (!url.empty() && !engine::BundleCache::isCached(url, version)) continue;
        VkBundleFetch fetch(spec, url, CRC);
        while (!fetch.poll()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Adds only the textures the fetch delivered; unlike downloadRoutine it makes no null
        // entries for missing ones.
        for (auto& [path, texture] : fetch.textures) textureCache[path] = texture;
    }
    filled_ = true;
}

void VkAssetBundleDownloader::start() {
    _isStarted = false;
    configureUrls();
    assetList0_1 = vkcontent::bundle(1).assets;
    assetList0_2 = vkcontent::bundle(2).assets;
    assetList0_3 = vkcontent::bundle(3).assets;
    assetList0_4 = vkcontent::bundle(4).assets;
    assetList1 = vkcontent::bundle(5).assets;
    // The three queues run in parallel: the same position in each belongs to the same bundle, so
    // they must be filled in one order and shortened together.
    versionList = {1, 2, 3, 4, 5};
    urlList = {URL_FRANCE0_1, URL_FRANCE0_2, URL_FRANCE0_3, URL_FRANCE0_4, URL_FRANCE1_0_0};
    assetsLists = {assetList0_1, assetList0_2, assetList0_3, assetList0_4, assetList1};
    _isStarted = true;
}

void VkAssetBundleDownloader::update() {
    if (!urlList.empty() && !downloading) {
        // Set before the routine starts, so that the next frames do not launch a second fetch for
        // the same front entry.
        downloading = true;
        startRoutine(downloadRoutine());
    }
}

void VkAssetBundleDownloader::appendLog(const std::string& text) {
    if (loggText) loggText->setText(loggText->text() + text);
}

engine::Routine VkAssetBundleDownloader::downloadRoutine() {
    const std::uint32_t version = versionList.front();
    const std::string url = urlList.front();
    const std::vector<std::string> assets = assetsLists.front();
    if (url.empty() && loggText) loggText->setText("");
    auto fetch = std::make_unique<VkBundleFetch>(vkcontent::bundle(version), url, CRC);
    while (!fetch->poll()) co_await engine::nextFrame();
    if (fetch->succeeded) {
        for (const std::string& path : assets) {
            auto it = fetch->textures.find(path);
            // A listed asset that the loaded bundle lacks gets a null entry, so it can be told
            // apart from the assets of a failed bundle, which get no entry from this routine.
            textureCache[path] = it == fetch->textures.end() ? nullptr : it->second;
        }
        if (fetch->fromFolder) {
            appendLog(fetch->loadedText);
        } else {
            engine::debugLog(fmt::format("Content bundle {} ready ({})", version,
                                         fetch->fromCache
                                             ? std::string("from the device cache")
                                             : fmt::format("downloaded {} bytes", fetch->bytes)));
        }
    } else {
        // Its tiles stay out of the cache (default texture); nothing was stored, so the next start
        // fetches it again.
        engine::debugWarning(
            fmt::format("Content bundle {} skipped: {}: {}; it is fetched again at the next start", version,
                        url, fetch->error));
        appendLog("\nBundle " + std::to_string(version) + " not loaded");
    }
    fetch.reset();
    // Entries are removed after a failure too, so one bad bundle does not hold up those behind it.
    urlList.pop_front();
    versionList.pop_front();
    assetsLists.pop_front();
    if (urlList.empty()) filled_ = true;
    downloading = false;
    co_await engine::nextFrame();
}
