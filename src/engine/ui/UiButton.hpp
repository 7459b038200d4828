#pragma once

#include "engine/ui/UiEvent.hpp"
#include "engine/ui/UiWidget.hpp"

#include <string>

namespace engine {

/// A pressable area. A click (press and release over it) first runs `onClick`, then hands
/// `command`, when set, to the scene controller's `OnMessage` — the way every menu button talks
/// to its scene. Its picture is a UiImage on the same object and its caption a UiText child; the
/// button itself only shades them while highlighted, pressed or disabled.
class UiButton : public UiWidget {
public:
    UiButton() = default;
    explicit UiButton(std::string command) : command(std::move(command)) {}

    std::string command;
    /// A button that is not interactable shows greyed out and ignores pointers and `press`.
    bool interactable = true;
    /// The keyboard's choice in a dialog (Return would press it): drawn with a bright frame.
    bool keyboardFocus = false;

    UiEvent<> onClick;
    /// Pointer went down on the button / came up again (wherever it is): a fire button's hold.
    UiEvent<> onPressed;
    UiEvent<> onReleased;
    UiEvent<> onEnter;
    UiEvent<> onExit;
    /// Two fingers held on the button spread apart (ratio above 1) or pinched together by more than
    /// kPinchStep: once per press, with the ratio reached; that press then makes no click.
    UiEvent<float> onPinched;
    static constexpr float kPinchStep = 1.25f;

    /// A whole click as if tapped: press, release inside, the click's effects.
    void press();
    bool isPressed() const { return pressed_; }
    bool isHighlighted() const { return highlighted_; }

    bool handlesPointer() const override { return true; }
    void onPointerDown(const UiPointer& pointer) override;
    void onPointerUp(const UiPointer& pointer, bool inside) override;
    void onPointerEnter() override;
    void onPointerExit() override;
    void onPinch(float ratio) override;
    void onDisable() override;
    void paint(UiPainter& painter, const UiRect& rect) override;

private:
    void click();
    bool pressed_ = false;
    /// Pointers down on the button now, and whether this press became a pinch.
    int pointersDown_ = 0;
    bool pinched_ = false;
    bool highlighted_ = false;
};

} // namespace engine
