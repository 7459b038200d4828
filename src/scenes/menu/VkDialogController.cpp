#include "scenes/menu/VkDialogController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiText.hpp"

void VkDialogController::awake() {
    resolve();
}

void VkDialogController::resolve() {
    if (leftButton && !leftButtonObject) leftButtonObject = &leftButton->gameObject();
    if (centerButton && !centerButtonObject) centerButtonObject = &centerButton->gameObject();
    if (rightButton && !rightButtonObject) rightButtonObject = &rightButton->gameObject();
}

engine::GameObject* VkDialogController::root() const {
    return dialogRoot ? dialogRoot : &gameObject();
}

bool VkDialogController::isOpen() const {
    return root()->activeSelf();
}

void VkDialogController::Hide() {
    root()->setActive(false);
}

void VkDialogController::setCaption(engine::UiButton* button, const std::string& text) {
    if (!button) return;
    if (auto* label = button->gameObject().getComponentInChildren<engine::UiText>(true)) label->setText(text);
}

void VkDialogController::bind(engine::UiButton* button, Callback callback) {
    if (!button) return;
    button->onClick.removeAllListeners();
    if (callback) button->onClick.addListener(std::move(callback));
}

void VkDialogController::Show(const std::string& title, const std::string& msg, const std::string& buttonText,
                              Callback callback, engine::GameObject* hideObject) {
    resolve();
    if (hideObject) hideObject->setActive(false);
    if (titleText) titleText->setText(title);
    if (panelText) panelText->setText(msg);
    if (leftButtonObject) leftButtonObject->setActive(false);
    setCaption(centerButton, buttonText);
    bind(centerButton, std::move(callback));
    if (centerButtonObject) centerButtonObject->setActive(true);
    if (rightButtonObject) rightButtonObject->setActive(false);
    root()->setActive(true);
}

void VkDialogController::Show(const std::string& title, const std::string& msg,
                              const std::string& leftButtonText, Callback leftButtonCallback,
                              const std::string& rightButtonText, Callback rightButtonCallback,
                              engine::GameObject* hideObject) {
    if (isOpen()) return;
    resolve();
    if (hideObject) hideObject->setActive(false);
    if (titleText) titleText->setText(title);
    if (panelText) panelText->setText(msg);
    setCaption(leftButton, leftButtonText);
    bind(leftButton, std::move(leftButtonCallback));
    if (leftButtonObject) leftButtonObject->setActive(true);
    if (centerButtonObject) centerButtonObject->setActive(false);
    setCaption(rightButton, rightButtonText);
    bind(rightButton, std::move(rightButtonCallback));
    if (rightButtonObject) rightButtonObject->setActive(true);
    root()->setActive(true);
}
