// The shop and settings scenes in the game's window (under a display), without a server, looked at by
// region: the headings, the buttons where the layout puts them, the aircraft on the stand, and the
// settings' page buttons marking the page shown.
#include "engine/render/Image.hpp"
#include "scenes/support/ImageRegions.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using scenetest::near;

/// Pixels of the rectangle far from the colour of its top-left pixel: what stands in front of the ground.
int unlikeCorner(const engine::Image& image, int x, int y, int w, int h) {
    const glm::vec4 c = image.pixel(x, y);
    return w * h - near(image, x, y, w, h, c, 0.2f);
}

class MenuScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./velkor test runs this under xvfb-run)";
        dir_ = fs::temp_directory_path() / ("velkor-menu-shot-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    /// Runs `scene` in the window with `script` lines and returns the picture it took at the end.
    engine::Image shot(const std::string& scene, const std::string& script) {
        const fs::path png = dir_ / (scene + ".png");
        std::ofstream(dir_ / (scene + ".script")) << script << "1.6 screenshot " << png.string() << "\n";
        const std::string game = std::string("'") + VELKOR_BINARY_DIR + "/bin/velkor' --data-dir '" +
                                 (dir_ / "data").string() + "' --content-dir '" + (dir_ / "none").string() +
                                 "' --server 127.0.0.1 --base-port 9 --scene " + scene +
                                 " --seconds 1.8 --script '" + (dir_ / (scene + ".script")).string() +
                                 "' > '" + (dir_ / (scene + ".log")).string() + "' 2>&1";
        EXPECT_EQ(std::system(game.c_str()), 0) << scene;
        std::string error;
        engine::Image image = engine::Image::load(png.string(), &error);
        EXPECT_EQ(image.width, 1280) << scene << " " << error;
        return image;
    }

    fs::path dir_;
    const glm::vec4 gold{0.95f, 0.85f, 0.55f, 1}, button{0.42f, 0.34f, 0.20f, 1},
        quiet{0.26f, 0.27f, 0.24f, 1};
};

TEST_F(MenuScreenshot, ShopScenesShowTheirButtonsAndTheAircraftOnTheStand) {
    const engine::Image select = shot("SelectAircraftScene", "");
    if (select.width != 1280) return;
    EXPECT_GT(near(select, 515, 10, 250, 36, gold, 0.15f), 400) << "the heading";
    EXPECT_GT(near(select, 1100, 18, 160, 56, quiet), 6000) << "Back";

    const engine::Image purchase = shot("PurchaseAircraftScene", "");
    if (purchase.width != 1280) return;
    EXPECT_GT(near(purchase, 520, 596, 240, 64, button), 9000) << "Purchase";
    EXPECT_GT(near(purchase, 300, 596, 180, 64, quiet), 6000) << "Prev, clear of the info panel";
    EXPECT_GT(unlikeCorner(purchase, 420, 260, 440, 180), 6000) << "the aircraft on the stand";

    const engine::Image upgrade = shot("UpgradeScene", "");
    if (upgrade.width != 1280) return;
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(near(upgrade, 412 + 216 * i, 596, 200, 64, button), 8000) << "workshop button " << i;
    EXPECT_GT(unlikeCorner(upgrade, 420, 260, 380, 150), 5000) << "the aircraft on the stand";
}

TEST_F(MenuScreenshot, TheSettingsPageButtonsMarkThePageShown) {
    const engine::Image player = shot("SettingsScene", "");
    if (player.width != 1280) return;
    EXPECT_GT(near(player, 20, 100, 210, 62, button), 8000) << "Player is shown";
    EXPECT_GT(near(player, 20, 174, 210, 62, quiet), 8000) << "Squadron is not";
    EXPECT_GT(near(player, 1010, 380, 120, 52, glm::vec4(1, 1, 0, 1)), 5000) << "the all-chat colour";

    const engine::Image squad =
        shot("SettingsScene", "0.5 OnMessage squad\n0.6 OnMessage manage_squad_page\n");
    if (squad.width != 1280) return;
    EXPECT_GT(near(squad, 20, 174, 210, 62, button), 8000) << "Squadron is shown";
    EXPECT_GT(near(squad, 20, 100, 210, 62, quiet), 8000) << "Player is not";
    EXPECT_GT(near(squad, 274, 410, 220, 52, button), 8000) << "Invite on the manage page";
}

} // namespace
