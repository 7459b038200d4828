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

/// Where an element sits inside its parent. Anchors are fractions of the parent box (0,0 its
/// bottom-left, 1,1 its top-right); `position` moves the pivot from the anchors' reference point;
/// `size` is added to the anchors' span (so with equal anchors it is the element's size).
struct UiLayout {
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 position{0.0f};
    Vec2 size{100.0f, 30.0f};

    /// A fixed-size element whose pivot is at `anchor` of the parent (also its pivot), moved by `position`.
    static UiLayout at(Vec2 anchor, Vec2 position, Vec2 size) {
        return {anchor, anchor, anchor, position, size};
    }
    /// Fills the parent, inset by `inset` canvas units on every side.
    static UiLayout fill(float inset = 0.0f) {
        return {Vec2(0.0f), Vec2(1.0f), Vec2(0.5f), Vec2(0.0f), Vec2(-2.0f * inset)};
    }
};

/// The screen rectangle of a user-interface object; every widget needs one on its object. The
/// parent box is that of the nearest ancestor with a UiRect, else of the nearest UiCanvas, else the
/// 1280x720 reference canvas.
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

    void setLayout(const UiLayout& layout);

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
};

/// The rectangle of `object`, added when it has none.
UiRect& uiRectOf(GameObject& object);

} // namespace engine
