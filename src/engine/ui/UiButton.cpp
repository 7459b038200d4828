/*
 * Turns pointer events into press, release, click and pinch callbacks and shades the button by its
 * state. A pointer release and `press` both end in `click`, so the two run the same effects.
 */
#include "engine/ui/UiButton.hpp"

#include <array>

#include "engine/core/Scene.hpp"
#include "engine/ui/UiPainter.hpp"

namespace engine {

void UiButton::press() {
    if (!interactable || !isActiveAndEnabled()) return;
    onPressed.invoke();
    onReleased.invoke();
    click();
}

void UiButton::click() {
    onClick.invoke();
    if (!command.empty())
        if (MessageTarget* controller = scene().controller()) controller->OnMessage(command);
}

void UiButton::onPointerDown(const UiPointer&) {
    if (!interactable) return;
    // Only the first finger clears the pinch flag; a second one landing mid-press must not allow
    // the click again.
    if (pointersDown_++ == 0) pinched_ = false;
    pressed_ = true;
    onPressed.invoke();
}

void UiButton::onPointerUp(const UiPointer&, bool inside) {
    if (pointersDown_ > 0) --pointersDown_;
    // The first finger to lift ends the press; a later one stops here, so a two-finger tap clicks
    // once.
    if (!pressed_) return;
    pressed_ = false;
    onReleased.invoke();
    if (inside && interactable && isActiveAndEnabled() && !pinched_) click();
}

void UiButton::onPinch(float ratio) {
    if (pinched_ || !interactable) return;
    // With a step of 1.25, ratios between 0.8 and 1.25 are ignored; 1.3 or 0.75 counts.
    if (ratio < kPinchStep && ratio > 1.0f / kPinchStep) return;
    pinched_ = true;
    onPinched.invoke(ratio);
}

void UiButton::onPointerEnter() {
    highlighted_ = true;
    onEnter.invoke();
}

void UiButton::onPointerExit() {
    highlighted_ = false;
    onExit.invoke();
}

void UiButton::onDisable() {
    // A fire button hidden while held must not stay held.
    pointersDown_ = 0;
    if (pressed_) {
        // Cleared first, so a late pointer-up does not release twice.
        pressed_ = false;
        onReleased.invoke();
    }
    highlighted_ = false;
}

void UiButton::paint(UiPainter& painter, const UiRect& rect) {
    if (!interactable)
        painter.fillQuad(rect.corners(), Vec4(0.5f, 0.5f, 0.5f, 0.5f));
    else if (pressed_)
        painter.fillQuad(rect.corners(), Vec4(0.0f, 0.0f, 0.0f, 0.3f));
    else if (highlighted_)
        painter.fillQuad(rect.corners(), Vec4(1.0f, 1.0f, 1.0f, 0.15f));
    if (keyboardFocus) {
        const std::array<Vec2, 4> c = rect.corners();
        painter.polyline(c, Vec4(1.0f, 0.9f, 0.5f, 0.95f), 3.0f, true);
    }
}

} // namespace engine
