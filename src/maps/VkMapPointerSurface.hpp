#pragma once

#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiWidget.hpp"

#include <functional>
#include <map>

/// The touchable face of a map: one pointer dragging moves the picture, two pointers pinching
/// zoom it. Pointers that went down elsewhere never reach it, so a pinch counts only with both
/// touches on the map. Widgets on top (the airfield symbols) still take their own taps.
class VkMapPointerSurface : public engine::UiWidget {
public:
    /// Canvas units moved by a single pointer.
    std::function<void(engine::Vec2)> onDrag;
    /// Change of the distance between two pointers in screen pixels (positive: apart).
    std::function<void(float)> onPinch;

    bool handlesPointer() const override { return true; }
    void onPointerDown(const engine::UiPointer& pointer) override;
    void onPointerDrag(const engine::UiPointer& pointer) override;
    void onPointerUp(const engine::UiPointer& pointer, bool inside) override;

private:
    std::map<int, engine::Vec2> pointers_;
};

/// A filled disc in its rectangle (the width is the diameter), in the image colour: a balloon's
/// observation area.
class VkMapDisc : public engine::UiImage {
public:
    VkMapDisc() { raycastTarget = false; }
    void paint(engine::UiPainter& painter, const engine::UiRect& rect) override;
};

/// An anti-aircraft gun on the map: a filled triangle pointing up in its rectangle, in the image
/// colour, with a cross over it while `destroyed`.
class VkMapGunMark : public engine::UiImage {
public:
    VkMapGunMark() { raycastTarget = false; }
    bool destroyed = false;
    void paint(engine::UiPainter& painter, const engine::UiRect& rect) override;
};
