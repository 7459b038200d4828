/*
 * Defines the names of the terrain tiles and how they are grouped into bundles. Object names,
 * asset paths, bundle entries and picture files are all derived from column and row, so scene
 * lookup, cache keys and file names agree. A change to tileObjectName therefore changes all of
 * them.
 */
#include "content/VkTerrainAssets.hpp"

#include <array>
#include <cctype>

namespace vkcontent {

std::string tileObjectName(int column, int row) {
    return (column == 0 ? "France1_x" : "France0_x") + std::to_string(column) + "_y" + std::to_string(row);
}

std::string assetPath(int column, int row) {
    return std::string(TERRAIN_FOLDER) + (column == 0 ? "Europe/France/France1/" : "Europe/France/France0/") +
           tileObjectName(column, row) + ".jpg";
}

std::string bundleEntryName(const std::string& path) {
    std::string out = path;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string pictureFileName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return bundleEntryName(slash == std::string::npos ? path : path.substr(slash + 1));
}

const BundleSpec& bundle(std::uint32_t version) {
    // Built on first use and kept for the whole run, so callers may hold references to a spec, as
    // VkBundleFetch and textureValidator do.
    static const std::array<BundleSpec, 5> specs = [] {
        std::array<BundleSpec, 5> s;
        for (int row = 1; row <= 4; ++row) {
            BundleSpec& b = s[static_cast<std::size_t>(row - 1)];
            b.version = static_cast<std::uint32_t>(row);
            b.fileName = "france0_" + std::to_string(row) + ".bundle";
            for (int column = 1; column <= 4; ++column) b.assets.push_back(assetPath(column, row));
        }
        s[4].version = 5;
        s[4].fileName = "france1_0_0.bundle";
        s[4].assets.push_back(assetPath(0, 0));
        return s;
    }();
    // Anything outside 1..5 falls back to the surrounding tile's bundle: 0 or 9 gives index 4.
    // This also keeps v - 1 from wrapping around at 0.
    const std::uint32_t v = version >= 1 && version <= 5 ? version : 5;
    return specs[v - 1];
}

std::vector<std::string> allAssetPaths() {
    std::vector<std::string> out{assetPath(0, 0)};
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 4; ++column) out.push_back(assetPath(column, row));
    return out;
}

// Gives 1 + 4 * 4 = 17 entries, in the same order as allAssetPaths.
std::vector<TileRef> tiles() {
    std::vector<TileRef> out{{tileObjectName(0, 0), assetPath(0, 0)}};
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 4; ++column)
            out.push_back({tileObjectName(column, row), assetPath(column, row)});
    return out;
}

} // namespace vkcontent
