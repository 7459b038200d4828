/*
 * Builds the in-flight map's canvas, clipping window, picture, symbols and texts. Apart from the
 * callbacks, nothing here hands the widgets to VkMapController: it looks them up by object name,
 * so a name changed here must be changed there too. The picture and the symbols sit inside the
 * masked window, and the two text lines sit outside it under MapRoot. Clicks reach the controller
 * as the message "tap".
 */
#include "maps/VkInFlightMapLayout.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiMask.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiText.hpp"
#include "maps/VkMapController.hpp"
#include "maps/VkMapImage.hpp"

#include <string>

namespace {
using engine::Vec2;
using engine::Vec4;

engine::GameObject& element(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                            Vec2 position, Vec2 size) {
    engine::GameObject& g = scene.createObject(name, &parent);
    // Anchored at the canvas's bottom-left corner, pivot in the middle: positions are centres.
    g.addComponent<engine::UiRect>(engine::UiLayout{Vec2(0.0f), Vec2(0.0f), Vec2(0.5f), position, size});
    return g;
}

// Symbols start at (2000, 2000), outside the 1280 x 720 content, and stay hidden by the mask until
// the controller places them. They take no pointer hits, so a click on a symbol still reaches the
// picture below and steps the zoom.
engine::UiImage& symbol(engine::Scene& scene, const std::string& name, engine::Transform& parent, Vec2 size,
                        Vec4 colour) {
    auto& img = element(scene, name, parent, Vec2(2000.0f), size).addComponent<engine::UiImage>(colour);
    img.raycastTarget = false;
    return img;
}
} // namespace

VkMapController& vkBuildInFlightMap(engine::Scene& scene) {
    // The map's authored place: right of centre, its heading line clear of the top-right buttons and
    // left of the right-hand ones.
    const Vec2 centre(1280.0f - 250.0f, 720.0f - 205.0f);
    // The window has the size of the picture at the first zoom level and keeps it. Higher levels
    // enlarge only the picture, and the mask cuts off the rest. With centre (1030, 515) and side
    // 230 the window spans x 915 to 1145 and y 400 to 630.
    const float side = VkMapController::ZOOM_SIZES[0];

    engine::GameObject& canvasObj = scene.createObject("MapCanvas");
    canvasObj.addComponent<engine::UiCanvas>().sortingOrder = 5;
    engine::GameObject& root = scene.createObject("MapRoot", &canvasObj.transform());
    // The controller is a sibling of MapRoot and not its child, because it switches MapRoot off at
    // the last zoom level and must not switch itself off with it.
    engine::GameObject& controllerObj = scene.createObject("MapImageController", &canvasObj.transform());
    VkMapController& map = controllerObj.addComponent<VkMapController>();

    // The map's window clips the zoomed picture and the symbols to the authored frame. Inside it a
    // canvas-sized content rectangle keeps every position in canvas coordinates.
    engine::GameObject& window = scene.createObject("MapWindow", &root.transform());
    window.addComponent<engine::UiRect>(
        engine::UiLayout{Vec2(0.0f), Vec2(0.0f), Vec2(0.5f), centre, Vec2(side)});
    window.addComponent<engine::UiMask>();
    engine::GameObject& content = scene.createObject("MapContent", &window.transform());
    // Shifts the content back by the window's lower-left corner, here (-915, -400), so that a
    // child at canvas position (1030, 515) appears in the middle of the window.
    content.addComponent<engine::UiRect>(engine::UiLayout{
        Vec2(0.0f), Vec2(0.0f), Vec2(0.0f), -(centre - Vec2(side * 0.5f)), Vec2(1280.0f, 720.0f)});
    engine::Transform& inside = content.transform();

    engine::GameObject& image = element(scene, "MapImage", inside, centre, Vec2(side));
    image.addComponent<engine::UiImage>(Vec4(0.42f, 0.55f, 0.33f, 0.85f));
    image.addComponent<VkMapImage>();
    image.addComponent<engine::UiButton>().onClick.addListener([&map] { map.OnMessage("tap"); });

    // These numbers have no leading zero, "airfieldPositionSymbol1" to "airfieldPositionSymbol10",
    // which is the form the controller's search builds.
    for (int n = 1; n <= 10; ++n) {
        engine::UiImage& af = symbol(scene, "airfieldPositionSymbol" + std::to_string(n), inside, Vec2(9.0f),
                                     Vec4(0.0f, 0.0f, 0.0f, 1.0f));
        engine::GameObject& label =
            element(scene, "Label", af.gameObject().transform(), Vec2(0.0f), Vec2(40.0f, 16.0f));
        auto& rect = *label.getComponent<engine::UiRect>();
        // Replaces the lower-left anchor that element() sets with one at the symbol's centre, so
        // the number stays 12 units above the symbol wherever that moves.
        rect.setLayout(engine::UiLayout::at(Vec2(0.5f), Vec2(0.0f, 12.0f), Vec2(40.0f, 16.0f)));
        auto& text = label.addComponent<engine::UiText>("", 14.0f);
        text.align = engine::TextAlign::Center;
    }
    for (int n = 1; n <= 10; ++n)
        symbol(scene, "FriendlyPositionSymbol" + std::to_string(n), inside, Vec2(6.0f),
               Vec4(0.1f, 0.3f, 1.0f, 1.0f));
    for (int n = 1; n <= 10; ++n)
        symbol(scene, "EnemyPositionSymbol" + std::to_string(n), inside, Vec2(6.0f),
               Vec4(0.9f, 0.1f, 0.1f, 1.0f));
    symbol(scene, "SelfPositionSymbol", inside, Vec2(6.0f, 14.0f), Vec4(1.0f, 1.0f, 1.0f, 1.0f));

    // The centres of the two text lines lie 12 units above and 14 below the window, at y = 642 and
    // 386, clear of the mask.
    element(scene, "MapImageTextTop", root.transform(), centre + Vec2(0.0f, side * 0.5f + 12.0f),
            Vec2(side, 20.0f))
        .addComponent<engine::UiText>("", 16.0f)
        .align = engine::TextAlign::Center;
    element(scene, "MapImageText", root.transform(), centre - Vec2(0.0f, side * 0.5f + 14.0f),
            Vec2(side, 20.0f))
        .addComponent<engine::UiText>("", 16.0f)
        .align = engine::TextAlign::Center;

    // At the last zoom level the map hides itself; this small button stays to bring it back.
    engine::GameObject& show =
        element(scene, "MapShowButton", canvasObj.transform(),
                centre + Vec2(side * 0.5f - 40.0f, side * 0.5f - 20.0f), Vec2(80.0f, 40.0f));
    // The button is 80 x 40 and its centre lies 40 left of and 20 below the window's top-right
    // corner, so its own corner meets that one at (1145, 630).
    show.addComponent<engine::UiImage>(Vec4(0.35f, 0.3f, 0.22f, 0.9f));
    show.addComponent<engine::UiButton>().onClick.addListener([&map] { map.OnMessage("tap"); });
    // The anchor is the button's lower-left corner, so half the button's size, (40, 20), centres
    // the caption.
    engine::GameObject& caption =
        element(scene, "Text", show.transform(), Vec2(40.0f, 20.0f), Vec2(80.0f, 40.0f));
    caption.addComponent<engine::UiText>("Map", 18.0f).align = engine::TextAlign::Center;
    show.setActive(false);
    return map;
}
