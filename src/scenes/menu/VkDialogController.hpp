#pragma once

#include "engine/core/Component.hpp"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class UiButton;
class UiText;
} // namespace engine

/// The modal dialog every scene uses for questions and messages: a title, a text and one (centre)
/// or two (left and right) buttons. It never closes itself: every callback a scene passes hides the
/// dialog root (and shows its hidden object again). A one-button message always replaces what the
/// dialog showed; a two-button question never replaces an open dialog.
class VkDialogController : public engine::Component {
public:
    using Callback = std::function<void()>;

    engine::UiText* titleText = nullptr;
    engine::UiText* panelText = nullptr;
    /// Each button's caption is its child text label.
    engine::UiButton* leftButton = nullptr;
    engine::UiButton* centerButton = nullptr;
    engine::UiButton* rightButton = nullptr;
    /// Shown while the dialog is open; this component's own object when not set.
    engine::GameObject* dialogRoot = nullptr;
    /// The buttons' objects (shown or hidden); their buttons' objects when not set.
    engine::GameObject* leftButtonObject = nullptr;
    engine::GameObject* centerButtonObject = nullptr;
    engine::GameObject* rightButtonObject = nullptr;

    void awake() override;
    void onDestroy() override;
    /// Keyboard and gamepad answers while open: Return, Keypad Enter or Space (a gamepad's A)
    /// press the focused button; Escape (Start) or Backspace (B) press the cancel button (the
    /// only one of a message, the left one of a question); Left/Right and Up/Down (the d-pad) move
    /// the focus. A new dialog focuses its centre button, or the left one of a question.
    void update() override;

    /// One-button message; `hideObject` (may be null) is hidden while it shows.
    void Show(const std::string& title, const std::string& msg, const std::string& buttonText,
              Callback callback, engine::GameObject* hideObject);
    /// Two-button question; does nothing while the dialog is open.
    void Show(const std::string& title, const std::string& msg, const std::string& leftButtonText,
              Callback leftButtonCallback, const std::string& rightButtonText, Callback rightButtonCallback,
              engine::GameObject* hideObject);
    /// Hides the dialog root (what the scenes' callbacks do).
    void Hide();
    bool isOpen() const;
    /// The button Return would press now (null when closed).
    engine::UiButton* focusedButton() const;
    /// True while any dialog of the running scenes is open, and for the rest of the frame in
    /// which a dialog took a key: the scenes then leave Escape, Return and Space alone.
    static bool keyboardTaken();

private:
    std::vector<engine::UiButton*> shownButtons() const;
    void setFocus(int index);
    void press(engine::UiButton* button);

    int focus_ = 0;
    /// Takes the buttons' objects from the buttons where the author left them unset.
    void resolve();
    engine::GameObject* root() const;
    static void setCaption(engine::UiButton* button, const std::string& text);
    static void bind(engine::UiButton* button, Callback callback);
};
