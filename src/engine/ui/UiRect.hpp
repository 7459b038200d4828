#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

#include <array>

namespace engine {

class UiCanvas;

/// An axis-aligned box in canvas coordinates: canvas units (the 1280x720 reference canvas scaled
/// to the window), x to the right, y upward, origin at the canvas's bottom-left corner.
struct UiBox {
    Vec2 min{0.0f};
    Vec2 max{0.0f};

    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    /// The overlap of two boxes (empty, min > max, when they do not meet).
    UiBox intersect(const UiBox& o) const { return {glm::max(min, o.min), glm::min(max, o.max)}; }
    friend bool operator==(const UiBox&, const UiBox&) = default;
};

/// How an element laid out on the whole canvas follows a window that is not 16:9.
enum class UiAnchoring {
    /// On an axis whose anchor is the centre, the element's place in the 1280x720 reference canvas
    /// decides: wholly in the first third it keeps its distance to the low edge, wholly in the last
    /// third to the high edge, otherwise to the centre. Scene builders lay out for the reference
    /// canvas and every screen shape follows.
    Inferred,
    /// The anchors are kept as they are (a centred element that must stay centred).
    AsGiven,
};

/// Where an element sits inside its parent. Anchors are fractions of the parent box (0,0 its
/// bottom-left, 1,1 its top-right); `position` moves the pivot from the anchors' reference point;
/// `size` is added to the anchors' span (so with equal anchors it is the element's size).
struct UiLayout {
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 position{0.0f};
    Vec2 size{100.0f, 30.0f};
    UiAnchoring anchoring = UiAnchoring::Inferred;

    /// A fixed-size element whose pivot is at `anchor` of the parent (also its pivot), moved by `position`.
    static UiLayout at(Vec2 anchor, Vec2 position, Vec2 size) {
        return {anchor, anchor, anchor, position, size};
    }
    /// Like `at`, with the anchor kept on every screen shape (no inference).
    static UiLayout pinned(Vec2 anchor, Vec2 position, Vec2 size) {
        return {anchor, anchor, anchor, position, size, UiAnchoring::AsGiven};
    }
    /// Fills the parent, inset by `inset` canvas units on every side.
    static UiLayout fill(float inset = 0.0f) {
        return {Vec2(0.0f), Vec2(1.0f), Vec2(0.5f), Vec2(0.0f), Vec2(-2.0f * inset)};
    }
};

/// The screen rectangle of a user-interface object; every widget needs one on its object. The
/// parent box is that of the nearest ancestor with a UiRect, else of the nearest UiCanvas, else the
/// 1280x720 reference canvas.
///
/// An element whose parent is the canvas (or a rectangle that exactly fills it) is laid out for the
/// reference canvas and follows the real one: a point anchor on an axis places it in the canvas's
/// safe area (clear of the screen's cut-outs and rounded edges), a centre anchor is inferred per
/// `anchoring`, and a stretched axis spans the whole canvas (backgrounds reach the screen's edges).
/// Deeper elements are laid out in their parent box alone.
class UiRect : public Component {
public:
    UiRect() = default;
    explicit UiRect(const UiLayout& layout) { setLayout(layout); }

    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    /// Pivot offset from the anchors' reference point, canvas units.
    Vec2 anchoredPosition{0.0f};
    /// Size beyond the anchors' span, canvas units.
    Vec2 sizeDelta{100.0f, 30.0f};
    /// Turn about the pivot in degrees, counter-clockwise on screen. Only this element's own
    /// drawing and hit test turn; children are laid out in the unturned box.
    float rotation = 0.0f;
    UiAnchoring anchoring = UiAnchoring::Inferred;

    void setLayout(const UiLayout& layout);
    /// The anchor each axis is laid out by on the canvas: `anchorMin`, or what was inferred for a
    /// centred axis (worked out once for the anchors it was given, so moving the element later does
    /// not make it jump to another edge).
    Vec2 effectiveAnchor() const;

    /// The unturned box in canvas coordinates.
    UiBox box() const;
    UiBox parentBox() const;
    /// The pivot in canvas coordinates.
    Vec2 position() const;
    /// Moves the element so that its pivot is at `canvasPoint`.
    void setPosition(Vec2 canvasPoint);
    Vec2 size() const { return box().size(); }
    /// Makes the element exactly `size` big, whatever its anchors.
    void setSize(Vec2 size);
    /// Corners after the turn, in the order bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> corners() const;
    /// Hit test in canvas coordinates, honouring the turn.
    bool contains(Vec2 canvasPoint) const;

    /// The nearest canvas above this element, or null.
    UiCanvas* canvas() const;

private:
    /// The box children are laid out in, with the safe area that applies when it is the whole canvas.
    struct Frame {
        UiBox full;
        UiBox safe;
        bool canvasWide;
    };
    Frame parentFrame() const;
    Frame childFrame() const;
    UiBox layoutIn(const Frame& frame) const;

    mutable Vec2 inferred_{0.5f};
    mutable Vec2 inferredForMin_{-1.0f};
    mutable Vec2 inferredForMax_{-1.0f};
    mutable bool inferredValid_ = false;
};

/// The rectangle of `object`, added when it has none.
UiRect& uiRectOf(GameObject& object);

} // namespace engine
