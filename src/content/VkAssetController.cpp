/*
 * Puts cached terrain textures onto the scene's tiles and adapts the trees' drawing distance to
 * the frame rate. start queues five lists of asset paths, the first update looks up tiles and
 * trees, and later updates work through the queue with applyRoutine. The asset path ties it
 * together: it is the key of both terrainMap and the downloader's texture cache.
 */
#include "content/VkAssetController.hpp"

#include "content/VkAssetBundleDownloader.hpp"
#include "content/VkTerrainAssets.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/TerrainTile.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/TreeInstances.hpp"
#include "session/VkSessionState.hpp"

#include <array>

namespace {
constexpr std::array<float, 2> kFps{25.0f, 35.0f};
constexpr std::array<float, 2> kTreeDist{100.0f, 800.0f};
} // namespace

// Between the two end points the distance follows the line through kFps and kTreeDist: 30 fps lies
// halfway, so it gives 450. From 35 up the interpolator is not consulted at all.
float VkAssetController::desiredTreeDistance(int fps) {
    static VkInterpolator treeDistanceInterpolator(kFps, kTreeDist);
    return fps < 35 ? treeDistanceInterpolator.calculate(static_cast<float>(fps)) : 800.0f;
}

void VkAssetController::start() {
    terrains.clear();
    layersConnected = false;
    assetList0_1 = vkcontent::bundle(1).assets;
    assetList0_2 = vkcontent::bundle(2).assets;
    assetList0_3 = vkcontent::bundle(3).assets;
    assetList0_4 = vkcontent::bundle(4).assets;
    assetList1 = vkcontent::bundle(5).assets;
    assetsLists = {assetList0_3, assetList0_2, assetList0_4, assetList0_1, assetList1};
    if (!defaultTexture) defaultTexture = engine::Texture::defaultTerrain();
    // A flight started without the splash (a scene chosen on the command line) takes what the
    // device already holds, so its tiles still get their pictures.
    if (!VkAssetBundleDownloader::cacheFilled()) VkAssetBundleDownloader::fillFromDevice();
}

void VkAssetController::connectLayers() {
    terrains.clear();
    terrainMap.clear();
    for (const vkcontent::TileRef& tile : vkcontent::tiles()) {
        engine::GameObject* object = scene().find(tile.objectName);
        auto* terrain = object ? object->getComponent<engine::TerrainTile>() : nullptr;
        if (!terrain) {
            // A tile absent from the scene is only logged; applyRoutine later skips its path
            // because terrainMap has no entry for it.
            engine::debugLog("VkAssetController: no terrain " + tile.objectName);
            continue;
        }
        terrains.push_back(terrain);
        terrainMap[tile.assetPath] = terrain;
    }
    // Our trees are one instanced set per scene rather than a setting of each tile: the distance
    // goes to every set.
    trees_ = scene().findObjectsOfType<engine::TreeInstances>();
    for (engine::TreeInstances* t : trees_) t->drawDistance = 800.0f;
    layersConnected = true;
}

engine::Routine VkAssetController::applyRoutine() {
    const std::vector<std::string> list = assetsLists.front();
    for (const std::string& path : list) {
        auto layer = terrainMap.find(path);
        if (layer == terrainMap.end()) continue;
        auto cached = VkAssetBundleDownloader::textureCache.find(path);
        // The default stands in only for a path without a cache entry; an entry that holds null is
        // passed on as null.
        layer->second->setDiffuseTexture(
            cached != VkAssetBundleDownloader::textureCache.end() ? cached->second : defaultTexture);
    }
    assetsLists.pop_front();
    updating = false;
    co_await engine::nextFrame();
}

// Moves the distance by 0.2 per frame, so a drop from 800 to 450 takes about 1750 frames. Within
// 0.2 below the target the two steps cancel out, and the value rests there.
void VkAssetController::adjustTreeDistance() {
    desiredTreeDist =
        VkSessionState::currentFps < 35 ? desiredTreeDistance(VkSessionState::currentFps) : defaultTreeDist;
    if (currentTreeDist < desiredTreeDist) currentTreeDist += 0.2f;
    if (currentTreeDist > desiredTreeDist) currentTreeDist -= 0.2f;
    for (engine::TreeInstances* t : trees_) t->drawDistance = currentTreeDist;
}

void VkAssetController::update() {
    // Tiles must be known before a list is applied: applyRoutine drops each list after one pass,
    // so its textures would never reach tiles found later.
    if (!layersConnected) {
        connectLayers();
        return;
    }
    if (!assetsLists.empty() && !updating) {
        // Set before the routine starts, since the routine itself clears it when its list is done.
        updating = true;
        startRoutine(applyRoutine());
    }
    adjustTreeDistance();
}
