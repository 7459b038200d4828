#pragma once

#include "content/VkTerrainContent.hpp"
#include "engine/core/Component.hpp"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class UiText;
}
class VkBundleFetch;

/// Lives in the splash scene: fetches the five terrain bundles one after another (row 1 to 4, then
/// the surrounding tile) and fills the process-wide texture cache. A bundle with an address comes
/// from the device's bundle cache or the network; without one (the desktop) its pictures come from
/// the picture folder. A bundle that fails is skipped (its tiles keep the default texture) and is
/// fetched again at the next start.
class VkAssetBundleDownloader : public engine::Component {
public:
    static inline std::string URL_FRANCE0_1;
    static inline std::string URL_FRANCE0_2;
    static inline std::string URL_FRANCE0_3;
    static inline std::string URL_FRANCE0_4;
    static inline std::string URL_FRANCE1_0_0;
    /// No checksum is demanded of a bundle.
    static inline std::uint32_t CRC = 0;
    /// Asset path to texture, shared by the whole run; an entry may hold no texture.
    static inline vkcontent::TextureCache textureCache;

    /// The five addresses from the game's options ("content-url"); empty on the desktop.
    static void configureUrls();
    /// Whether a downloader or a flight scene has filled the cache in this run.
    static bool cacheFilled() { return filled_; }
    /// Fills the cache at once from what is on the device (bundle cache or picture folder), without
    /// network: for a flight scene started directly, with no splash before it.
    static void fillFromDevice();
    /// Empties the cache (and forgets that it was filled).
    static void clearCache();

    /// The log line, given by the splash before the first frame.
    engine::UiText* loggText = nullptr;

    std::vector<std::string> assetList0_1, assetList0_2, assetList0_3, assetList0_4, assetList1;
    std::deque<std::string> urlList;
    std::deque<std::uint32_t> versionList;
    std::deque<std::vector<std::string>> assetsLists;
    bool downloading = false;

    bool isStarted() const { return _isStarted; }
    /// Bundles still in the queue: 5 at start, 0 when done.
    int getCount() const { return static_cast<int>(urlList.size()); }

    void start() override;
    void update() override;

private:
    engine::Routine downloadRoutine();
    void appendLog(const std::string& text);

    bool _isStarted = false;
    static inline bool filled_ = false;
};
