#pragma once

#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"
#include "engine/ui/UiRect.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
class UiCanvas;
class UiInputField;
class UiPainter;
class UiWidget;

/// Lays out, hit-tests and routes input for the user interface of a scene, without a window: all
/// of it works in canvas coordinates, so tests press buttons and type into fields headless, and the
/// window's drawer only maps the result to pixels.
///
/// The canvas is the 1280x720 reference canvas scaled to the window so that the whole reference
/// fits inside the window's safe area: a wider window (19.5:9, 20:9) gets a wider canvas, a squarer
/// one (4:3, 16:10) a taller one, and a 1280x720 window a canvas of exactly 1280x720. Where the
/// extra room goes is decided by each element's anchors (see UiRect). Text never shrinks below a
/// size readable at the screen's pixel density.
///
/// Pointer ids: 0 is the mouse, touches (Input::touchEvents, every finger at once) use 1 and up.
/// Each pointer's press goes to the widget under it (see UiWidget), which keeps that pointer until
/// its release, so two thumbs on two sticks and a finger on a button all act together.
class UiSystem {
public:
    /// One widget in drawing order, with the clip box of the masks above it.
    struct Item {
        UiWidget* widget;
        UiRect* rect;
        UiCanvas* canvas;
        std::optional<UiBox> clip;
    };

    /// The game's own instance: every scene's first canvas runs its `update` once a frame (so the
    /// UI works the same in windowed and headless runs), and the window's drawer sets its screen
    /// size and paints with it. Tests may build their own instances.
    static UiSystem& main();

    /// Window size in pixels (default 1280x720).
    void setScreenSize(Vec2 pixels);
    Vec2 screenSize() const { return screen_; }
    /// Pixels at the window's edges that the screen covers or rounds off (a camera cut-out, the
    /// corners of a phone), left, bottom, right and top.
    void setScreenInsets(Vec4 pixels);
    /// Screen pixels per canvas unit.
    float scale() const { return scale_; }
    Vec2 canvasSize() const { return screen_ / scale_; }
    /// The part of the canvas elements anchored to an edge stay in: clear of the insets, and on a
    /// screen wider than 16:9 also of a margin at the left and right edges, where phones round
    /// their corners; always at least as large as the reference canvas.
    UiBox safeArea() const { return safe_; }

    /// Pixels per inch of the screen (96 when unknown).
    void setPixelDensity(float dpi);
    float pixelDensity() const { return dpi_; }
    /// The pixel height text of `fontSize` canvas units is drawn at: scaled with the canvas, but at
    /// least kMinTextDp density-independent pixels (160 to the inch).
    float textPixels(float fontSize) const;
    static constexpr float kMinTextDp = 12.0f;
    /// Canvas units kept free at the left and right edges of a screen wider than 16:9.
    static constexpr float kWideEdgeMargin = 40.0f;
    /// Window pixels with the origin at the bottom left (as Input reports the mouse) to canvas units.
    Vec2 screenToCanvas(Vec2 pixels) const { return pixels / scale_; }
    Vec2 canvasToScreen(Vec2 canvas) const { return canvas * scale_; }

    /// Once per frame before the scene's tick: sizes the canvases, polls the on-screen sticks'
    /// hardware, and — unless `readInput` is off — turns the Input mouse into pointer 0, the touches
    /// into pointers 1 and up, and typed text,
    /// Backspace and Enter into edits of the focused field. A submitted line (Input::submitLine, the
    /// script's `type`) fills and submits the focused field, or the first visible one.
    void update(Scene& scene);
    bool readInput = true;
    /// Runs `update` unless it already ran in this frame (Time::frameCount).
    void updateOncePerFrame(Scene& scene);

    /// Pointer events in canvas coordinates. pointerDown returns true when the UI took the press
    /// (it landed on an element that stops pointers), so the game should not act on it.
    bool pointerDown(Scene& scene, int id, Vec2 canvas);
    void pointerMove(Scene& scene, int id, Vec2 canvas);
    void pointerUp(Scene& scene, int id, Vec2 canvas);
    /// The widget holding pointer `id`, if any.
    UiWidget* capturedBy(int id) const;

    /// A press and release at the centre of `widget`'s rectangle, through the hit test (so an
    /// element covering it takes the tap instead).
    void tap(Scene& scene, const UiWidget& widget, int id = 0);
    void tapAt(Scene& scene, Vec2 canvas, int id = 0);

    void typeText(Scene& scene, std::string_view utf8);
    void pressBackspace(Scene& scene);
    void pressEnter(Scene& scene);
    UiInputField* focusedField(Scene& scene) const;

    /// The widget that a press at `canvas` would reach: null when nothing takes it.
    UiWidget* widgetAt(Scene& scene, Vec2 canvas) const;
    /// Whether anything stops a press at `canvas` (a handler, or a picture that swallows it).
    bool blocksAt(Scene& scene, Vec2 canvas) const;

    /// Every visible widget of the scene in drawing order.
    static std::vector<Item> items(Scene& scene);
    /// Draws every canvas: widgets, then open overlays, then lines.
    void paint(Scene& scene, UiPainter& painter) const;

private:
    struct Capture {
        Ref<UiWidget> widget;
        Vec2 press{0.0f};
        Vec2 current{0.0f};
        /// A second pointer on the same widget: the two pointers' distance when it came down.
        float pinchBase = 0.0f;
        int pinchPartner = -1;
    };
    const Item* hit(const std::vector<Item>& list, Vec2 canvas, bool& blocked) const;
    void readTouches(Scene& scene);
    /// The items of this update (built once per update and again after a press or release).
    const std::vector<Item>& listFor(Scene& scene) const;

    void relayout();

    Vec2 screen_{1280.0f, 720.0f};
    Vec4 insets_{0.0f};
    float scale_ = 1.0f;
    UiBox safe_{Vec2(0.0f), Vec2(1280.0f, 720.0f)};
    float dpi_ = 96.0f;
    std::map<int, Capture> captures_;
    /// Fingers down, by the platform's id, to their pointer ids.
    std::map<std::int64_t, int> fingers_;
    Ref<UiWidget> hovered_;
    bool mouseWasDown_ = false;
    Vec2 lastMouse_{0.0f};
    bool lastFrameQuiet_ = false;
    /// A stick's key deflection had not come back to rest at the last poll.
    bool sticksSettling_ = false;
    std::int64_t lastFrame_ = -1;
    mutable std::vector<Item> cache_;
    mutable bool cacheValid_ = false;
};

} // namespace engine
