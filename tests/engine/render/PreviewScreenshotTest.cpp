/*
 * Runs the built game through the shell, waits for it to exit and checks the picture it wrote for
 * sky and terrain. Its picture, data and log go into a temporary folder named after this process,
 * so parallel runs keep apart; a failed ASSERT returns before the folder is removed, which leaves
 * the log to read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Image.hpp"
#include "engine/render/Material.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The game binary in a window: --scene RenderPreviewScene --seconds S --screenshot FILE writes the
// window's picture at 1280x720 with sky above and terrain below.
TEST(PreviewScreenshot, TheGameWritesAWindowPicture) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./velkor test runs this under xvfb-run)";
    fs::path dir = fs::temp_directory_path() / ("velkor-preview-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path shot = dir / "shot.png";
    std::string command = "'" VELKOR_BINARY_DIR
                          "/bin/velkor' --scene RenderPreviewScene --seconds 1 --screenshot '" +
                          shot.string() + "' --data-dir '" + (dir / "data").string() + "' > '" +
                          (dir / "log.txt").string() + "' 2>&1";
    int rc = std::system(command.c_str());
    ASSERT_EQ(rc, 0) << command;
    std::string error;
    Image image = Image::load(shot.string(), &error);
    ASSERT_FALSE(image.empty()) << error;
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 720);
    Color sky = image.pixel(640, 20);
    EXPECT_GT(sky.b, sky.r + 0.1f) << "blue sky at the top";
    int notSky = 0;
    // One sample every 40 pixels makes 32 along row 700; more than 25 must be greener than blue,
    // which leaves room for a few odd pixels.
    for (int x = 0; x < 1280; x += 40) {
        Color c = image.pixel(x, 700);
        if (c.b < c.g) ++notSky;
    }
    EXPECT_GT(notSky, 25) << "terrain along the bottom";
    fs::remove_all(dir);
}

} // namespace
} // namespace engine
