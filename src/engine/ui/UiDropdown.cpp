/*
 * Keeps a chosen index into a list of texts, and draws and hit-tests the opened list. `rowBox`
 * supplies the row geometry to `overlayContains`, `onPointerDown` and `paintOverlay`, so the rows
 * drawn and the rows that react stay aligned.
 */
#include "engine/ui/UiDropdown.hpp"

#include "engine/ui/UiPainter.hpp"

#include <algorithm>

namespace engine {

int UiDropdown::clampIndex(int index) const {
    // The empty case must be handled first: the upper bound would be -1, and std::clamp requires
    // it not to be below the lower one.
    return options.empty() ? 0 : std::clamp(index, 0, int(options.size()) - 1);
}

void UiDropdown::setValue(int index) {
    const int next = clampIndex(index);
    if (next == value_) return;
    value_ = next;
    onValueChanged.invoke(value_);
}

void UiDropdown::setValueWithoutNotify(int index) {
    value_ = clampIndex(index);
}

std::string UiDropdown::valueText() const {
    // Clamped again because `options` is public and may have shrunk since the value was set.
    return options.empty() ? std::string() : options[std::size_t(clampIndex(value_))];
}

UiBox UiDropdown::rowBox(int index) const {
    const UiRect* r = rect();
    if (!r) return {};
    const UiBox b = r->box();
    const float h = b.size().y;
    // Rows hang downwards from the box's lower edge: for a box from y 100 to 140, row 0 spans 60
    // to 100 and row 1 spans 20 to 60.
    return {Vec2(b.min.x, b.min.y - h * float(index + 1)), Vec2(b.max.x, b.min.y - h * float(index))};
}

bool UiDropdown::overlayContains(Vec2 p) const {
    if (!expanded_ || options.empty()) return false;
    const UiBox first = rowBox(0), last = rowBox(int(options.size()) - 1);
    // The rows touch, so one box from the last row's lower corner to the first row's upper corner
    // covers them all.
    return UiBox{last.min, first.max}.contains(p);
}

void UiDropdown::onPointerDown(const UiPointer& pointer) {
    if (!interactable) return;
    if (expanded_) {
        for (int i = 0; i < int(options.size()); ++i)
            if (rowBox(i).contains(pointer.position)) {
                // Closed before `setValue`, so listeners already see the list shut.
                expanded_ = false;
                setValue(i);
                return;
            }
        expanded_ = false;
        return;
    }
    setExpanded(true);
}

void UiDropdown::paint(UiPainter& painter, const UiRect& rect) {
    const UiBox b = rect.box();
    painter.fillBox(b, interactable ? backgroundColor : backgroundColor * Vec4(0.7f, 0.7f, 0.7f, 1.0f));
    const TextRun run{valueText(), textColor, false};
    const float pad = 8.0f;
    painter.text({Vec2(b.min.x + pad, b.min.y), Vec2(b.max.x - b.size().y, b.center().y + fontSize * 0.5f)},
                 {&run, 1}, fontSize, TextAlign::Left);
    // A small downward arrow at the right end.
    const Vec2 c(b.max.x - b.size().y * 0.5f, b.center().y);
    const float s = b.size().y * 0.18f;
    // The repeated first corner collapses the quad into a triangle.
    painter.fillQuad({c + Vec2(-s, s), c + Vec2(-s, s), c + Vec2(s, s), c + Vec2(0.0f, -s)}, textColor);
}

void UiDropdown::paintOverlay(UiPainter& painter, const UiRect&) {
    if (!expanded_) return;
    for (int i = 0; i < int(options.size()); ++i) {
        const UiBox row = rowBox(i);
        painter.fillBox(row, i == value_ ? Vec4(0.85f, 0.65f, 0.25f, 0.95f) : backgroundColor);
        const TextRun run{options[std::size_t(i)], textColor, false};
        painter.text({Vec2(row.min.x + 8.0f, row.min.y), Vec2(row.max.x, row.center().y + fontSize * 0.5f)},
                     {&run, 1}, fontSize, TextAlign::Left);
    }
}

} // namespace engine
