// velkor-content-pack bundles|pictures OUTDIR [PIXELS]: draws the 17 terrain tile pictures and packs
// them as the game fetches them: "bundles" writes the five content bundles (france0_1.bundle ...
// france0_4.bundle, france1_0_0.bundle; entries under their lower-case asset paths), "pictures" the
// picture folder of the desktop path (france0_x1_y1.jpg ...).
#include "authoring/VkTerrain.hpp"
#include "content/VkTerrainAssets.hpp"
#include "engine/platform/ContentBundle.hpp"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <string_view>

namespace {

int usage() {
    std::fprintf(stderr, "usage: velkor-content-pack bundles|pictures OUTDIR [PIXELS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return usage();
    const std::string_view mode = argv[1];
    if (mode != "bundles" && mode != "pictures") return usage();
    int pixels = vkterrain::kPicturePixels;
    if (argc == 4) {
        const std::string_view text = argv[3];
        // Parsing must consume the whole text: for "512px" from_chars stops at the p, so end is
        // not the end of the text and the argument is refused.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pixels);
        if (ec != std::errc() || end != text.data() + text.size() || pixels < 8 || pixels > 8192) {
            std::fprintf(stderr, "velkor-content-pack: PIXELS must be a number from 8 to 8192\n");
            return 2;
        }
    }
    const std::filesystem::path out = argv[2];
    std::error_code ec;
    // The error code overload keeps this call from throwing. In pictures mode a folder that could
    // not be made shows up below as a file that cannot be written.
    std::filesystem::create_directories(out, ec);

    // Every picture once, drawn in parallel, keyed by asset path.
    std::map<std::string, std::future<std::vector<std::uint8_t>>> drawing;
    for (const vkterrain::Tile& tile : vkterrain::tiles()) {
        const std::string path = vkcontent::TERRAIN_FOLDER + tile.assetPath();
        // The task copies tile and pixels, because it may still be running after the loop has
        // moved on to the next tile.
        drawing[path] = std::async(
            std::launch::async, [tile, pixels] { return vkterrain::tileImage(tile, pixels).encodeJpeg(90); });
    }
    std::map<std::string, std::vector<std::uint8_t>> jpeg;
    // get() waits for each picture and rethrows anything its task threw, so nothing is written
    // until all the pictures are drawn.
    for (auto& [path, f] : drawing) jpeg[path] = f.get();

    if (mode == "pictures") {
        for (const auto& [path, bytes] : jpeg) {
            const std::filesystem::path file = out / vkcontent::pictureFileName(path);
            std::ofstream f(file, std::ios::binary);
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // A stream that did not open also fails the write, so this one test catches both
            // cases.
            if (!f) {
                std::fprintf(stderr, "velkor-content-pack: cannot write %s\n", file.c_str());
                return 1;
            }
            std::printf("%s\n", file.c_str());
        }
        return 0;
    }
    for (std::uint32_t version = 1; version <= 5; ++version) {
        const vkcontent::BundleSpec& spec = vkcontent::bundle(version);
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
        // The spec's paths must be spelled exactly like the keys built above, since jpeg[path]
        // yields an empty picture for a key it lacks. The bytes are copied into the entries, which
        // leaves the map whole for the next bundle.
        for (const std::string& path : spec.assets)
            entries.emplace_back(vkcontent::bundleEntryName(path), jpeg[path]);
        const std::filesystem::path file = out / spec.fileName;
        std::string error;
        // The first bundle that fails ends the run with 1; those written before it stay on disk.
        if (!engine::writeContentBundle(file, entries, &error)) {
            std::fprintf(stderr, "velkor-content-pack: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", file.c_str());
    }
    return 0;
}
