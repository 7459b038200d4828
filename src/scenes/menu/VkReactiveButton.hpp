#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace engine {
class UiButton;
class UiText;
} // namespace engine

/// A button whose caption colour follows its state: the pressed colour while the owning scene has
/// it selected (a tab), else the disabled colour while it is not interactable, else the normal
/// colour. The pointer handlers are bound to the button's enter, press, release and exit events.
class VkReactiveButton : public engine::Component {
public:
    enum class ButtonStatus { Normal = 0, Disabled = 1, Highlighted = 2, Pressed = 3 };

    /// The child caption and the button, looked up before the first frame.
    engine::UiText* txt = nullptr;
    engine::UiButton* btn = nullptr;
    engine::Vec4 normalColor{1.0f};
    engine::Vec4 disabledColor{0.5f, 0.5f, 0.5f, 1.0f};
    engine::Vec4 pressedColor{1.0f, 0.8f, 0.3f, 1.0f};
    engine::Vec4 highlightedColor{1.0f, 1.0f, 0.8f, 1.0f};
    bool isSelected = false;
    ButtonStatus lastButtonStatus = ButtonStatus::Normal;
    bool isHighlightDesired = false;
    bool isPressedDesired = false;

    void start() override;
    void update() override;

    void OnPointerEnter() { isHighlightDesired = true; }
    void OnPointerExit() { isHighlightDesired = false; }
    void OnPointerDown() { isPressedDesired = true; }
    void OnPointerUp() { isPressedDesired = false; }
};
