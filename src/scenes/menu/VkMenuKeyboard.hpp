#pragma once

#include "engine/core/Math.hpp"

#include <vector>

namespace engine {
class GameObject;
class UiButton;
class UiSlider;
class UiWidget;
} // namespace engine

/// Keyboard and gamepad use of a menu made of buttons and sliders: a focus that the arrows (the
/// gamepad's d-pad) move to the nearest shown control in that direction, a press of the focused
/// button, and Left/Right steps of a focused slider. The focused control wears a frame. It owns no
/// keys: its owner reads them and says what they mean, so one menu can take a gamepad's d-pad and
/// another the arrow keys. The menu's controls belong to the same scene as its owner and outlive it.
class VkMenuKeyboard {
public:
    enum class Move { None, Left, Right, Up, Down };

    /// The controls under `root` that a player can reach now: shown, enabled, interactable buttons
    /// and sliders of its children (not of `root` itself), top row first, each row left to right.
    static std::vector<engine::UiWidget*> reachable(const engine::GameObject& root);

    /// One frame's keys for the menu under `root`. The first move focuses the top-left control; a
    /// move with nothing that way keeps the focus. Left/Right on a focused slider move its value by
    /// `sliderStep` of its range instead. `press` presses the focused button. Returns true when the
    /// keys did something.
    bool step(const engine::GameObject& root, Move move, bool press);
    /// Puts the focus on `widget` (must be reachable under the root) or, with null, takes it away.
    void focus(engine::UiWidget* widget);
    /// The focused control, when it is still reachable under `root`.
    engine::UiWidget* focused(const engine::GameObject& root) const;

    float sliderStep = 0.05f;

private:
    static engine::UiWidget* nearest(const std::vector<engine::UiWidget*>& all, engine::UiWidget* from,
                                     Move move);
    engine::UiWidget* focus_ = nullptr;
};
