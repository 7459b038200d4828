/*
 * Turns pointer events and the button's interactable flag into a caption colour. The handlers
 * bound in start only set two flags; update reads those, settles on one status and then picks the
 * colour. An event therefore shows no earlier than the next update.
 */
#include "scenes/menu/VkReactiveButton.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiText.hpp"

void VkReactiveButton::start() {
    if (!btn) btn = gameObject().getComponent<engine::UiButton>();
    if (!txt) txt = gameObject().getComponentInChildren<engine::UiText>(true);
    if (btn) {
        btn->onEnter.addListener([this] { OnPointerEnter(); });
        btn->onExit.addListener([this] { OnPointerExit(); });
        btn->onPressed.addListener([this] { OnPointerDown(); });
        btn->onReleased.addListener([this] { OnPointerUp(); });
    }
}

void VkReactiveButton::update() {
    ButtonStatus status = ButtonStatus::Normal;
    // The tests run in order of precedence: a button that is not interactable stays Disabled even
    // with both pointer flags set, and a press outranks hovering.
    if (btn && !btn->interactable)
        status = ButtonStatus::Disabled;
    else if (isPressedDesired)
        status = ButtonStatus::Pressed;
    else if (isHighlightDesired)
        status = ButtonStatus::Highlighted;
    if (status != lastButtonStatus) lastButtonStatus = status;
    if (!txt) return;
    if (isSelected) {
        txt->color = pressedColor;
    } else if (lastButtonStatus == ButtonStatus::Disabled) {
        txt->color = disabledColor;
        engine::debugLog("Button " + gameObject().name + " disabled");
    } else {
        txt->color = normalColor;
    }
}
