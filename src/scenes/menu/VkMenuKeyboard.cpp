#include "scenes/menu/VkMenuKeyboard.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiSlider.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using engine::UiButton;
using engine::UiSlider;
using engine::UiWidget;
using engine::Vec2;

bool usable(UiWidget* w) {
    if (!w->visible()) return false;
    if (auto* b = dynamic_cast<UiButton*>(w)) return b->interactable;
    if (auto* s = dynamic_cast<UiSlider*>(w)) return s->interactable;
    return false;
}

Vec2 centreOf(const UiWidget* w) {
    return w->rect()->box().center();
}

void markFocus(UiWidget* w, bool on) {
    if (auto* b = dynamic_cast<UiButton*>(w)) b->keyboardFocus = on;
    if (auto* s = dynamic_cast<UiSlider*>(w)) s->keyboardFocus = on;
}

Vec2 directionOf(VkMenuKeyboard::Move move) {
    switch (move) {
    case VkMenuKeyboard::Move::Left:
        return {-1, 0};
    case VkMenuKeyboard::Move::Right:
        return {1, 0};
    case VkMenuKeyboard::Move::Up:
        return {0, 1};
    case VkMenuKeyboard::Move::Down:
        return {0, -1};
    default:
        return {0, 0};
    }
}

} // namespace

std::vector<UiWidget*> VkMenuKeyboard::reachable(const engine::GameObject& root) {
    std::vector<UiWidget*> out;
    if (!root.activeInHierarchy()) return out;
    for (UiWidget* w : root.getComponentsInChildren<UiWidget>())
        if (&w->gameObject() != &root && usable(w)) out.push_back(w);
    // Canvas y grows upward: the top row first, then left to right. Controls of one row may differ
    // by a few units in height, so rows are told apart by half a button's height.
    std::stable_sort(out.begin(), out.end(), [](const UiWidget* a, const UiWidget* b) {
        const Vec2 ca = centreOf(a), cb = centreOf(b);
        if (std::abs(ca.y - cb.y) > 12.0f) return ca.y > cb.y;
        return ca.x < cb.x;
    });
    return out;
}

UiWidget* VkMenuKeyboard::nearest(const std::vector<UiWidget*>& all, UiWidget* from, Move move) {
    const Vec2 dir = directionOf(move);
    const Vec2 c = centreOf(from);
    UiWidget* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (UiWidget* w : all) {
        if (w == from) continue;
        const Vec2 d = centreOf(w) - c;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1.0f) continue;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Stepping between rows, the control straight below matters less than staying in
        // reach: a wide slider under a row of buttons is the next stop from any of them.
        const float score = along + across * (dir.y != 0.0f ? 0.5f : 3.0f);
        if (score < bestScore) {
            bestScore = score;
            best = w;
        }
    }
    return best;
}

UiWidget* VkMenuKeyboard::focused(const engine::GameObject& root) const {
    if (!focus_) return nullptr;
    const std::vector<UiWidget*> all = reachable(root);
    return std::find(all.begin(), all.end(), focus_) != all.end() ? focus_ : nullptr;
}

void VkMenuKeyboard::focus(UiWidget* widget) {
    if (focus_ == widget) return;
    if (focus_) markFocus(focus_, false);
    focus_ = widget;
    if (focus_) markFocus(focus_, true);
}

bool VkMenuKeyboard::step(const engine::GameObject& root, Move move, bool press) {
    if (move == Move::None && !press) return false;
    const std::vector<UiWidget*> all = reachable(root);
    if (all.empty()) return false;
    UiWidget* current = std::find(all.begin(), all.end(), focus_) != all.end() ? focus_ : nullptr;
    if (!current) {
        // A control hidden since (a closed panel) or none yet: the first key only shows the focus.
        // A hidden control under the root loses its frame; one gone with its object is forgotten.
        if (focus_) {
            const std::vector<UiWidget*> any = root.getComponentsInChildren<UiWidget>(true);
            if (std::find(any.begin(), any.end(), focus_) != any.end()) markFocus(focus_, false);
            focus_ = nullptr;
        }
        focus(all.front());
        return true;
    }
    if (auto* slider = dynamic_cast<UiSlider*>(current);
        slider && (move == Move::Left || move == Move::Right)) {
        const float range = slider->maxValue - slider->minValue;
        slider->setValue(slider->value() + (move == Move::Right ? 1.0f : -1.0f) * range * sliderStep);
        return true;
    }
    if (move != Move::None)
        if (UiWidget* next = nearest(all, current, move)) focus(next);
    if (press)
        if (auto* button = dynamic_cast<UiButton*>(current)) button->press();
    return true;
}
