/*
 * Draws small scenes with the real renderer and checks the pixels or the number of draw calls. The
 * fixture opens a hidden window for its graphics context, makes a renderer and a camera on it, and
 * draws into a texture of fixed size. A test adds objects, calls shoot for the picture and uses
 * pixelOf to find where a world point should be in it. Two tests after the fixture open windows of
 * their own, one for OpenGL ES and one for the draw-call budget. Without a display all of them are
 * skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Engine.hpp"
#include "engine/platform/Window.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderStressScene.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/ScreenOverlay.hpp"
#include "engine/render/TerrainTile.hpp"
#include "engine/render/TextLabel.hpp"
#include "engine/render/TreeInstances.hpp"

namespace engine {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

const Color kGrass{0.2f, 0.6f, 0.2f, 1};
const Color kFog{0.9f, 0.3f, 0.9f, 1};

/// Renders small scenes into a texture and looks at the pixels.
class RenderScene : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./velkor test runs these under xvfb-run)";
        WindowOptions options;
        options.width = 64;
        options.height = 64;
        options.hidden = true;
        options.vsync = false;
        std::string error;
        // The window comes before the renderer, which needs its graphics context to create
        // anything.
        window_ = Window::open(options, error);
        ASSERT_TRUE(window_) << error;
        renderer_ = std::make_unique<Renderer>(window_->gles());
        ASSERT_TRUE(renderer_->ok()) << renderer_->error();
        // The settings are shared through current(), so they are kept here for TearDown to put
        // back. Fog is off by default in these tests because it would mix into the colours they
        // compare.
        saved_ = RenderSettings::current();
        RenderSettings::current().fog = false;
        scene_ = &engine_.loadEmptyScene("RenderSceneTest");

        GameObject& cam = scene_->createObject("Main Camera");
        cam.tag = "MainCamera";
        cam.transform().setPosition(Vec3(0, 10, 0));
        camera_ = &cam.addComponent<Camera>();
        camera_->fieldOfView = 60;
        camera_->nearClipPlane = 0.1f;
        camera_->farClipPlane = 3000;
        // Drawing goes to this texture, so the picture is 320 x 180 whatever the size of the
        // window.
        camera_->targetTexture = std::make_shared<RenderTexture>(kWidth, kHeight);
    }

    void TearDown() override {
        RenderSettings::current() = saved_;
        // The renderer goes before the window, while the graphics context it used still exists.
        renderer_.reset();
        window_.reset();
    }

    // A flat tile at height 0, made from its four corner heights. A tile starts at its object's
    // position and grows towards +x and +z, so -3000 puts the middle of its 6000 units under the
    // camera. Without ownTexture the colour is not used.
    void addGround(Color color = kGrass, bool ownTexture = true) {
        GameObject& g = scene_->createObject("France1_x0_y0");
        g.transform().setPosition(Vec3(-3000, 0, -3000));
        TerrainTile& tile = g.addComponent<TerrainTile>();
        tile.setHeights(2, Vec2(6000, 6000), {0, 0, 0, 0});
        if (ownTexture) tile.setDiffuseTexture(Texture::solid(color));
    }

    GameObject& addBox(Vec3 position, Color color, Vec3 size = Vec3(4)) {
        GameObject& b = scene_->createObject("Box");
        b.transform().setPosition(position);
        auto material = Material::colored(color);
        // Unlit, so the pixel shows the given colour itself and can be compared closely.
        material->unlit = true;
        b.addComponent<MeshRenderer>(Mesh::box(size), material);
        return b;
    }

    // Draws the scene with the camera as it is now and reads the picture back. If
    // VELKOR_TEST_SHOTS names a folder, the picture is also saved there under the test's name; a
    // second call in the same test overwrites the first file.
    Image shoot() {
        renderer_->renderCamera(*scene_, *camera_);
        Image image = renderer_->readPixels(*camera_->targetTexture);
        if (const char* dir = std::getenv("VELKOR_TEST_SHOTS")) {
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            image.savePng(std::string(dir) + "/" + name + ".png");
        }
        return image;
    }

    // Uses the camera's present position and rotation, so it must be called before the camera
    // moves on from the picture being checked. A point that does not project fails the test and
    // yields (-1, -1).
    Vec2 pixelOf(Vec3 world) {
        auto p = worldToScreen(camera_->viewSetup(kWidth, kHeight), world);
        EXPECT_TRUE(p);
        return p ? *p : Vec2(-1);
    }

    static void expectNear(Color actual, Color expected, float tolerance, const char* what) {
        // Red, green and blue are compared; alpha is left out.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " channel " << i;
    }

    Engine engine_;
    Scene* scene_ = nullptr;
    Camera* camera_ = nullptr;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    RenderSettings saved_;
};

TEST_F(RenderScene, SkyBandAtTheTopAndTerrainBelow) {
    addGround();
    Image image = shoot();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    // The camera looks level, so the horizon is at half height: row 5 is well inside the sky and
    // row 175 well inside the ground, at both sides and in the middle.
    for (int x : {10, kWidth / 2, kWidth - 10}) {
        Color sky = image.pixel(x, 5);
        EXPECT_GT(sky.b, sky.g) << "sky at x " << x;
        EXPECT_GT(sky.b, sky.r) << "sky at x " << x;
        Color ground = image.pixel(x, kHeight - 5);
        EXPECT_GT(ground.g, ground.r + 0.1f) << "ground at x " << x;
        EXPECT_GT(ground.g, ground.b + 0.1f) << "ground at x " << x;
    }
}

TEST_F(RenderScene, ObjectsAppearWhereTheyProject) {
    addGround();
    struct Case {
        const char* what;
        Vec3 position;
        Color color;
    };
    const Case cases[] = {
        {"right of the camera", {25, 10, 80}, {1, 0, 0, 1}},
        {"left of the camera", {-25, 10, 80}, {0, 0, 1, 1}},
        {"above the horizon", {0, 30, 80}, {1, 1, 0, 1}},
    };
    for (const Case& c : cases) addBox(c.position, c.color);
    Image image = shoot();
    for (const Case& c : cases) {
        Vec2 p = pixelOf(c.position);
        expectNear(image.pixel(static_cast<int>(p.x), static_cast<int>(p.y)), c.color, 0.02f, c.what);
    }
    // pixelOf alone could be mirrored in the same way as the picture and still agree with it;
    // these checks tie it to the real left, right and up.
    EXPECT_GT(pixelOf(cases[0].position).x, kWidth / 2);
    EXPECT_LT(pixelOf(cases[1].position).x, kWidth / 2);
    EXPECT_LT(pixelOf(cases[2].position).y, kHeight / 2);
}

TEST_F(RenderScene, TheFaceTowardsTheCameraIsTheOneDrawn) {
    // A box whose face towards the camera (-z) is red and every other face blue: with the wrong
    // winding or a mirrored view the far (blue) faces would show through.
    auto mesh = Mesh::box(Vec3(6));
    // A box has four vertices to a face, so 20 to 23 are its sixth face, the one at -z.
    for (std::size_t i = 0; i < mesh->colors.size(); ++i)
        mesh->colors[i] = i >= 20 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1);
    // The colours were written straight into the mesh, so it has to be told that its data changed.
    mesh->markChanged();
    auto material = Material::colored(Color(1));
    material->unlit = true;
    GameObject& box = scene_->createObject("Box");
    box.transform().setPosition(Vec3(0, 10, 40));
    box.addComponent<MeshRenderer>(mesh, material);
    Image image = shoot();
    expectNear(image.pixel(kWidth / 2, kHeight / 2), Color(1, 0, 0, 1), 0.02f, "front face");
}

TEST_F(RenderScene, FogTakesOverWithDistance) {
    addGround();
    RenderSettings& s = RenderSettings::current();
    s.fog = true;
    s.fogColor = kFog;
    s.fogStart = 30;
    s.fogEnd = 150;
    camera_->transform().setRotation(eulerToQuat(Vec3(5, 0, 0)));
    Image image = shoot();
    // Just below the horizon the ground is kilometres away: pure fog. At the bottom edge it is
    // about 20 units away: the ground's own colour.
    Vec2 horizon = pixelOf(Vec3(0, 10, 2900));
    // Two rows below the horizon, to be on the ground and not on the line where it meets the sky.
    Color far = image.pixel(kWidth / 2, static_cast<int>(horizon.y) + 2);
    expectNear(far, kFog, 0.03f, "distant ground");
    Color near = image.pixel(kWidth / 2, kHeight - 2);
    EXPECT_GT(near.g, near.r) << "near ground keeps its colour";
    // A box beyond the fog's end disappears into it.
    addBox(Vec3(0, 10, 400), Color(1, 0, 0, 1), Vec3(40));
    image = shoot();
    Vec2 box = pixelOf(Vec3(0, 10, 400));
    expectNear(image.pixel(static_cast<int>(box.x), static_cast<int>(box.y)), kFog, 0.03f, "box in fog");
}

TEST_F(RenderScene, TheSunShowsOppositeTheLightsDirection) {
    GameObject& sun = scene_->createObject("Sun");
    sun.transform().setRotation(eulerToQuat(Vec3(20, 0, 0)));
    sun.addComponent<Light>();
    // The light travels north and down; its disc stands in the south, 20 degrees up.
    camera_->transform().setRotation(eulerToQuat(Vec3(-20, 180, 0)));
    Image towards = shoot();
    Color disc = towards.pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(disc.r, 0.95f);
    EXPECT_GT(disc.g, 0.9f);
    // The same pitch towards the north looks at sky of the same height, so the difference in
    // brightness comes from the sun and not from the sky's gradient.
    camera_->transform().setRotation(eulerToQuat(Vec3(-20, 0, 0)));
    Image away = shoot();
    EXPECT_LT(away.pixel(kWidth / 2, kHeight / 2).r, disc.r - 0.2f);
}

TEST_F(RenderScene, TerrainWithoutTextureShowsTheDefault) {
    addGround(kGrass, false);
    Image image = shoot();
    Color ground = image.pixel(kWidth / 2, kHeight - 5);
    EXPECT_GT(ground.g, ground.r);
    EXPECT_GT(ground.g, ground.b);
}

TEST_F(RenderScene, TreesBeyondTheirDrawDistanceAreLeftOut) {
    GameObject& forest = scene_->createObject("Trees");
    auto material = Material::colored(Color(1, 0, 0, 1));
    material->unlit = true;
    TreeInstances& trees = forest.addComponent<TreeInstances>(Mesh::box(Vec3(4, 8, 4)), material);
    // Seen from the camera at (0, 10, 0), the trees are about 41 and 91 units away: a draw
    // distance of 60 keeps the first and drops the second, and 200 reaches both.
    trees.setTrees({{Vec3(-10, 10, 40)}, {Vec3(10, 10, 90)}});
    trees.drawDistance = 60;
    Image image = shoot();
    // Worked out once for both pictures, since the camera does not move between them.
    Vec2 nearTree = pixelOf(Vec3(-10, 10, 40)), farTree = pixelOf(Vec3(10, 10, 90));
    expectNear(image.pixel(int(nearTree.x), int(nearTree.y)), Color(1, 0, 0, 1), 0.02f, "near tree");
    Color far = image.pixel(int(farTree.x), int(farTree.y));
    EXPECT_LT(far.r, 0.9f) << "far tree is not drawn";
    trees.drawDistance = 200;
    image = shoot();
    expectNear(image.pixel(int(farTree.x), int(farTree.y)), Color(1, 0, 0, 1), 0.02f, "far tree in reach");
}

TEST_F(RenderScene, ParticlesLabelsAndOverlayDrawOverTheSky) {
    // A picture without the smoke, so that the darkening can be measured against the same sky
    // pixel.
    Image before = shoot();
    GameObject& smoke = scene_->createObject("Smoke");
    smoke.transform().setPosition(Vec3(-15, 10, 50));
    ParticleSystem& ps = smoke.addComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.startSpeed = 0;
    ps.spread = 0;
    ps.startSize = 4;
    ps.sizeVariation = 0;
    ps.startColor = Color(0.1f, 0.1f, 0.1f, 1);
    // Emitted directly, without play; with no speed and no spread the particles stay at the
    // object, where the pixel is read.
    ps.emit(3);
    GameObject& tag = scene_->createObject("Tag");
    tag.transform().setPosition(Vec3(15, 10, 50));
    tag.addComponent<TextLabel>("HELLO", Color(1, 1, 0, 1), 2.0f);
    Image image = shoot();
    Vec2 s = pixelOf(smoke.transform().position());
    EXPECT_LT(image.pixel(int(s.x), int(s.y)).b, before.pixel(int(s.x), int(s.y)).b - 0.3f)
        << "smoke darkens";
    Vec2 t = pixelOf(tag.transform().position());
    // Letters have gaps, so one pixel at the label's position could miss them. All yellow pixels
    // in an area of 61 x 21 around it are counted instead.
    int yellow = 0;
    for (int y = int(t.y) - 10; y <= int(t.y) + 10; ++y)
        for (int x = int(t.x) - 30; x <= int(t.x) + 30; ++x) {
            Color c = image.pixel(x, y);
            if (c.r > 0.9f && c.g > 0.9f && c.b < 0.2f) ++yellow;
        }
    EXPECT_GT(yellow, 20) << "label pixels";

    // The overlay only shows in the window picture, not in textures; draw through the main path.
    camera_->targetTexture.reset();
    GameObject& overlay = scene_->createObject("CloudOverlay");
    ScreenOverlay& o = overlay.addComponent<ScreenOverlay>();
    // Black at alpha 0.5 leaves half of what lies below, so the sky's blue should come out as half
    // of its value in the clear picture.
    o.color = Color(0, 0, 0, 0.5f);
    renderer_->setWindowSize(64, 64);
    renderer_->render(*scene_);
    Image dimmed = renderer_->captureWindow();
    // At alpha 0 the overlay leaves the picture unchanged, which gives the value to compare with.
    o.color.a = 0;
    renderer_->render(*scene_);
    Image clear = renderer_->captureWindow();
    Color a = dimmed.pixel(32, 2), b = clear.pixel(32, 2);
    EXPECT_NEAR(a.b, b.b * 0.5f, 0.03f);
}

TEST_F(RenderScene, ManyCopiesOfOneMeshAreOneDrawCall) {
    addGround();
    auto mesh = Mesh::box(Vec3(2));
    auto material = Material::colored(Color(0.8f, 0.8f, 0.8f, 1));
    // The copies share one mesh and one material and differ only in position, which is what lets
    // them be drawn together.
    for (int i = 0; i < 24; ++i) {
        GameObject& g = scene_->createObject("Aircraft");
        g.transform().setPosition(Vec3(-24 + 2 * i, 12, 60));
        g.addComponent<MeshRenderer>(mesh, material);
    }
    camera_->targetTexture.reset();
    renderer_->render(*scene_);
    // Sky, terrain, and the 24 boxes.
    EXPECT_EQ(renderer_->drawCalls(), 3);
}

TEST_F(RenderScene, PngFilesRoundTrip) {
    addGround();
    Image image = shoot();
    auto path =
        std::filesystem::temp_directory_path() / ("velkor-render-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(image.savePng(path.string(), &error)) << error;
    Image back = Image::load(path.string(), &error);
    // Removed before the checks, so that a failing one leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(back.width, kWidth);
    ASSERT_EQ(back.height, kHeight);
    // PNG is lossless, so every byte has to come back the same and no tolerance is needed.
    EXPECT_EQ(back.rgba, image.rgba);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// The same shaders with the ES 3.0 header (the phone's path) draw the same picture.
TEST(RenderSceneGles, AnEs3ContextDrawsSkyAndTerrain) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./velkor test runs these under xvfb-run)";
    WindowOptions options;
    options.width = options.height = 64;
    options.hidden = true;
    options.gles = true;
    std::string error;
    // Declared before the renderer, so at the end of the test it is destroyed after it and the
    // context outlives its user.
    auto window = Window::open(options, error);
    ASSERT_TRUE(window) << error;
    // The shader header shows that an ES 3 context was really opened; otherwise the test could
    // pass on the desktop path.
    EXPECT_STREQ(window->glslVersion(), "#version 300 es");
    Renderer renderer(true);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    Engine engine;
    Scene& scene = engine.loadEmptyScene("GlesTest");
    GameObject& cam = scene.createObject("Main Camera");
    cam.transform().setPosition(Vec3(0, 10, 0));
    Camera& camera = cam.addComponent<Camera>();
    camera.targetTexture = std::make_shared<RenderTexture>(kWidth, kHeight);
    GameObject& g = scene.createObject("Ground");
    g.transform().setPosition(Vec3(-3000, 0, -3000));
    TerrainTile& tile = g.addComponent<TerrainTile>();
    // No heights are given for the 33 x 33 samples, and the tile must still be drawn as ground
    // below the camera.
    tile.setHeights(33, Vec2(6000, 6000), {});
    tile.setDiffuseTexture(Texture::solid(kGrass));
    renderer.renderCamera(scene, camera);
    Image image = renderer.readPixels(*camera.targetTexture);
    Color sky = image.pixel(kWidth / 2, 3), ground = image.pixel(kWidth / 2, kHeight - 3);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(ground.g, ground.b + 0.1f);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// A flight's worth of objects (24 aircraft of nine types in eight parts, each aircraft in its own
// colour, 70 cloud groups, 17 terrain tiles, trees, name tags) stays well inside the draw-call
// budget: colour-only material differences and repeated meshes batch.
TEST(RenderSceneBudget, AFullFlightSceneStaysWithin300DrawCalls) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./velkor test runs these under xvfb-run)";
    WindowOptions options;
    options.width = options.height = 64;
    options.hidden = true;
    std::string error;
    auto window = Window::open(options, error);
    ASSERT_TRUE(window) << error;
    Renderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    // The GLES build opens nothing but ES 3 contexts; the desktop build a desktop one by default.
    EXPECT_EQ(window->gles(), WindowOptions::kGlesBuild);
    // rfind with position 0 finds the text only at the start of the version string. The comparison
    // works both ways: an ES build must report ES 3, and a desktop build must not.
    EXPECT_EQ(renderer.contextVersion().rfind("OpenGL ES 3", 0) == 0, WindowOptions::kGlesBuild)
        << renderer.contextVersion();
    // Taken before the scene is built, so that whatever happens to the shared settings from here
    // on can be undone.
    RenderSettings saved = RenderSettings::current();
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Budget");
    buildRenderStressScene(scene);
    // As the engine's hook the renderer draws during the tick, so the count below is that of a
    // whole frame.
    engine.setRenderHook(&renderer);
    renderer.setWindowSize(320, 180);
    engine.tick(0.02f);
    // A lower limit as well, because an empty picture would stay within the budget too.
    EXPECT_GT(renderer.drawCalls(), 10);
    EXPECT_LE(renderer.drawCalls(), 300);
    DrawList list;
    // Collects what the camera would draw, before batching. At least 24 x 8 + 17 = 209 meshes,
    // more than 700 sprites and 24 texts show that the scene is really full, and that 300 calls
    // suffice only because many items share one.
    Renderer::collect(scene, *Camera::main(scene), 320, 180, list);
    EXPECT_GE(list.meshes.size(), 24u * 8u + 17u);
    EXPECT_GT(list.sprites.size(), 70u * 10u);
    EXPECT_EQ(list.texts.size(), 24u);
    // Unhooks the renderer and puts the settings back, so that later tests do not inherit them.
    engine.setRenderHook(nullptr);
    RenderSettings::current() = saved;
}

} // namespace
} // namespace engine
