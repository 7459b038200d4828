// The map render tool drawing for real (under a display): a red box in the north-west corner and a blue
// one in the south-east come out where a map has them, and the picture's size follows the extent.
#include "authoring/MeshKit.hpp"
#include "content/SceeneRenderer.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/platform/Window.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Renderer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using engine::Vec3;

// Opens a small hidden window for its graphics context and draws a scene through a real renderer.
// Without a display the tests are skipped, not failed.
class SceeneRendererShot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./velkor test runs these under xvfb-run)";
        engine::setLogToStdout(false);
        engine::WindowOptions options;
        options.width = 64;
        options.height = 64;
        options.hidden = true;
        options.vsync = false;
        std::string error;
        window_ = engine::Window::open(options, error);
        ASSERT_TRUE(window_) << error;
        renderer_ = std::make_unique<engine::Renderer>(window_->gles());
        ASSERT_TRUE(renderer_->ok()) << renderer_->error();
        // The render settings are global, so they are kept for TearDown to put back. Fog is then
        // turned off because it would tint the colours the test compares.
        saved_ = engine::RenderSettings::current();
        engine::RenderSettings::current().fog = false;
        scene_ = &engine_.loadEmptyScene("MapShot");
        scene_->createObject("Sun").addComponent<engine::Light>();
        out_ = std::filesystem::temp_directory_path() / ("velkor-map-" + std::to_string(::getpid()) + ".png");
    }
    void TearDown() override {
        // After a skip there is no renderer and nothing was saved, so the global settings are left
        // as they are.
        if (renderer_) engine::RenderSettings::current() = saved_;
        std::filesystem::remove(out_);
    }
    // The box is built around the origin and moved by its transform. Its colour sits in the mesh,
    // and the material stays white so as not to change it.
    void box(Vec3 centre, Vec3 size, engine::Color colour) {
        auto mesh = std::make_shared<engine::Mesh>();
        meshkit::addBox(*mesh, Vec3(0), size, colour);
        mesh->recalculateBounds();
        engine::GameObject& o = scene_->createObject("Box");
        o.transform().setPosition(centre);
        o.addComponent<engine::MeshRenderer>(mesh, engine::Material::colored(engine::Color(1)));
    }

    // Members are destroyed in reverse order, so the renderer goes before the window whose
    // graphics context it uses.
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Renderer> renderer_;
    engine::RenderSettings saved_;
    engine::Engine engine_;
    engine::Scene* scene_ = nullptr;
    std::filesystem::path out_;
};

TEST_F(SceeneRendererShot, TopDownMapHasNorthUpAndTheSizeOfItsExtent) {
    // A grey ground 25 x 20 units, red in the north-west corner, blue in the south-east.
    box(Vec3(12.5f, -0.5f, 10.0f), Vec3(25, 1, 20), engine::Color(0.5f, 0.5f, 0.5f, 1));
    // Both coloured boxes end flush with the ground's edges (red covers x 0 to 4 and z 16 to 20),
    // so they do not widen the 25 x 20 extent.
    box(Vec3(2.0f, 0.5f, 18.0f), Vec3(4, 1, 4), engine::Color(1, 0, 0, 1));
    box(Vec3(23.0f, 0.5f, 2.0f), Vec3(4, 1, 4), engine::Color(0, 0, 1, 1));
    auto& tool = scene_->createObject("SceeneRenderer").addComponent<SceeneRenderer>();
    tool.plane = SceeneRenderer::Plane::XZ;
    tool.resolution = 40;
    tool.outputPath = out_.string();
    tool.renderer = renderer_.get();
    engine::LogCapture log;
    engine_.tick(0.02f);
    ASSERT_TRUE(tool.succeeded) << tool.error;
    // 25 x 20 units at 10 units and 40 pixels a chunk: 100 x 80 pixels; 3 columns of 2 rows.
    std::string error;
    const engine::Image picture = engine::Image::load(out_.string(), &error);
    ASSERT_EQ(picture.width, 100) << error;
    ASSERT_EQ(picture.height, 80);
    // The log counts columns and rows from 1. The picture is 100 / 40 = 2.5 chunks wide, so a
    // third column is drawn and cut off at the edge, but no fourth.
    EXPECT_TRUE(log.contains("Rendered and copied chunk 3:2"));
    EXPECT_FALSE(log.contains("Rendered and copied chunk 4:1"));
    // The 0.2 margin leaves room for shading. The letter g stands for neither red nor blue, which
    // is what the grey ground gives.
    auto dominant = [&](int x, int y) {
        const glm::vec4 p = picture.pixel(x, y);
        return p.r > p.g + 0.2f && p.r > p.b + 0.2f ? 'r' : p.b > p.r + 0.2f && p.b > p.g + 0.2f ? 'b' : 'g';
    };
    // At 4 pixels per unit, pixel (8, 8) is 2 units from the west and north edges, the middle of
    // the red box. Pixel (92, 72) is x = 23, z = 20 - 18 = 2, the middle of the blue one.
    EXPECT_EQ(dominant(8, 8), 'r');   // top left: north-west
    EXPECT_EQ(dominant(92, 72), 'b'); // bottom right: south-east
    EXPECT_EQ(dominant(50, 40), 'g');
}

} // namespace

namespace {

// Runs the tool through the shell and returns its exit code, or -1 if it could not be started or
// did not exit normally. Error output is merged into the same text, which is appended to out, so
// callers clear it between runs.
int runTool(const std::string& args, std::string& out) {
    const std::string cmd =
        std::string("'") + VELKOR_BINARY_DIR + "/bin/velkor-map-render' " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose returns a wait status, not an exit code; the code may be taken from it only after a
    // normal exit.
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MapRenderTool, WorldMapFromAboveAndClearRefusals) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./velkor test runs these under xvfb-run)";
    const auto dir =
        std::filesystem::temp_directory_path() / ("velkor-maptool-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A data directory of its own keeps the tool away from the user's files, and the quotes keep
    // paths with spaces whole in the shell.
    const std::string common = "--data-dir '" + (dir / "data").string() + "' --frames 2 ";
    std::string out;
    const auto map = dir / "map.png";
    ASSERT_EQ(runTool(common + "--scene WorldTestScene --plane xz --resolution 16 --size 640 --out '" +
                          map.string() + "'",
                      out),
              0)
        << out;
    // The extent from the log, at 1280 units and 16 pixels a chunk.
    float maxX = 0, minZ = 0, maxZ = 0, minX = 0;
    const auto at = out.find("The computed boundaries are ");
    ASSERT_NE(at, std::string::npos) << out;
    // The order is largest x, smallest z, largest z, smallest x. All four numbers must be read, or
    // the sizes below would be worked out from zeros.
    ASSERT_EQ(
        std::sscanf(out.c_str() + at, "The computed boundaries are %f %f %f %f", &maxX, &minZ, &maxZ, &minX),
        4);
    const engine::Image picture = engine::Image::load(map.string());
    // The expected size comes from the logged extent, so the test still holds when the scene
    // grows: 3200 units, for instance, would give 3200 / 1280 * 16 = 40 pixels.
    EXPECT_EQ(picture.width, SceeneRenderer::pictureSide(maxX - minX, 1280.0f, 16));
    EXPECT_EQ(picture.height, SceeneRenderer::pictureSide(maxZ - minZ, 1280.0f, 16));
    EXPECT_GT(picture.width, 0);

    out.clear();
    // The exit code tells the refusals apart: 2 for a target that does not exist, 1 for one that
    // exists but cannot be drawn.
    EXPECT_EQ(runTool(common + "--scene WorldTestScene --target NoSuchObject --out '" +
                          (dir / "x.png").string() + "'",
                      out),
              2)
        << out;
    EXPECT_NE(out.find("no object 'NoSuchObject'"), std::string::npos) << out;
    out.clear();
    // The spawn point has no renderer: no bounds, a message, and no picture.
    EXPECT_EQ(runTool(common + "--scene WorldTestScene --target PlayerSpawnPosition --out '" +
                          (dir / "y.png").string() + "'",
                      out),
              1)
        << out;
    EXPECT_NE(out.find("Unfortunately no boundaries could be found :/"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir / "y.png"));
    std::filesystem::remove_all(dir);
}

} // namespace
