/*
 * Brings each terrain bundle's textures onto the scene's tiles, from its static cache where
 * possible and through a VkBundleFetch otherwise. start finds the tiles and fills three parallel
 * queues; update starts downloadRoutine for the front entry whenever none is running. The routine
 * may span many frames, and downloading stays true until its entry is removed, so bundles are
 * handled strictly one at a time.
 */
#include "content/VkDownloadAssetBundle.hpp"

#include "content/VkBundleFetch.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/TerrainTile.hpp"

#include <memory>

// Tiles not found in the scene are left out of terrainMap; their textures are still fetched and
// cached, just not applied.
void VkDownloadAssetBundle::connectLayers() {
    terrainMap.clear();
    for (const vkcontent::TileRef& tile : vkcontent::tiles()) {
        engine::GameObject* object = scene().find(tile.objectName);
        if (auto* terrain = object ? object->getComponent<engine::TerrainTile>() : nullptr)
            terrainMap[tile.assetPath] = terrain;
    }
}

void VkDownloadAssetBundle::start() {
    connectLayers();
    URL_FRANCE0_1 = vkcontent::ContentSettings::bundleUrl(1);
    URL_FRANCE0_2 = vkcontent::ContentSettings::bundleUrl(2);
    URL_FRANCE0_3 = vkcontent::ContentSettings::bundleUrl(3);
    URL_FRANCE0_4 = vkcontent::ContentSettings::bundleUrl(4);
    URL_FRANCE1_0_0 = vkcontent::ContentSettings::bundleUrl(5);
    assetList0_1 = vkcontent::bundle(1).assets;
    assetList0_2 = vkcontent::bundle(2).assets;
    assetList0_3 = vkcontent::bundle(3).assets;
    assetList0_4 = vkcontent::bundle(4).assets;
    assetList1 = vkcontent::bundle(5).assets;
    urlList = {URL_FRANCE0_3, URL_FRANCE0_2, URL_FRANCE0_4, URL_FRANCE0_1, URL_FRANCE1_0_0};
    // Position by position the same bundles as urlList and assetsLists: the first entry of each
    // belongs to row 3. Reordering one queue means reordering all three.
    versionList = {3, 2, 4, 1, 5};
    assetsLists = {assetList0_3, assetList0_2, assetList0_4, assetList0_1, assetList1};
}

void VkDownloadAssetBundle::update() {
    if (!urlList.empty() && !downloading) {
        downloading = true;
        startRoutine(downloadRoutine());
    }
}

engine::Routine VkDownloadAssetBundle::downloadRoutine() {
    const std::string url = urlList.front();
    const std::uint32_t version = versionList.front();
    const std::vector<std::string> list = assetsLists.front();
    auto layerOf = [this](const std::string& path) -> engine::TerrainTile* {
        auto it = terrainMap.find(path);
        return it == terrainMap.end() ? nullptr : it->second;
    };
    bool complete = true;
    // Applies what is cached straight away, so those tiles need not wait for a fetch. One missing
    // path is enough to fetch the whole bundle: with three of four cached, all four are loaded and
    // set again.
    for (const std::string& path : list) {
        auto cached = textureCache.find(path);
        // A null entry counts as present, so a picture once found missing does not cause another
        // fetch in this run.
        if (cached == textureCache.end()) {
            complete = false;
            continue;
        }
        if (auto* layer = layerOf(path)) layer->setDiffuseTexture(cached->second);
    }
    if (!complete) {
        const std::string shown = url.empty() ? "picture folder" : url;
        engine::debugLog("DOWNLOADING " + shown);
        // The fetch is owned by the routine and so lives across the frames it waits through. The
        // version selects the BundleSpec, whose assets are the same paths as list.
        auto fetch = std::make_unique<VkBundleFetch>(vkcontent::bundle(version), url, CRC);
        while (!fetch->poll()) co_await engine::nextFrame();
        engine::debugLog("DOWNLOAD DONE " + shown);
        engine::debugLog("DOWNLOAD SIZE " + std::to_string(fetch->bytes) + " " + fetch->error);
        for (const std::string& name : fetch->entryNames) engine::debugLog(">>>>>>>>>  asset " + name);
        // A failed bundle stores nothing, so a later scene of this run tries it again.
        if (fetch->succeeded) {
            for (const std::string& path : list) {
                auto it = fetch->textures.find(path);
                std::shared_ptr<engine::Texture> texture = it == fetch->textures.end() ? nullptr : it->second;
                if (!texture) engine::debugLog("ERROR >>>>>>>>>> tex == null " + path);
                if (auto* layer = layerOf(path)) layer->setDiffuseTexture(texture);
                // Stored even when null, which is what marks the path as already tried.
                textureCache[path] = texture;
            }
        } else {
            for (const std::string& path : list) engine::debugLog("ERROR >>>>>>>>>> tex == null " + path);
        }
    }
    // Popped together so the three fronts keep describing one bundle, and also after a failure, so
    // the queue moves on to the next one.
    urlList.pop_front();
    versionList.pop_front();
    assetsLists.pop_front();
    downloading = false;
    co_await engine::nextFrame();
}
