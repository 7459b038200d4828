/*
 * Drives a modal dialog whose buttons answer to the keyboard as well as to clicks. Show() fills in
 * the texts, rebinds the buttons, activates the ones it needs and then opens the root; update()
 * turns keys into focus moves and presses while the root is active. Two pieces of state are shared
 * by all instances: the list of live dialogs and the number of the last frame in which a dialog
 * took a key. keyboardTaken() combines them so that other code can leave those keys alone.
 */
#include "scenes/menu/VkDialogController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiText.hpp"

#include <algorithm>
#include <cstdint>

namespace {

std::vector<VkDialogController*>& liveDialogs() {
    static std::vector<VkDialogController*> dialogs;
    return dialogs;
}

// Starts at -1, a value meant to match no real frame, so nothing counts as taken before the first
// key.
std::int64_t& keysTakenFrame() {
    static std::int64_t frame = -1;
    return frame;
}

bool anyKeyDown(std::initializer_list<const char*> keys) {
    return std::any_of(keys.begin(), keys.end(), [](const char* k) { return engine::Input::getKeyDown(k); });
}

} // namespace

void VkDialogController::awake() {
    resolve();
    liveDialogs().push_back(this);
}

void VkDialogController::onDestroy() {
    std::erase(liveDialogs(), this);
}

// The frame check comes on top of the open check because a callback may hide its dialog during the
// press. Without it, code running later in that frame would see no open dialog and act on the same
// key.
bool VkDialogController::keyboardTaken() {
    if (keysTakenFrame() == engine::Time::frameCount()) return true;
    return std::any_of(liveDialogs().begin(), liveDialogs().end(),
                       [](const VkDialogController* d) { return d->isOpen(); });
}

// The order left, centre, right gives focus_ its meaning: in a question 0 is the left button and 1
// the right, while in a message 0 is the centre one.
std::vector<engine::UiButton*> VkDialogController::shownButtons() const {
    std::vector<engine::UiButton*> out;
    for (engine::UiButton* b : {leftButton, centerButton, rightButton})
        if (b && b->gameObject().activeSelf()) out.push_back(b);
    return out;
}

engine::UiButton* VkDialogController::focusedButton() const {
    if (!isOpen()) return nullptr;
    const std::vector<engine::UiButton*> shown = shownButtons();
    if (shown.empty()) return nullptr;
    // Clamped again here because the set of shown buttons may have shrunk since focus_ was stored.
    return shown[std::clamp(focus_, 0, static_cast<int>(shown.size()) - 1)];
}

void VkDialogController::setFocus(int index) {
    const std::vector<engine::UiButton*> shown = shownButtons();
    if (shown.empty()) return;
    // Focus stops at the ends and does not wrap: with two buttons, moving right from 1 asks for 2
    // and stays at 1.
    focus_ = std::clamp(index, 0, static_cast<int>(shown.size()) - 1);
    // The focused button wears a frame, so the keyboard's choice is visible.
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) shown[i]->keyboardFocus = i == focus_;
}

void VkDialogController::press(engine::UiButton* button) {
    // The frame is marked before the press, since the callback may close this dialog or open
    // another one.
    keysTakenFrame() = engine::Time::frameCount();
    if (button) button->press();
}

void VkDialogController::update() {
    if (!isOpen()) return;
    const std::vector<engine::UiButton*> shown = shownButtons();
    if (shown.empty()) return;
    if (anyKeyDown({"Left", "Up"})) {
        keysTakenFrame() = engine::Time::frameCount();
        setFocus(focus_ - 1);
    } else if (anyKeyDown({"Right", "Down"})) {
        keysTakenFrame() = engine::Time::frameCount();
        setFocus(focus_ + 1);
    }
    // Tested after the arrows, so an arrow and Return in the same frame press the newly focused
    // button. If confirm and cancel keys go down together, confirm wins.
    if (anyKeyDown({"Return", "Keypad Enter", "Space"}))
        press(focusedButton());
    else if (anyKeyDown({"Escape", "Backspace"}))
        press(shown.front());
}

// Fills only the unset objects, so repeated calls are harmless. Both Show() overloads call it too,
// which covers a dialog shown before its awake() has run.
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
    // Drops the previous dialog's callback, which would otherwise fire along with the new one. An
    // empty callback leaves the button with no listener.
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
    // Focus is set last because setFocus() counts the buttons that are active by then.
    setFocus(0);
}

void VkDialogController::Show(const std::string& title, const std::string& msg,
                              const std::string& leftButtonText, Callback leftButtonCallback,
                              const std::string& rightButtonText, Callback rightButtonCallback,
                              engine::GameObject* hideObject) {
    // An ignored question leaves everything as it was: its callbacks are dropped and hideObject
    // stays visible.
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
    setFocus(0);
}
