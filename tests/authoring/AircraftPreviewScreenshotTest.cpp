/*
 * Predicts in this process where three aircraft of the preview scene should appear, then runs the
 * game as a child process and checks the picture it saves. The projected points are worked out
 * first and come from a separate engine, so only the scene builder and the pixel size link the two
 * halves. The picture has to be 1280x720, because the points are in pixels of that size. Without a
 * DISPLAY variable the test skips itself.
 */
#include "authoring/AircraftPreviewScene.hpp"

#include "engine/core/DataDir.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Image.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct ScreenPoint {
    int x, y;
};

/// Where the preview scene's aircraft appear on a 1280x720 picture (row 0 at the top).
std::vector<std::pair<std::string, ScreenPoint>> projectedAircraft() {
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("AircraftPreviewScene");
    buildAircraftPreviewScene(scene);
    engine.tick(0.02f);
    std::vector<std::pair<std::string, ScreenPoint>> out;
    const engine::Camera* camera = engine::Camera::main(scene);
    // With no main camera, or with an aircraft missing below, the list comes back short, and the
    // caller's check for three entries fails.
    if (!camera) return out;
    for (const char* name : {"CAMEL", "FOKDR1", "SE5A"}) {
        engine::GameObject* o = scene.find(name);
        if (!o) continue;
        const engine::Vec3 p = camera->worldToScreenPoint(o->transform().position());
        // Screen y counts up from the bottom while picture rows count down from the top, so y = 0
        // becomes row 719 and y = 700 becomes row 19.
        out.push_back({name, {static_cast<int>(p.x), 719 - static_cast<int>(p.y)}});
    }
    return out;
}

bool isGrassOrSky(const engine::Color& c) {
    // The margins keep neutral colours out: a grey of 0.5, 0.5, 0.5 is neither sky nor grass and
    // so counts as aircraft.
    const bool sky = c.b > c.r + 0.08f && c.b > c.g;
    const bool grass = c.g > c.r + 0.04f && c.g > c.b + 0.04f;
    return sky || grass;
}

// The game in a window writes the preview picture: sky at the top, terrain along the bottom, and
// each of the three near aircraft drawn where it projects.
TEST(AircraftPreviewScreenshot, SkyTerrainAndTheThreeAircraft) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./velkor test runs this under xvfb-run)";
    const auto aircraft = projectedAircraft();
    ASSERT_EQ(aircraft.size(), 3u);

    const fs::path dir =
        fs::temp_directory_path() / ("velkor-aircraft-preview-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "shot.png";
    // The single quotes keep a path with spaces in one piece. ALSOFT_DRIVERS=null lets OpenAL Soft
    // run without a sound device.
    const std::string command = "ALSOFT_DRIVERS=null '" VELKOR_BINARY_DIR
                                "/bin/velkor' --scene AircraftPreviewScene --seconds 1 --screenshot '" +
                                shot.string() + "' --data-dir '" + (dir / "data").string() + "' > '" +
                                (dir / "log.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string error;
    const engine::Image image = engine::Image::load(shot.string(), &error);
    ASSERT_FALSE(image.empty()) << error;
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);

    int sky = 0, terrain = 0;
    // Steps of 32 give 40 columns, so the limit of 36 lets four of them miss.
    for (int x = 0; x < 1280; x += 32) {
        const engine::Color top = image.pixel(x, 10), bottom = image.pixel(x, 700);
        sky += top.b > top.r + 0.1f;
        terrain += bottom.g > bottom.b;
    }
    EXPECT_GE(sky, 36) << "a blue sky band along the top";
    EXPECT_GE(terrain, 36) << "terrain along the bottom";

    for (const auto& [name, at] : aircraft) {
        // These limits keep the 25x25 window read below inside the picture: the smallest x is 21 -
        // 12 = 9, the largest y is 699 + 12 = 711.
        ASSERT_GT(at.x, 20) << name;
        ASSERT_LT(at.x, 1260) << name;
        ASSERT_GT(at.y, 20) << name;
        ASSERT_LT(at.y, 700) << name;
        int model = 0;
        for (int y = at.y - 12; y <= at.y + 12; ++y)
            for (int x = at.x - 12; x <= at.x + 12; ++x) model += !isGrassOrSky(image.pixel(x, y));
        // The window holds 625 pixels, so about a sixth of it has to be something other than sky
        // or grass.
        EXPECT_GT(model, 100) << name << " drawn at (" << at.x << ", " << at.y << ")";
    }
    fs::remove_all(dir);
}

} // namespace
