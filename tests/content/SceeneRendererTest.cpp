// The map render tool: its chunk arithmetic, the clipped copy and the bounds, then the tool itself
// under a display, looked at pixel by pixel.
#include "content/SceeneRenderer.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

using engine::Vec3;
using engine::Vec4;

TEST(SceeneRendererMath, PictureSizeAndChunks) {
    struct Case {
        float extent;
        int resolution;
        int pixels;
        int chunks;
    };
    const std::vector<Case> cases{
        {25.0f, 160, 400, 3}, // 2.5 chunks: three columns, the last reaching past the picture
        {10.0f, 160, 160, 1},  {20.0f, 160, 320, 2}, {0.03125f, 160, 0, 1}, // half a pixel rounds to even 0
        {0.09375f, 160, 2, 1},                                              // 1.5 pixels round to 2
        {0.15625f, 160, 2, 1},                                              // 2.5 pixels round to 2
        {0.0f, 160, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extent);
        EXPECT_EQ(SceeneRenderer::pictureSide(c.extent, 10.0f, c.resolution), c.pixels);
        // bounds as (largest x, smallest y, largest y, smallest x): extent wide, one chunk high.
        const auto chunks = SceeneRenderer::chunks(Vec4(3.0f + c.extent, -4.0f, 1.0f, 3.0f), 10.0f);
        int columns = 0;
        for (const auto& ch : chunks) columns = std::max(columns, ch.column + 1);
        EXPECT_EQ(columns, c.chunks);
        if (c.chunks > 0) {
            EXPECT_FLOAT_EQ(chunks.front().corner.x, 3.0f);
            EXPECT_FLOAT_EQ(chunks.front().corner.y, -4.0f);
        }
    }
    // Rows restart for every column.
    const auto grid = SceeneRenderer::chunks(Vec4(20.0f, 0.0f, 15.0f, 0.0f), 10.0f);
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_EQ(grid[1].column, 0);
    EXPECT_EQ(grid[1].row, 1);
    EXPECT_EQ(grid[2].column, 1);
    EXPECT_EQ(grid[2].row, 0);
}

TEST(SceeneRendererMath, CopiesAreClippedToThePicture) {
    engine::Image picture(5, 3, glm::vec4(0, 0, 0, 1));
    engine::Image part(4, 4, glm::vec4(1, 0, 0, 1));
    part.setPixel(0, 3, glm::vec4(0, 1, 0, 1)); // its bottom-left corner
    // The chunk of column 1, row 0 at 4 pixels a chunk: x 4..7, y 0..3 reach past 5 x 3.
    SceeneRenderer::copyClipped(part, picture, 4, 0);
    EXPECT_EQ(picture.pixel(4, 2), glm::vec4(0, 1, 0, 1)); // lands at the picture's bottom row
    EXPECT_EQ(picture.pixel(4, 0), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(picture.pixel(3, 1), glm::vec4(0, 0, 0, 1));
    // Wholly outside: nothing happens.
    SceeneRenderer::copyClipped(part, picture, 9, 9);
    SceeneRenderer::copyClipped(part, picture, -9, 0);
    EXPECT_EQ(picture.pixel(0, 0), glm::vec4(0, 0, 0, 1));
}

class SceeneRendererScene : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStdout(false);
        scene_ = &engine_.loadEmptyScene("Bounds");
    }
    engine::GameObject& box(const std::string& name, Vec3 at, Vec3 size,
                            engine::Transform* parent = nullptr) {
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->positions = {-size * 0.5f, size * 0.5f};
        engine::GameObject& o = scene_->createObject(name, parent);
        o.transform().setPosition(at);
        o.addComponent<engine::MeshRenderer>(mesh, engine::Material::colored(glm::vec4(1)));
        return o;
    }
    engine::Engine engine_;
    engine::Scene* scene_ = nullptr;
};

TEST_F(SceeneRendererScene, BoundsAreTheUnionOfTheRenderersFromTheFirstBox) {
    engine::GameObject& parent = box("Parent", Vec3(100, 10, 200), Vec3(10, 2, 10));
    box("Child", Vec3(130, 10, 200), Vec3(10, 2, 10), &parent.transform());
    box("Far", Vec3(-500, 0, 0), Vec3(1, 1, 1));
    auto t = SceeneRenderer::boundsOf(*scene_, &parent, SceeneRenderer::Plane::XZ);
    ASSERT_TRUE(t);
    // Not widened to the origin, and the unrelated box stays out.
    EXPECT_FLOAT_EQ(t->bounds.w, 95.0f);
    EXPECT_FLOAT_EQ(t->bounds.x, 135.0f);
    EXPECT_FLOAT_EQ(t->bounds.y, 195.0f);
    EXPECT_FLOAT_EQ(t->bounds.z, 205.0f);
    auto xy = SceeneRenderer::boundsOf(*scene_, &parent, SceeneRenderer::Plane::XY);
    ASSERT_TRUE(xy);
    EXPECT_FLOAT_EQ(xy->bounds.y, 9.0f);
    EXPECT_FLOAT_EQ(xy->bounds.z, 11.0f);
    auto all = SceeneRenderer::boundsOf(*scene_, nullptr, SceeneRenderer::Plane::XZ);
    ASSERT_TRUE(all);
    EXPECT_FLOAT_EQ(all->bounds.w, -500.5f);

    engine::GameObject& empty = scene_->createObject("Empty");
    EXPECT_FALSE(SceeneRenderer::boundsOf(*scene_, &empty, SceeneRenderer::Plane::XZ));
    // Without a renderer to draw with, or with no bounds, the tool stops with a message.
    engine::GameObject& flat = box("Flat", Vec3(0, 0, 50), Vec3(10, 0, 10));
    struct Case {
        engine::GameObject* target;
        SceeneRenderer::Plane plane;
        std::string error;
    };
    const std::vector<Case> cases{
        {&empty, SceeneRenderer::Plane::XZ, "Unfortunately no boundaries could be found :/"},
        {&flat, SceeneRenderer::Plane::XY, "The picture would be empty (160 x 0 pixels)"},
        {&parent, SceeneRenderer::Plane::XZ, "No renderer to draw with"},
    };
    const std::string out = ::testing::TempDir() + "velkor-sceene-" + std::to_string(::getpid()) + ".png";
    for (const Case& c : cases) {
        auto& tool = scene_->createObject("Tool").addComponent<SceeneRenderer>();
        tool.target = c.target;
        tool.plane = c.plane;
        tool.outputPath = out;
        engine_.tick(0.02f);
        EXPECT_TRUE(tool.finished);
        EXPECT_FALSE(tool.succeeded);
        EXPECT_EQ(tool.error.rfind(c.error, 0), 0u) << tool.error;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

} // namespace
