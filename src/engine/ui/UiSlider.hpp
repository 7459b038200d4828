#pragma once

#include "engine/ui/UiEvent.hpp"
#include "engine/ui/UiWidget.hpp"

namespace engine {

/// A value between `minValue` and `maxValue` set by dragging along the rectangle (left to right,
/// or bottom to top when `vertical`). Every change of value, by drag or by `setValue`, runs
/// `onValueChanged` with the new value; `setValueWithoutNotify` changes it quietly.
class UiSlider : public UiWidget {
public:
    UiSlider() = default;
    UiSlider(float minValue, float maxValue, float value) : minValue(minValue), maxValue(maxValue) {
        value_ = clampValue(value);
    }

    float minValue = 0.0f;
    float maxValue = 1.0f;
    /// Values snap to whole numbers.
    bool wholeNumbers = false;
    bool vertical = false;
    bool interactable = true;
    /// The keyboard's choice in a menu (Left/Right would move it): drawn with a bright frame.
    bool keyboardFocus = false;
    Vec4 trackColor{0.2f, 0.2f, 0.2f, 0.8f};
    Vec4 fillColor{0.85f, 0.65f, 0.25f, 0.9f};
    Vec4 handleColor{0.95f, 0.95f, 0.9f, 1.0f};

    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    /// Clamps (and snaps), stores and, when the value changed, notifies.
    void setValue(float v);
    void setValueWithoutNotify(float v) { value_ = clampValue(v); }
    /// Position of the value between the ends, 0..1.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    bool handlesPointer() const override { return true; }
    void onPointerDown(const UiPointer& pointer) override;
    void onPointerDrag(const UiPointer& pointer) override;
    void paint(UiPainter& painter, const UiRect& rect) override;

private:
    float clampValue(float v) const;
    void follow(const UiPointer& pointer);
    float value_ = 0.0f;
};

} // namespace engine
