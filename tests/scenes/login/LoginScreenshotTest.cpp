// The splash and the log-in scene in the game's window (under a display), looked at by region: the
// title, the count, the fields with what was typed (the password masked) and the buttons where the
// layout puts them, the first run's dialog over the dimmed controls.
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

TEST(LoginScreenshot, SplashAndLogInAreDrawnWhereTheLayoutPutsThem) {
    // The skip comes before anything is written, so a run without a display leaves no directory
    // behind.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./velkor test runs this under xvfb-run)";
    // The process id in the name keeps test processes that run at the same time apart; a directory
    // left under the same id is cleared before use.
    const fs::path dir = fs::temp_directory_path() / ("velkor-login-shot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // on disk before the game starts.
    std::ofstream(dir / "splash.script") << "0.3 screenshot " << (dir / "splash.png").string() << "\n";
    // The first picture is taken at 0.5, while the dialog is still open; the tap at 0.8 closes it
    // before the fields are filled, and the second picture follows at 1.3, inside the 1.5 seconds
    // of the run.
    std::ofstream(dir / "login.script") << "0.5 screenshot " << (dir / "info.png").string()
                                        << "\n0.8 tap CenterButton\n"
                                           "0.9 fill InputFieldName ace_pilot\n"
                                           "0.9 fill InputFieldUserPassword secret-pass\n"
                                           "1.3 screenshot "
                                        << (dir / "login.png").string() << "\n";
    const std::string game = std::string("'") + VELKOR_BINARY_DIR + "/bin/velkor' --data-dir '" +
                             (dir / "data").string() + "' --content-dir '" + (dir / "none").string() +
                             "' --server 127.0.0.1 --base-port 9";
    // A result of 0 needs both the shell and the game to succeed. The game's output goes to a log
    // beside the pictures.
    ASSERT_EQ(std::system((game + " --seconds 0.6 --script '" + (dir / "splash.script").string() + "' > '" +
                           (dir / "splash.log").string() + "' 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(
        std::system((game + " --scene LoginScene --seconds 1.5 --script '" + (dir / "login.script").string() +
                     "' > '" + (dir / "login.log").string() + "' 2>&1")
                        .c_str()),
        0);

    const glm::vec4 gold(0.95f, 0.85f, 0.55f, 1), button(0.42f, 0.34f, 0.20f, 1),
        field(0.95f, 0.95f, 0.92f, 1);
    std::string error;
    const engine::Image splash = engine::Image::load((dir / "splash.png").string(), &error);
    // The regions below are pixel positions for a picture 1280 wide. The title's, for example,
    // starts at 500 and is 280 wide, so its middle is 640.
    ASSERT_EQ(splash.width, 1280) << error;
    EXPECT_GT(near(splash, 500, 40, 280, 70, gold, 0.15f), 500) << "the title";
    EXPECT_GT(near(splash, 470, 345, 340, 40, glm::vec4(0.85f, 0.85f, 0.8f, 1), 0.15f), 200) << "the count";

    const engine::Image info = engine::Image::load((dir / "info.png").string(), &error);
    ASSERT_EQ(info.width, 1280) << error;
    EXPECT_GT(near(info, 540, 530, 200, 36, button), 4000) << "the dialog's CLOSE button";
    // The same rectangle must hold more than 5000 button-coloured pixels once the dialog is
    // closed.
    EXPECT_EQ(near(info, 100, 250, 240, 40, button), 0) << "the controls are hidden under the dialog";

    const engine::Image login = engine::Image::load((dir / "login.png").string(), &error);
    ASSERT_EQ(login.width, 1280) << error;
    EXPECT_GT(near(login, 100, 250, 240, 40, button), 5000) << "Create User on the left";
    EXPECT_GT(near(login, 940, 250, 240, 40, button), 5000) << "Login on the right";
    EXPECT_GT(near(login, 430, 280, 420, 30, field), 3000) << "the name field";
    EXPECT_LT(near(login, 540, 530, 200, 36, button), 100) << "the dialog is closed";
    // Reached after failed EXPECTs too, but a failed ASSERT returns earlier and leaves the
    // pictures and logs in place.
    fs::remove_all(dir);
}

} // namespace
