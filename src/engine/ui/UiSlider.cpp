/*
 * Turns a pointer's place along the rectangle into a value and draws the result. Presses and drags
 * both go through follow() and setNormalizedValue() to setValue(), which is where listeners are
 * told.
 */
#include "engine/ui/UiSlider.hpp"

#include "engine/ui/UiPainter.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float UiSlider::clampValue(float v) const {
    // std::clamp needs its bounds in order, so the ends are sorted and a slider may run from high
    // to low.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void UiSlider::setValue(float v) {
    const float next = clampValue(v);
    // Compared after clamping, so dragging on past an end does not notify again.
    if (next == value_) return;
    value_ = next;
    onValueChanged.invoke(value_);
}

float UiSlider::normalizedValue() const {
    // Equal ends would divide by zero. The clamp matters because the ends are public and can
    // change after the value was stored.
    return maxValue == minValue ? 0.0f : std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void UiSlider::setNormalizedValue(float t) {
    setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void UiSlider::follow(const UiPointer& pointer) {
    if (!interactable) return;
    const UiRect* r = rect();
    if (!r) return;
    const UiBox b = r->box();
    const int axis = vertical ? 1 : 0;
    const float span = b.size()[axis];
    if (span <= 0.0f) return;
    // On a box from x = 100 to 300, a pointer at 150 gives 0.25, which is 2.5 in a range of 0 to
    // 10.
    setNormalizedValue((pointer.position[axis] - b.min[axis]) / span);
}

void UiSlider::onPointerDown(const UiPointer& pointer) {
    follow(pointer);
}
void UiSlider::onPointerDrag(const UiPointer& pointer) {
    follow(pointer);
}

void UiSlider::paint(UiPainter& painter, const UiRect& rect) {
    const UiBox b = rect.box();
    const float t = normalizedValue();
    const int axis = vertical ? 1 : 0, across = 1 - axis;
    // A slim track across the middle, filled up to the value, with a round handle on it.
    UiBox track = b;
    const float thick = std::max(4.0f, b.size()[across] * 0.3f);
    track.min[across] = b.center()[across] - thick * 0.5f;
    track.max[across] = b.center()[across] + thick * 0.5f;
    painter.fillBox(track, trackColor);
    UiBox fill = track;
    fill.max[axis] = track.min[axis] + track.size()[axis] * t;
    painter.fillBox(fill, interactable ? fillColor : Vec4(0.5f, 0.5f, 0.5f, 0.8f));
    Vec2 handle = b.center();
    handle[axis] = b.min[axis] + b.size()[axis] * t;
    painter.circle(handle, std::max(6.0f, b.size()[across] * 0.45f), handleColor, true);
    if (keyboardFocus) painter.polyline(rect.corners(), Vec4(1.0f, 0.9f, 0.5f, 0.95f), 3.0f, true);
}

} // namespace engine
