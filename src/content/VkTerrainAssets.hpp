#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The terrain's 17 tiles as content: their scene objects, asset paths and the five bundles that
/// carry their colour textures.
namespace vkcontent {

/// The folder every asset path starts with.
inline constexpr const char* TERRAIN_FOLDER = "Terrain/";

/// "France1_x0_y0" for the surrounding tile (column 0, row 0), "France0_x<c>_y<r>" for the detail
/// tiles, columns and rows 1..4.
std::string tileObjectName(int column, int row);
/// "Terrain/Europe/France/France1/France1_x0_y0.jpg", "Terrain/Europe/France/France0/France0_x3_y2.jpg".
std::string assetPath(int column, int row);
/// The name an asset is stored under inside a bundle: its path in lower case.
std::string bundleEntryName(const std::string& assetPath);
/// The picture file of an asset in the picture folder: its file name in lower case.
std::string pictureFileName(const std::string& assetPath);

/// One of the five bundles.
struct BundleSpec {
    /// 1..4 for the detail rows, 5 for the surrounding tile; also the bundle's version number.
    std::uint32_t version = 0;
    /// The bundle's file name as the content packer writes it ("france0_1.bundle" ...).
    std::string fileName;
    /// Its asset paths (a detail row from column 1 to 4, or the surrounding tile).
    std::vector<std::string> assets;
};

/// The bundle of a version (1..5).
const BundleSpec& bundle(std::uint32_t version);
/// Every asset path once: the surrounding tile, then the detail tiles row by row.
std::vector<std::string> allAssetPaths();
/// Every tile's object name with its asset path, in the order the flight scenes look them up.
struct TileRef {
    std::string objectName;
    std::string assetPath;
};
std::vector<TileRef> tiles();

} // namespace vkcontent
