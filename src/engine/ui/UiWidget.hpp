#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/UiRect.hpp"

namespace engine {

class UiInputField;
class UiPainter;
class UiSystem;
class VirtualStick;

/// One pointer (the mouse is 0, touches from 1) as the UI sees it, in canvas coordinates.
struct UiPointer {
    int id = 0;
    Vec2 position{0.0f};
    /// Where it went down.
    Vec2 pressPosition{0.0f};
};

/// Base of every drawn or touchable element. It draws in its object's UiRect and takes part
/// while it is enabled and its object active in the hierarchy (an object without a UiRect is skipped).
/// Pointer calls come from UiSystem: a press goes to the topmost element under the pointer that
/// blocks pointers, and from there to the nearest element up the hierarchy that handles pointers,
/// which then receives the drags and the release of that pointer.
class UiWidget : public Component {
public:
    UiRect* rect() const { return gameObject().getComponent<UiRect>(); }
    /// Drawn and touchable this frame.
    bool visible() const { return isActiveAndEnabled() && rect() != nullptr; }

    virtual void paint(UiPainter& painter, const UiRect& rect) {}
    /// Drawn after the whole canvas, over everything (an open dropdown's list).
    virtual void paintOverlay(UiPainter& painter, const UiRect& rect) {}
    /// An area outside the rectangle that takes pointers ahead of every other element (the open list).
    virtual bool overlayContains(Vec2 canvasPoint) const { return false; }
    /// A pointer over this element stops here (pictures and controls) rather than reaching what lies below.
    virtual bool blocksPointer() const { return handlesPointer(); }
    /// Takes presses, drags and releases.
    virtual bool handlesPointer() const { return false; }

    virtual void onPointerDown(const UiPointer& pointer) {}
    virtual void onPointerDrag(const UiPointer& pointer) {}
    /// `inside`: the pointer is still over this element, so the press counts as a click.
    virtual void onPointerUp(const UiPointer& pointer, bool inside) {}
    virtual void onPointerEnter() {}
    virtual void onPointerExit() {}
    /// The pointer went down somewhere else (text fields lose focus, dropdowns close).
    virtual void onPointerDownElsewhere() {}
    /// Two pointers held on this element moved: `ratio` is their distance now over their distance
    /// when the second one came down (above 1 spreading apart, below 1 pinching together).
    virtual void onPinch(float ratio) {}

    /// Kind checks for UiSystem's per-frame walks, cheaper than a dynamic_cast that fails.
    virtual UiInputField* asInputField() { return nullptr; }
    virtual VirtualStick* asStick() { return nullptr; }
    virtual bool isMask() const { return false; }
};

} // namespace engine
