#pragma once

#include "content/VkTerrainContent.hpp"
#include "engine/core/Component.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace engine {
class TerrainTile;
}

/// A flight-scene component that fetches and applies in one: for each bundle (row 3, row 2, row 4,
/// row 1, surrounding) it applies what its own cache holds, and fetches the bundle only when
/// something is missing, putting each texture onto its tile as it arrives.
class VkDownloadAssetBundle : public engine::Component {
public:
    static inline std::string URL_FRANCE0_1;
    static inline std::string URL_FRANCE0_2;
    static inline std::string URL_FRANCE0_3;
    static inline std::string URL_FRANCE0_4;
    static inline std::string URL_FRANCE1_0_0;
    static inline std::uint32_t CRC = 0;
    /// This component's own cache, shared by its instances for the whole run.
    static inline vkcontent::TextureCache textureCache;

    std::map<std::string, engine::TerrainTile*> terrainMap;
    std::vector<std::string> assetList0_1, assetList0_2, assetList0_3, assetList0_4, assetList1;
    std::deque<std::string> urlList;
    std::deque<std::uint32_t> versionList;
    std::deque<std::vector<std::string>> assetsLists;
    bool downloading = false;

    void start() override;
    void update() override;

private:
    void connectLayers();
    engine::Routine downloadRoutine();
};
