#include "engine/ui/UiRect.hpp"

#include "engine/ui/UiCanvas.hpp"

#include <cmath>

namespace engine {

void UiRect::setLayout(const UiLayout& layout) {
    anchorMin = layout.anchorMin;
    anchorMax = layout.anchorMax;
    pivot = layout.pivot;
    anchoredPosition = layout.position;
    sizeDelta = layout.size;
}

UiBox UiRect::parentBox() const {
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        GameObject& o = t->gameObject();
        if (auto* r = o.getComponent<UiRect>()) return r->box();
        if (auto* c = o.getComponent<UiCanvas>()) return c->box();
    }
    return {Vec2(0.0f), UiCanvas::kReferenceSize};
}

UiBox UiRect::box() const {
    const UiBox parent = parentBox();
    const Vec2 span = parent.size();
    const Vec2 aMin = parent.min + anchorMin * span;
    const Vec2 aMax = parent.min + anchorMax * span;
    const Vec2 size = (aMax - aMin) + sizeDelta;
    const Vec2 pivotPoint = aMin + (aMax - aMin) * pivot + anchoredPosition;
    const Vec2 min = pivotPoint - size * pivot;
    return {min, min + size};
}

Vec2 UiRect::position() const {
    const UiBox b = box();
    return b.min + b.size() * pivot;
}

void UiRect::setPosition(Vec2 canvasPoint) {
    anchoredPosition += canvasPoint - position();
}

void UiRect::setSize(Vec2 size) {
    // Keep the pivot where it is while the size changes.
    const Vec2 before = position();
    sizeDelta += size - box().size();
    setPosition(before);
}

std::array<Vec2, 4> UiRect::corners() const {
    const UiBox b = box();
    std::array<Vec2, 4> c = {b.min, Vec2(b.min.x, b.max.y), b.max, Vec2(b.max.x, b.min.y)};
    if (rotation != 0.0f) {
        const Vec2 p = position();
        const float a = rotation * kDegToRad;
        const float cs = std::cos(a), sn = std::sin(a);
        for (Vec2& v : c) {
            const Vec2 d = v - p;
            v = p + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
        }
    }
    return c;
}

bool UiRect::contains(Vec2 canvasPoint) const {
    if (rotation == 0.0f) return box().contains(canvasPoint);
    const Vec2 p = position();
    const float a = -rotation * kDegToRad;
    const Vec2 d = canvasPoint - p;
    const Vec2 local = p + Vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
    return box().contains(local);
}

UiCanvas* UiRect::canvas() const {
    return gameObject().getComponentInParent<UiCanvas>();
}

UiRect& uiRectOf(GameObject& object) {
    if (auto* r = object.getComponent<UiRect>()) return *r;
    return object.addComponent<UiRect>();
}

} // namespace engine
