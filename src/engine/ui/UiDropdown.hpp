#pragma once

#include "engine/ui/UiEvent.hpp"
#include "engine/ui/UiWidget.hpp"

#include <string>
#include <vector>

namespace engine {

/// A choice of one text out of a list. A press opens the list below the rectangle (one row of the
/// rectangle's height per option, drawn over everything); a press on a row picks it and closes the
/// list, a press anywhere else closes it. `onValueChanged` runs with the new index.
class UiDropdown : public UiWidget {
public:
    UiDropdown() = default;
    explicit UiDropdown(std::vector<std::string> options, int value = 0) : options(std::move(options)) {
        setValueWithoutNotify(value);
    }

    std::vector<std::string> options;
    bool interactable = true;
    float fontSize = 24.0f;
    Vec4 textColor{0.05f, 0.05f, 0.05f, 1.0f};
    Vec4 backgroundColor{0.9f, 0.9f, 0.88f, 0.95f};

    UiEvent<int> onValueChanged;

    /// Index of the chosen option (0 when there are none).
    int value() const { return value_; }
    /// Clamps to the options; notifies when the value changed.
    void setValue(int index);
    void setValueWithoutNotify(int index);
    /// The chosen option's text, empty when there are none.
    std::string valueText() const;

    bool expanded() const { return expanded_; }
    void setExpanded(bool open) { expanded_ = open && interactable && !options.empty(); }
    /// The box of option row `index` while the list is open.
    UiBox rowBox(int index) const;

    bool handlesPointer() const override { return true; }
    bool overlayContains(Vec2 canvasPoint) const override;
    void onPointerDown(const UiPointer& pointer) override;
    void onPointerDownElsewhere() override { expanded_ = false; }
    void onDisable() override { expanded_ = false; }
    void paint(UiPainter& painter, const UiRect& rect) override;
    void paintOverlay(UiPainter& painter, const UiRect& rect) override;

private:
    int clampIndex(int index) const;
    int value_ = 0;
    bool expanded_ = false;
};

} // namespace engine
