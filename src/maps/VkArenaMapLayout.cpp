/*
 * Builds the arena map's object tree and wires it to its controller. vkBuildArenaMap creates the
 * controller first, because the later steps store component pointers in its fields and capture it
 * by reference in their callbacks. Drags, pinches and clicks travel from the widgets through those
 * lambdas to OnDrag, OnPinch and OnMessage. The symbols hang under a content rectangle inside the
 * clipping window, while the buttons and the text line hang directly under the parent and so are
 * not clipped.
 */
#include "maps/VkArenaMapLayout.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiMask.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiText.hpp"
#include "maps/VkAdvancedMapController.hpp"
#include "maps/VkMapPointerSurface.hpp"
#include "world/VkMissionArea.hpp"

#include <cstdio>
#include <string>

namespace {
using engine::Vec2;
using engine::Vec4;

/// Anchored at the parent's bottom-left corner with the pivot in the middle: positions are centres
/// in canvas units while the parent spans the canvas.
engine::GameObject& element(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                            Vec2 position, Vec2 size) {
    engine::GameObject& g = scene.createObject(name, &parent);
    g.addComponent<engine::UiRect>(engine::UiLayout{Vec2(0.0f), Vec2(0.0f), Vec2(0.5f), position, size});
    return g;
}

// Pads the number to two digits, so prefix "obb", 2 and suffix "_1" give "obb02_1". snprintf cuts
// off anything beyond 31 characters instead of overrunning the buffer.
std::string numbered(const char* prefix, int n, const char* suffix = "") {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%02d%s", prefix, n, suffix);
    return buf;
}

// The label is a child of its symbol and anchored to the symbol's centre, so it follows when the
// symbol is moved. The text starts empty, and the returned reference lets the caller fill it.
engine::UiText& label(engine::Scene& scene, engine::GameObject& owner, Vec2 offset, float fontSize) {
    engine::GameObject& g = scene.createObject("Label", &owner.transform());
    g.addComponent<engine::UiRect>(engine::UiLayout::at(Vec2(0.5f), offset, Vec2(60.0f, fontSize + 2.0f)));
    auto& t = g.addComponent<engine::UiText>("", fontSize);
    t.align = engine::TextAlign::Center;
    return t;
}

// Returns the button without a listener, so the caller must attach the action. The caption is a
// child stretched over the whole button, which keeps it centred at whatever size the button has.
engine::UiButton& button(engine::Scene& scene, engine::Transform& parent, const std::string& name,
                         Vec2 centre, const std::string& caption) {
    engine::GameObject& g = element(scene, name, parent, centre, Vec2(64.0f, 44.0f));
    g.addComponent<engine::UiImage>(Vec4(0.28f, 0.25f, 0.2f, 0.95f));
    auto& b = g.addComponent<engine::UiButton>();
    engine::GameObject& c = scene.createObject("Text", &g.transform());
    c.addComponent<engine::UiRect>(engine::UiLayout::fill());
    auto& t = c.addComponent<engine::UiText>(caption, 22.0f);
    t.align = engine::TextAlign::Center;
    t.middle = true;
    return b;
}
} // namespace

VkAdvancedMapController& vkBuildArenaMap(engine::Scene& scene, engine::Transform& parent,
                                         const VkArenaMapFrame& frame) {
    engine::GameObject& controllerObj = scene.createObject("AdvancedMapController", &parent);
    // The callbacks below keep this reference, so the controller must live at least as long as the
    // widgets that call it.
    VkAdvancedMapController& map = controllerObj.addComponent<VkAdvancedMapController>();

    engine::GameObject& window = element(scene, "ArenaMapWindow", parent, frame.centre, frame.window);
    window.addComponent<engine::UiImage>(Vec4(0.16f, 0.2f, 0.24f, 1.0f)).raycastTarget = false;
    window.addComponent<engine::UiMask>();
    map.viewport = window.getComponent<engine::UiRect>();
    // A canvas-sized rectangle inside the window keeps every position below in canvas units.
    engine::GameObject& content = scene.createObject("ArenaMapContent", &window.transform());
    // The content starts at the window's lower-left corner and is moved back by that corner's
    // canvas position. With the default frame the corner is (640 - 300, 360 - 260) = (340, 100),
    // so the offset is (-340, -100) and canvas point (640, 360) lands at (300, 260), the middle of
    // the window.
    content.addComponent<engine::UiRect>(engine::UiLayout{Vec2(0.0f), Vec2(0.0f), Vec2(0.0f),
                                                          -(frame.centre - frame.window * 0.5f),
                                                          engine::UiCanvas::kReferenceSize});
    auto& surface = content.addComponent<VkMapPointerSurface>();
    surface.onDrag = [&map](Vec2 d) { map.OnDrag(d); };
    surface.onPinch = [&map](float px) { map.OnPinch(px); };
    engine::Transform& inside = content.transform();

    // The picture is square and by default 1250 units wide against a window of 600 x 520, so only
    // a part of it shows through the mask.
    engine::GameObject& image = element(scene, "ArenaMapImage", inside, frame.centre, Vec2(frame.picture));
    map.mapImage = &image.addComponent<engine::UiImage>(Vec4(0.45f, 0.56f, 0.36f, 1.0f));

    engine::GameObject& outline = scene.createObject("MissionArea", &inside);
    auto& area = outline.addComponent<VkMissionArea>();
    area.mask = window.getComponent<engine::UiRect>();
    map.missionArea = &area;

    const float discSide = 10.0f; // resized every frame by damage and zoom
    // Object names count from 01 but the controller's arrays from 0, hence the n - 1. The symbols
    // start at x = -1000, left of the canvas, so they stay out of sight until they are given a
    // real position.
    for (int n = 1; n <= 10; ++n) {
        engine::GameObject& g =
            element(scene, numbered("obb", n, "_1"), inside, Vec2(-1000.0f, 0.0f), Vec2(discSide));
        map.obb[n - 1] = &g.addComponent<VkMapDisc>();
    }
    for (int n = 1; n <= 10; ++n)
        for (int k = 1; k <= 3; ++k) {
            // The temporary string behind c_str() lives until the end of this full expression,
            // which is long enough because numbered() copies the characters into its own result.
            engine::GameObject& g = element(scene, numbered("ar", n, ("_" + std::to_string(k)).c_str()),
                                            inside, Vec2(-1000.0f, 0.0f), Vec2(7.0f));
            auto& img = g.addComponent<engine::UiImage>(Vec4(0.0f, 0.0f, 0.0f, 1.0f));
            img.raycastTarget = false;
            label(scene, g, Vec2(0.0f, -11.0f), 13.0f);
            // Three entries per group, stored in a row: n = 2, k = 3 gives index 5, and the last
            // pair, n = 10, k = 3, gives 29. The gun marks below use the same order.
            map.ar[(n - 1) * 3 + k - 1] = &img;
        }
    for (int n = 1; n <= 10; ++n)
        for (int k = 1; k <= 3; ++k) {
            engine::GameObject& g = element(scene, numbered("aa", n, ("_" + std::to_string(k)).c_str()),
                                            inside, Vec2(-1000.0f, 0.0f), Vec2(10.0f, 9.0f));
            auto& mark = g.addComponent<VkMapGunMark>();
            mark.color = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
            label(scene, g, Vec2(0.0f, -12.0f), 13.0f);
            map.aa[(n - 1) * 3 + k - 1] = &mark;
        }
    for (int n = 1; n <= 10; ++n) {
        const std::string name = numbered("AF", n);
        engine::GameObject& g = element(scene, numbered("af", n), inside, Vec2(-1000.0f, 0.0f), Vec2(16.0f));
        map.af[n - 1] = &g.addComponent<engine::UiImage>(Vec4(0.0f, 0.0f, 0.0f, 1.0f));
        // The message is the upper-case name such as "AF01", while the object itself is called
        // "af01". The name is captured by value because the local string ends with this pass of
        // the loop.
        g.addComponent<engine::UiButton>().onClick.addListener([&map, name] { map.OnMessage(name); });
        label(scene, g, Vec2(0.0f, 16.0f), 17.0f).setText(name);
    }
    // The controller's constant bounds both the names and the array index. Counting starts at ap01
    // because ap00 is the player's own icon, created below.
    for (int n = 1; n <= VkAdvancedMapController::MAX_PLAYER_ICONS; ++n) {
        engine::GameObject& g =
            element(scene, numbered("ap", n), inside, Vec2(-1000.0f, 0.0f), Vec2(7.0f, 15.0f));
        auto& img = g.addComponent<engine::UiImage>(Vec4(1.0f, 0.0f, 0.0f, 1.0f));
        img.raycastTarget = false;
        map.playerIcons[n - 1] = &img;
    }
    engine::GameObject& self = element(scene, "ap00", inside, Vec2(-1000.0f, 0.0f), Vec2(8.0f, 18.0f));
    map.ap00 = &self.addComponent<engine::UiImage>(Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    map.ap00->raycastTarget = false;

    // Centre of the top button, 40 units right of the window and 24 below its upper edge: (980,
    // 596) with the default frame. The next two follow in steps of 54, at y = 542 and 488, which
    // leaves 10 units between buttons 44 high.
    const Vec2 right(frame.centre.x + frame.window.x * 0.5f + 40.0f,
                     frame.centre.y + frame.window.y * 0.5f - 24.0f);
    button(scene, parent, "ArenaMapZoomIn", right, "+").onClick.addListener([&map] {
        map.OnMessage("button_in");
    });
    button(scene, parent, "ArenaMapZoomOut", right - Vec2(0.0f, 54.0f), "-").onClick.addListener([&map] {
        map.OnMessage("button_out");
    });
    button(scene, parent, "ArenaMapCentre", right - Vec2(0.0f, 108.0f), "o").onClick.addListener([&map] {
        map.OnMessage("button_center");
    });
    engine::GameObject& bottom =
        element(scene, "ArenaMapText", parent, frame.centre - Vec2(0.0f, frame.window.y * 0.5f + 14.0f),
                Vec2(frame.window.x, 22.0f));
    // The line's centre lies 14 units below the window. At 22 units high it leaves a gap of 3, so
    // it does not touch the map.
    auto& text = bottom.addComponent<engine::UiText>("", 18.0f);
    text.align = engine::TextAlign::Center;
    map.bottomText = &text;
    return map;
}
