// velkor-terrain-textures OUTDIR [PIXELS]: writes the 17 terrain tile pictures as JPEG files under
// OUTDIR at their asset paths ("Europe/France/France0/France0_x1_y1.jpg", ...), for the content
// bundles and the desktop build's picture folder.
#include "authoring/VkTerrain.hpp"

#include <charconv>
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: velkor-terrain-textures OUTDIR [PIXELS]\n");
        return 2;
    }
    int pixels = 1024;
    if (argc == 3) {
        const std::string_view text = argv[2];
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pixels);
        if (ec != std::errc() || end != text.data() + text.size() || pixels < 16 || pixels > 8192) {
            std::fprintf(stderr, "velkor-terrain-textures: PIXELS must be a number from 16 to 8192\n");
            return 2;
        }
    }
    const std::filesystem::path out = argv[1];
    for (const vkterrain::Tile& tile : vkterrain::tiles()) {
        const std::filesystem::path file = out / tile.assetPath();
        if (!vkterrain::writeJpeg(vkterrain::tileImage(tile, pixels), file)) {
            std::fprintf(stderr, "velkor-terrain-textures: cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("%s\n", file.string().c_str());
    }
    return 0;
}
