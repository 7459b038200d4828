/*
 * Combines pointer drags, input axes and arrow keys into one deflection and draws it as a ring
 * with a knob. Polling writes hardware_ and keys_, pointer calls write drag_ and dragging_, and
 * painting reads the result through horizontal() and vertical(). Because the sources are stored
 * apart, polling goes on undisturbed during a drag, and a release falls back to the last polled
 * value.
 */
#include "engine/ui/VirtualStick.hpp"

#include "engine/core/Input.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/UiPainter.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

Vec2 clampToCircle(Vec2 v) {
    const float len = glm::length(v);
    return len > 1.0f ? v / len : v;
}

float strongest(float a, float b) {
    return std::abs(a) >= std::abs(b) ? a : b;
}

float approach(float value, float target, float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

/// One axis of a key-driven deflection moved towards `target` over `dt` seconds.
float rampKey(float current, float target, float dt, float rampSeconds) {
    if (rampSeconds <= 0.0f) return target;
    const float step = dt / rampSeconds;
    // With dt 0.03 and a ramp of 0.3 s the step is 0.1, so a released key falls from 1 to 0.7 in
    // one poll.
    if (target == 0.0f) return approach(current, 0.0f, 3.0f * step);
    // From 0.8 towards -1 with step 0.1 the result is -0.1, not 0.7.
    if (current * target < 0.0f) current = 0.0f;
    return approach(current, target, step);
}

} // namespace

void VirtualStick::pollHardware() {
    Vec2 v(0.0f);
    if (horizontalAxis >= 0) v.x = Input::axis(horizontalAxis);
    if (verticalAxis >= 0) v.y = Input::axis(verticalAxis);
    if (arrowKeys) {
        const float kx = (Input::getKey("Right") ? 1.0f : 0.0f) - (Input::getKey("Left") ? 1.0f : 0.0f);
        const float ky = (Input::getKey("Up") ? 1.0f : 0.0f) - (Input::getKey("Down") ? 1.0f : 0.0f);
        // A long frame counts as 0.1 s at most, so a hitch cannot make the ramp jump further than
        // that.
        const float dt = std::min(Time::unscaledDeltaTime(), 0.1f);
        keys_ = Vec2(rampKey(keys_.x, kx, dt, keyRampSeconds), rampKey(keys_.y, ky, dt, keyRampSeconds));
        v = Vec2(strongest(v.x, keys_.x), strongest(v.y, keys_.y));
    }
    hardware_ = glm::clamp(v, Vec2(-1.0f), Vec2(1.0f));
}

void VirtualStick::follow(const UiPointer& pointer) {
    const UiRect* r = rect();
    if (!r) return;
    const UiBox b = r->box();
    // At least one unit, so an empty rectangle cannot cause a division by zero.
    const Vec2 half = glm::max(b.size() * 0.5f, Vec2(1.0f));
    drag_ = clampToCircle((pointer.position - b.center()) / half);
}

void VirtualStick::onPointerDown(const UiPointer& pointer) {
    dragging_ = true;
    follow(pointer);
}

void VirtualStick::onPointerDrag(const UiPointer& pointer) {
    if (dragging_) follow(pointer);
}

void VirtualStick::onPointerUp(const UiPointer&, bool) {
    dragging_ = false;
    drag_ = Vec2(0.0f);
}

void VirtualStick::onDisable() {
    dragging_ = false;
    drag_ = Vec2(0.0f);
}

void VirtualStick::paint(UiPainter& painter, const UiRect& rect) {
    const UiBox b = rect.box();
    const float radius = std::min(b.size().x, b.size().y) * 0.5f;
    painter.circle(b.center(), radius, color, false, 3.0f);
    // The knob's travel is shortened by its own radius, so in a square rectangle its rim just
    // touches the ring at full deflection.
    const Vec2 knob = b.center() + Vec2(horizontal(), vertical()) * (b.size() * 0.5f - Vec2(radius * 0.3f));
    painter.circle(knob, radius * 0.3f, Vec4(color.r, color.g, color.b, std::min(1.0f, color.a * 2.0f)),
                   true);
}

} // namespace engine
