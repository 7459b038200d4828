#pragma once

#include "engine/ui/UiWidget.hpp"

namespace engine {

/// An on-screen stick: `horizontal()` and `vertical()` in -1..1 (right and up positive). A drag that
/// starts on it moves the knob from the rectangle's centre — a drag to the edge of the rectangle is
/// full deflection, and the deflection never leaves the unit circle — and springs back on release.
/// Without a drag the stick follows the hardware each frame: the Input axes named by
/// `horizontalAxis`/`verticalAxis` (a gamepad) and, with `arrowKeys`, the arrow keys.
/// A non-zero forced input overrides each axis whatever else happens (the camera's look-back
/// swing); setting it back to 0 releases it.
class VirtualStick : public UiWidget {
public:
    VirtualStick* asStick() override { return this; }
    VirtualStick() = default;
    VirtualStick(int horizontalAxis, int verticalAxis, bool arrowKeys = false)
        : horizontalAxis(horizontalAxis), verticalAxis(verticalAxis), arrowKeys(arrowKeys) {}

    /// Input axis indices (see Input::axis); -1 for none.
    int horizontalAxis = -1;
    int verticalAxis = -1;
    bool arrowKeys = false;
    /// Seconds a held arrow key takes to reach full deflection (0: at once). A released key
    /// centres three times as fast, and a reversal starts from the centre.
    float keyRampSeconds = 0.0f;
    Vec4 color{1.0f, 1.0f, 1.0f, 0.35f};

    float horizontal() const { return forced_.x != 0.0f ? forced_.x : value().x; }
    float vertical() const { return forced_.y != 0.0f ? forced_.y : value().y; }

    void setForcedInput(Vec2 forced) { forced_ = glm::clamp(forced, Vec2(-1.0f), Vec2(1.0f)); }
    void setForcedHorizontal(float h) { setForcedInput({h, forced_.y}); }
    void setForcedVertical(float v) { setForcedInput({forced_.x, v}); }
    Vec2 forcedInput() const { return forced_; }

    bool dragging() const { return dragging_; }
    /// A key deflection is still ramping or easing back: the stick needs polling every frame.
    bool settling() const { return keys_ != Vec2(0.0f); }

    /// Reads the hardware into the stick (UiSystem calls it every frame).
    void pollHardware();

    bool handlesPointer() const override { return true; }
    void onPointerDown(const UiPointer& pointer) override;
    void onPointerDrag(const UiPointer& pointer) override;
    void onPointerUp(const UiPointer& pointer, bool inside) override;
    void onDisable() override;
    void paint(UiPainter& painter, const UiRect& rect) override;

private:
    Vec2 value() const { return dragging_ ? drag_ : hardware_; }
    void follow(const UiPointer& pointer);

    Vec2 forced_{0.0f};
    Vec2 drag_{0.0f};
    Vec2 hardware_{0.0f};
    Vec2 keys_{0.0f};
    bool dragging_ = false;
};

} // namespace engine
