// The log-in, the hangar and the practice flight in windows of a desktop's 16:9, a 20:9 phone, a
// 16:10 tablet and a 4:3 tablet. Every control must lie wholly on the canvas (the edge-anchored
// ones inside its safe area), no two controls may overlap that do not overlap in the 1280x720
// reference layout, and the picture must show each uncovered button's colour where the layout puts
// it. The pictures stay in build/<kind>/screen-shapes for a person to look at.
#include "app/Scenes.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/DataDir.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Image.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiCanvasRegistry.hpp"
#include "engine/ui/UiDropdown.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiWindowFrontend.hpp"
#include "engine/ui/VirtualStick.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

namespace {

using engine::UiBox;
using engine::Vec2;
using engine::Vec4;

struct Shape {
    int width, height;
};

std::string shapeName(const Shape& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

/// A control a player presses or drags.
bool isControl(engine::UiWidget* w) {
    return dynamic_cast<engine::UiButton*>(w) || dynamic_cast<engine::UiSlider*>(w) ||
           dynamic_cast<engine::UiDropdown*>(w) || w->asInputField() || w->asStick();
}

std::string pathOf(const engine::GameObject& o) {
    std::string name = o.name;
    for (engine::Transform* t = o.transform().parent(); t; t = t->parent())
        name = t->gameObject().name + "/" + name;
    return name;
}

bool overlaps(const UiBox& a, const UiBox& b) {
    const UiBox i = a.intersect(b);
    // Touching edges and a sliver from rounding do not count.
    return i.max.x - i.min.x > 1.0f && i.max.y - i.min.y > 1.0f;
}

bool inside(const UiBox& inner, const UiBox& outer) {
    return inner.min.x >= outer.min.x - 0.5f && inner.min.y >= outer.min.y - 0.5f &&
           inner.max.x <= outer.max.x + 0.5f && inner.max.y <= outer.max.y + 0.5f;
}

struct Control {
    engine::UiWidget* widget;
    engine::UiRect* rect;
    UiBox box;
};

/// The scene's visible controls, one per object, with their boxes in the current layout.
std::vector<Control> controls(engine::Scene& scene) {
    std::vector<Control> out;
    for (const auto& item : engine::UiSystem::items(scene)) {
        if (!isControl(item.widget)) continue;
        bool seen = false;
        for (const Control& c : out) seen = seen || c.rect == item.rect;
        // A control clipped away by its mask (a scrolled list) is not on screen.
        if (!seen && (!item.clip || overlaps(*item.clip, item.rect->box())))
            out.push_back({item.widget, item.rect, item.rect->box()});
    }
    return out;
}

/// Lays every canvas of the scene out at `canvas` with `safe`, as UiSystem does each frame.
void layOut(engine::Scene& scene, Vec2 canvas, UiBox safe) {
    for (engine::UiCanvas* c : engine::UiCanvasRegistry::activeIn(scene)) {
        c->setSize(canvas);
        c->setSafeBox(safe);
    }
}

/// Taps the button of every open dialog the way a player would (the briefing, the first run's
/// notes), so the screen's own controls are what is looked at. True when one was open.
bool closeDialogs(engine::Scene& scene) {
    bool any = false;
    for (auto* dialog : scene.findObjectsOfType<VkDialogController>())
        if (dialog->isOpen()) {
            any = true;
            if (engine::UiButton* b = dialog->focusedButton()) engine::UiSystem::main().tap(scene, *b);
        }
    return any;
}

bool nearColour(Vec4 a, Vec4 b, float tolerance) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance;
}

class ScreenShapes : public ::testing::TestWithParam<std::tuple<const char*, Shape>> {};

TEST_P(ScreenShapes, EveryControlIsOnScreenApartAndDrawnWhereTheLayoutPutsIt) {
    const auto [sceneName, shape] = GetParam();
    engine::setLogToStdout(false);
    engine::Application::reset();
    engine::Application::setOption("server", "127.0.0.1");
    engine::Application::setOption("base-port", "9");
    engine::Application::setOption("content-dir", "/nonexistent");
    VkSessionState::resetToStartValues();
    VkPlayerSettings::resetToStartValues();
    const auto dir = std::filesystem::path(VELKOR_BINARY_DIR) / "screen-shapes";
    const auto data = dir / (std::string(sceneName) + "-" + shapeName(shape));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    engine::DataDir::set(data);
    engine::Prefs::reset();
    engine::Prefs::open(data);
    engine::Input::reset();

    engine::WindowOptions options;
    options.width = shape.width;
    options.height = shape.height;
    options.resizable = false;
    options.hidden = true;
    options.vsync = false;
    engine::UiWindowFrontend frontend(options);
    if (!frontend.open()) GTEST_SKIP() << "no display for a window";
    ASSERT_EQ(frontend.windowFrontend().window()->width(), shape.width);
    ASSERT_EQ(frontend.windowFrontend().window()->height(), shape.height);
    engine::Engine engine;
    engine.setRenderHook(frontend.renderHook());
    app::registerScenes();
    ASSERT_TRUE(engine.loadScene(sceneName));
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            frontend.pollEvents();
            engine.tick(0.02f);
            frontend.present();
        }
    };
    engine::Scene& scene = *engine.currentScene();
    // Dialogs that open at the start, one after another, then ten quiet frames.
    for (int frame = 0, quiet = 0; quiet < 10; ++frame) {
        ASSERT_LT(frame, 200) << "a dialog keeps opening";
        frames(1);
        quiet = closeDialogs(scene) ? 0 : quiet + 1;
    }

    const std::string shot = (dir / (std::string(sceneName) + "-" + shapeName(shape) + ".png")).string();
    ASSERT_TRUE(frontend.screenshot(shot));
    std::string error;
    const engine::Image picture = engine::Image::load(shot, &error);
    ASSERT_EQ(picture.width, shape.width) << error;
    ASSERT_EQ(picture.height, shape.height);

    engine::UiSystem& ui = engine::UiSystem::main();
    const Vec2 canvas = ui.canvasSize();
    const UiBox whole{Vec2(0.0f), canvas};
    const UiBox safe = ui.safeArea();
    const std::vector<Control> now = controls(scene);
    ASSERT_GE(now.size(), 2u) << "the screen shows its controls";

    // The same controls in the reference layout, for the overlaps the screen's author meant.
    layOut(scene, engine::UiCanvas::kReferenceSize, {Vec2(0.0f), engine::UiCanvas::kReferenceSize});
    std::map<engine::UiRect*, UiBox> reference;
    for (const Control& c : now) reference[c.rect] = c.rect->box();
    layOut(scene, canvas, safe);

    for (std::size_t i = 0; i < now.size(); ++i) {
        const Control& a = now[i];
        const std::string name = pathOf(a.rect->gameObject());
        EXPECT_TRUE(inside(a.box, whole))
            << name << " is cut off the canvas " << canvas.x << "x" << canvas.y << ": " << a.box.min.x << ","
            << a.box.min.y << " .. " << a.box.max.x << "," << a.box.max.y;
        const engine::UiRect& r = *a.rect;
        const bool stretched = r.anchorMin != r.anchorMax;
        if (!stretched && r.canvas() &&
            &r.gameObject().transform().parent()->gameObject() == &r.canvas()->gameObject())
            EXPECT_TRUE(inside(a.box, safe)) << name << " leaves the safe area";
        for (std::size_t j = i + 1; j < now.size(); ++j) {
            const Control& b = now[j];
            if (overlaps(reference[a.rect], reference[b.rect])) continue;
            EXPECT_FALSE(overlaps(a.box, b.box))
                << name << " overlaps " << pathOf(b.rect->gameObject()) << " at " << shapeName(shape);
        }
    }

    // Each button with a plain opaque picture shows that colour near its corner, unless a later
    // element of the drawing order covers the spot.
    const auto items = engine::UiSystem::items(scene);
    int looked = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        auto* button = dynamic_cast<engine::UiButton*>(items[k].widget);
        if (!button || !button->interactable || items[k].clip) continue;
        auto* image = button->gameObject().getComponent<engine::UiImage>();
        if (!image || image->texture || image->color.a < 0.9f || items[k].rect->rotation != 0.0f) continue;
        const UiBox b = items[k].rect->box();
        if (b.size().x < 12.0f || b.size().y < 12.0f) continue;
        const Vec2 spot = b.min + Vec2(4.0f / ui.scale() + 1.0f);
        bool covered = false;
        for (std::size_t later = k + 1; later < items.size() && !covered; ++later) {
            if (items[later].rect->gameObject().transform().isChildOf(button->gameObject().transform()))
                continue;
            covered = items[later].rect->contains(spot) && items[later].widget->blocksPointer();
        }
        if (covered) continue;
        const Vec2 px = ui.canvasToScreen(spot);
        const Vec4 seen = picture.pixel(int(px.x), shape.height - 1 - int(px.y));
        EXPECT_TRUE(nearColour(seen, image->color, 0.12f))
            << pathOf(button->gameObject()) << " is not drawn at " << px.x << "," << px.y << " (" << seen.r
            << " " << seen.g << " " << seen.b << ")";
        ++looked;
    }
    EXPECT_GT(looked, 0) << "no button was looked at in the picture";
    engine::Prefs::reset();
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<const char*, Shape>>& info) {
    return std::string(std::get<0>(info.param)) + "_" + shapeName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(LandscapeScreens, ScreenShapes,
                         ::testing::Combine(::testing::Values("LoginScene", "HangarScene",
                                                              "TargetDronesScene"),
                                            ::testing::Values(Shape{1280, 720}, Shape{2400, 1080},
                                                              Shape{1920, 1200}, Shape{1024, 768})),
                         caseName);

} // namespace
