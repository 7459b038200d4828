#pragma once

#include "engine/ui/UiEvent.hpp"
#include "engine/ui/UiWidget.hpp"

#include <string>
#include <string_view>

namespace engine {

/// A one-line text entry. A press on it focuses it; while focused it takes typed text (UTF-8),
/// Backspace and Enter from UiSystem. Enter submits: `onSubmit` and then `onEndEdit` run with the
/// text and the field loses focus. Losing focus any other way (a press elsewhere, `blur`) runs
/// `onEndEdit` alone, so a command line binds `onSubmit`.
class UiInputField : public UiWidget {
public:
    UiInputField* asInputField() override { return this; }
    UiInputField() = default;
    explicit UiInputField(std::string placeholder) : placeholder(std::move(placeholder)) {}

    std::string placeholder;
    /// Most characters (code points) the field holds; 0 for no limit.
    int characterLimit = 0;
    /// Shows one '*' per character.
    bool password = false;
    bool interactable = true;
    float fontSize = 24.0f;
    Vec4 textColor{0.05f, 0.05f, 0.05f, 1.0f};
    Vec4 backgroundColor{0.95f, 0.95f, 0.92f, 0.9f};

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onSubmit;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    /// Replaces the text without notifying (as a scene does when it prefills the field).
    void setText(std::string text);

    bool isFocused() const { return focused_; }
    void focus();
    void blur();
    /// Appends typed text, up to the character limit; notifies `onValueChanged` when it changed.
    void typeText(std::string_view utf8);
    /// Removes the last character.
    void backspace();
    void submit();

    bool handlesPointer() const override { return true; }
    void onPointerDown(const UiPointer& pointer) override;
    void onPointerDownElsewhere() override { blur(); }
    void onDisable() override;
    void paint(UiPainter& painter, const UiRect& rect) override;

private:
    std::string text_;
    bool focused_ = false;
};

} // namespace engine
