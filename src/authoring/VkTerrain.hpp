#pragma once

#include "engine/core/Math.hpp"
#include "engine/render/Image.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Scene;
class GameObject;
} // namespace engine

/// The authored terrain of northern France over the whole world (±halfSize of the world layout):
/// rolling farmland with woods, villages joined by roads, a river and ponds (water below the
/// layout's water level), and flat grass at the ten airfields and at every gun and balloon site at
/// exactly the heights of the world layout. Everything is a pure function of the position, so
/// pictures, meshes and the physics agree and every run builds the same world.
namespace vkterrain {

/// Ground height (world units) at a world position, water bed included.
float height(float x, float z);
/// True where the ground lies below the water surface.
bool isWater(float x, float z);
/// Density of woods (above 0.5 is forest), 0..1.
float woods(float x, float z);

/// The 17 tiles: (0, 0) is the surrounding tile, columns and rows 1..4 the detail tiles (column 1
/// westmost, row 1 southmost) that cover ±detailHalfSize.
struct Tile {
    int column = 0;
    int row = 0;
    /// "France1_x0_y0", "France0_x1_y1" ... "France0_x4_y4".
    std::string objectName() const;
    /// "Europe/France/France1/France1_x0_y0.jpg", "Europe/France/France0/France0_x3_y2.jpg".
    std::string assetPath() const;
    /// The world rectangle the tile covers: its corner of smallest x and z, and its size.
    engine::Vec2 origin() const;
    float size() const;
};
/// All 17 tiles, the surrounding one first, then the detail tiles row by row.
std::vector<Tile> tiles();

/// The tile's colour picture, `pixels` square, row 0 at its northern edge.
engine::Image tileImage(const Tile& tile, int pixels = 512);

/// Writes a picture as a JPEG file (quality 90), creating its folder; false with a debug line when
/// it cannot.
bool writeJpeg(const engine::Image& image, const std::filesystem::path& file);
/// Side in pixels of the pictures the game draws when its content step finds none on the device.
inline constexpr int kPicturePixels = 512;
/// Lets the content step draw the tile pictures it finds nowhere on the device (at kPicturePixels).
void registerPicturePainter();

/// What buildTerrain puts into a scene.
struct Options {
    /// A VkAssetController that puts the content step's pictures onto the tiles (false: the tiles
    /// keep the default texture).
    bool textures = true;
    /// Trees in the woods, and village houses.
    bool trees = true;
    /// With textures: a VkDownloadAssetBundle that fetches them in the scene instead.
    bool fetchInScene = false;
};

/// Adds the 17 tile objects (tagged "terrain"), the physics heightfield "TerrainCollider" (tagged
/// "terrain", friction 0 so that the wheels' own friction rules decide), the water surface "Water"
/// (tagged "water", with its collider) and the woods. Returns the collider's object.
engine::GameObject& buildTerrain(engine::Scene& scene, const Options& options = {});

} // namespace vkterrain
