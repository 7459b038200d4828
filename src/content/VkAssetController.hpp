#pragma once

#include "engine/core/Component.hpp"
#include "flight/model/VkInterpolator.hpp"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class TerrainTile;
class Texture;
class TreeInstances;
} // namespace engine

/// Lives in every flight scene with terrain: finds the 17 tiles by name on its first frame, puts the
/// cached textures onto them one bundle's worth per frame (row 3, row 2, row 4, row 1, surrounding;
/// `defaultTexture` where the cache has no entry), and lowers the trees' drawing distance smoothly
/// while the frame rate is below 35.
class VkAssetController : public engine::Component {
public:
    /// The scene author's texture for tiles missing from the cache.
    std::shared_ptr<engine::Texture> defaultTexture;
    std::map<std::string, engine::TerrainTile*> terrainMap;
    bool layersConnected = false;
    std::vector<engine::TerrainTile*> terrains;
    float defaultTreeDist = 800.0f;
    float desiredTreeDist = 800.0f;
    float currentTreeDist = 800.0f;

    std::vector<std::string> assetList0_1, assetList0_2, assetList0_3, assetList0_4, assetList1;
    std::deque<std::vector<std::string>> assetsLists;
    bool updating = false;

    /// The wanted tree distance in metres at a frame rate: 25 fps or fewer 100, 35 or more 800,
    /// linear between.
    static float desiredTreeDistance(int fps);

    void start() override;
    void update() override;

private:
    void connectLayers();
    engine::Routine applyRoutine();
    void adjustTreeDistance();

    std::vector<engine::TreeInstances*> trees_;
};
