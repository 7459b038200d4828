/*
 * Draws a canvas of widgets into a hidden 1280x720 window, saves the frame as a picture and reads
 * pixels back to see that colours land where the layouts put them. The same frontend then receives
 * SDL mouse events, and the click has to travel through the engine and the button to the scene's
 * controller. Both halves rely on one canvas unit being one window pixel and on each frame running
 * poll, tick, present in that order. Where no window can be opened the test is skipped.
 */
#include "engine/core/Engine.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/InstrumentPanel.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/UiWindowFrontend.hpp"
#include "engine/ui/VirtualStick.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace engine;

namespace {

// The scene creates the object; callers get a reference with the rect already in place and chain
// their widget onto it.
GameObject& element(Scene& scene, Transform& parent, const char* name, const UiLayout& layout) {
    GameObject& o = scene.createObject(name, &parent);
    o.addComponent<UiRect>(layout);
    return o;
}

// Alpha is left out of the comparison. At the default tolerance a channel may be off by about 20
// of 255 steps.
bool near(Vec4 a, Vec4 b, float tolerance = 0.08f) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance;
}

struct Recorder : MessageTarget {
    std::vector<std::string> messages;
    void OnMessage(const std::string& msg) override { messages.push_back(msg); }
};

// Coordinates are window pixels with y downward, the opposite of at(). SDL copies the event into
// its queue, so the local may go out of scope; nothing reacts until the next pollEvents().
void pushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

/// Pixel of the picture at canvas point (x, y), y upward from the bottom.
Vec4 at(const Image& image, float x, float y) {
    // Row 0 is the top of the image, hence the flip: with a height of 720, y = 150 reads row 569.
    // Fractions are cut off, and the point has to lie inside the picture.
    return image.pixel(int(x), image.height - 1 - int(y));
}

} // namespace

TEST(UiScreenshot, WidgetsDrawOverTheScene) {
    WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    UiWindowFrontend frontend(options);
    if (!frontend.open()) GTEST_SKIP() << "no display for a window";
    ASSERT_NE(frontend.layer(), nullptr);
    // The probes below are fixed pixel positions, so a window of another size would put them in
    // the wrong places.
    ASSERT_EQ(frontend.windowFrontend().window()->width(), 1280);
    // Declared after the frontend and so destroyed before it: the source of the render hook
    // outlives the engine holding it.
    Engine engine;
    engine.setRenderHook(frontend.renderHook());
    Scene& scene = engine.loadEmptyScene("UiScreenshot");
    GameObject& canvasObject = scene.createObject("Canvas");
    canvasObject.addComponent<UiCanvas>();
    Transform& root = canvasObject.transform();

    const Vec4 background(0.1f, 0.15f, 0.4f, 1.0f), panel(0.8f, 0.1f, 0.1f, 1.0f),
        green(0.1f, 0.9f, 0.2f, 1.0f);
    // Created first because later siblings draw over earlier ones; created last, it would cover
    // the other widgets.
    element(scene, root, "Background", UiLayout::fill()).addComponent<UiImage>(background);
    element(scene, root, "Panel", UiLayout::at({0, 0}, {100, 100}, {200, 100})).addComponent<UiImage>(panel);
    // The anchor also picks the point of the box that the offset places, here its top centre: x
    // runs 240..1040 and y 620..700, the area scanned for title pixels below.
    GameObject& title = element(scene, root, "Title", UiLayout::at({0.5f, 1}, {0, -20}, {800, 80}));
    UiText& text = title.addComponent<UiText>("<b>VELKOR</b> <color=#FFFF00>1917</color>", 64.0f);
    text.align = TextAlign::Center;
    GameObject& button = element(scene, root, "Button", UiLayout::at({0, 0}, {400, 100}, {240, 80}));
    button.addComponent<UiImage>(Vec4(0.9f, 0.8f, 0.2f, 1.0f));
    button.addComponent<UiButton>("go");
    UiText& caption = element(scene, button.transform(), "Text", UiLayout::fill())
                          .addComponent<UiText>("Hangar", 36.0f, Vec4(0, 0, 0, 1));
    caption.align = TextAlign::Center;
    caption.middle = true;
    element(scene, root, "Slider", UiLayout::at({0, 0}, {700, 120}, {300, 30}))
        .addComponent<UiSlider>(0.f, 1.f, 0.5f);
    // Spans 1040..1240 by 240..440, so the background probe at (1100, 400) falls inside this box
    // and the stick must leave that spot close to the background colour.
    element(scene, root, "Stick", UiLayout::at({1, 0}, {-40, 240}, {200, 200})).addComponent<VirtualStick>();
    element(scene, root, "Instruments", UiLayout::at({0.5f, 0.5f}, {0, 20}, {700, 140}))
        .addComponent<InstrumentPanel>()
        .setEngine(1100.0f, 0.6f);
    // A 2x2 picture: red and green on the top row, blue and white below.
    Image picture(2, 2);
    picture.setPixel(0, 0, Vec4(1, 0, 0, 1));
    picture.setPixel(1, 0, Vec4(0, 1, 0, 1));
    picture.setPixel(0, 1, Vec4(0, 0, 1, 1));
    picture.setPixel(1, 1, Vec4(1, 1, 1, 1));
    // The white tint keeps the texels' own colours. In a box of 40..240 by 300..500 each texel
    // covers 100 units, so probes 20 units in from the corners stay clear of the seams at x = 140
    // and y = 400.
    element(scene, root, "Picture", UiLayout::at({0, 0}, {40, 300}, {200, 200}))
        .addComponent<UiImage>(Vec4(1.0f), std::make_shared<Texture>(std::move(picture), false));
    UiLine& line = canvasObject.getComponent<UiCanvas>()->addLine("Line");
    line.points = {{700, 60}, {1200, 60}};
    line.width = 8.0f;
    line.color = green;

    for (int i = 0; i < 3; ++i) {
        frontend.pollEvents();
        engine.tick(1.0f / 60.0f);
        frontend.present();
    }
    const auto file = std::filesystem::path(VELKOR_BINARY_DIR) / "ui-screenshot.png";
    ASSERT_TRUE(frontend.screenshot(file));
    // Loading the saved file again puts the writing of the picture under test along with the
    // drawing.
    const Image shot = Image::load(file.string());
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);

    EXPECT_TRUE(near(at(shot, 1100, 400), background));
    EXPECT_TRUE(near(at(shot, 60, 480), Vec4(1, 0, 0, 1)));  // top-left of the picture
    EXPECT_TRUE(near(at(shot, 220, 480), Vec4(0, 1, 0, 1))); // top-right
    EXPECT_TRUE(near(at(shot, 60, 320), Vec4(0, 0, 1, 1)));  // bottom-left
    EXPECT_TRUE(near(at(shot, 220, 320), Vec4(1, 1, 1, 1))); // bottom-right
    EXPECT_TRUE(near(at(shot, 200, 150), panel));
    EXPECT_TRUE(near(at(shot, 950, 60), green));
    EXPECT_TRUE(near(at(shot, 950, 50), background)); // 8 units wide: 56..64
    // The button's face with its dark caption somewhere on it.
    EXPECT_TRUE(near(at(shot, 405, 105), Vec4(0.9f, 0.8f, 0.2f, 1.0f)));
    // The caption sits in the middle band of the button.
    int dark = 0, darkOutside = 0, bright = 0, yellow = 0;
    for (int x = 400; x < 640; ++x)
        for (int y = 100; y < 180; ++y) {
            // The face has red 0.9 and the letters 0, so a half-blended edge pixel, about 0.45,
            // still counts as face.
            const bool isDark = at(shot, float(x), float(y)).r < 0.3f;
            (y >= 115 && y < 165 ? dark : darkOutside) += isDark ? 1 : 0;
        }
    // The title: white letters and the yellow year, on the background.
    for (int x = 240; x < 1040; ++x)
        for (int y = 620; y < 700; ++y) {
            const Vec4 p = at(shot, float(x), float(y));
            // White and yellow differ by a full 1 in blue, so no pixel is counted as both.
            bright += near(p, Vec4(1.0f), 0.1f) ? 1 : 0;
            yellow += near(p, Vec4(1, 1, 0, 1), 0.1f) ? 1 : 0;
        }
    EXPECT_GT(dark, 200);
    EXPECT_EQ(darkOutside, 0);
    EXPECT_GT(bright, 500);
    EXPECT_GT(yellow, 300);

    // A click of the window's mouse on the button reaches the scene controller.
    Recorder controller;
    scene.setController(&controller);
    auto frame = [&] {
        frontend.pollEvents();
        engine.tick(1.0f / 60.0f);
        frontend.present();
    };
    // Window y 580 counts from the top, which is 720 - 580 = 140 on the canvas, inside the
    // button's 400..640 by 100..180.
    pushMouse(SDL_MOUSEMOTION, 520, 580);
    pushMouse(SDL_MOUSEBUTTONDOWN, 520, 580);
    frame();
    pushMouse(SDL_MOUSEBUTTONUP, 520, 580);
    frame();
    EXPECT_EQ(controller.messages, std::vector<std::string>{"go"});
    // The controller is a local that dies before the engine, so the scene has to let go of it
    // here.
    scene.setController(nullptr);
}
