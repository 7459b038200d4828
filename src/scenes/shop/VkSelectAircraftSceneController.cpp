/*
 * Maps the numbered buttons onto the player's list of owned aircraft and makes the pressed one
 * current. start() labels the buttons from that list, and OnMessage() turns a button number into
 * an index of the same list. Both a choice and "back" leave through back(), which stores the
 * current aircraft and loads the hangar.
 */
#include "scenes/shop/VkSelectAircraftSceneController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiText.hpp"
#include "net/VkTcpClient.hpp"
#include "session/VkPlayerSettings.hpp"

void VkSelectAircraftSceneController::awake() {
    scene().setController(this);
}

void VkSelectAircraftSceneController::start() {
    engine::debugLog("Start SelectAircraftScene");
    account_.start();
    showSelection();
    for (int n = 0; n < BUTTON_COUNT; ++n) {
        engine::UiButton* b = buttons[static_cast<std::size_t>(n)];
        if (!b) continue;
        const auto& list = VkPlayerSettings::AircraftList;
        // Buttons past the end of the list get an empty tag, which blanks the label and disables
        // the button.
        const std::string tag = n < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(n)] : "";
        if (auto* label = b->gameObject().getComponentInChildren<engine::UiText>(true)) label->setText(tag);
        b->interactable = !tag.empty();
    }
}

void VkSelectAircraftSceneController::showSelection() {
    if (selectedAircraft)
        selectedAircraft->setText("Selected Aircraft: " + VkPlayerSettings::CurrentAircraft);
}

void VkSelectAircraftSceneController::update() {
    account_.update();
    if (statusText) statusText->setText(account_.statusLine());
}

void VkSelectAircraftSceneController::lateUpdate() {
    account_.lateUpdate();
}

void VkSelectAircraftSceneController::OnMessage(const std::string& msg) {
    engine::debugLog("OnMessage " + msg);
    // Accepts "b" and one or two digits, so std::stoi below can neither fail nor overflow. "b0"
    // and "b99" pass here and are stopped by the range check.
    if (msg.size() >= 2 && msg.size() <= 3 && msg[0] == 'b' &&
        msg.find_first_not_of("0123456789", 1) == std::string::npos) {
        const int n = std::stoi(msg.substr(1));
        const auto& list = VkPlayerSettings::AircraftList;
        // A button beyond the owned aircraft does nothing at all.
        if (n < 1 || n > BUTTON_COUNT || n > static_cast<int>(list.size())) return;
        // Button numbers start at 1: "b7" selects list[6].
        VkPlayerSettings::CurrentAircraft = list[static_cast<std::size_t>(n - 1)];
        back();
    } else if (msg == "back") {
        back();
    }
}

void VkSelectAircraftSceneController::back() {
    // Comes before the loading_ check, so a different choice made while the hangar is loading is
    // still sent, without starting a second load.
    if (account_.authenticated())
        VkPlayerSettings::storeCurrentAircraftSetting([this](const std::string& m) { account_.send(m); });
    showSelection();
    if (loading_) return;
    loading_ = true;
    engine::SceneManager::loadSceneAsync("HangarScene");
}

void VkSelectAircraftSceneController::Close() {
    account_.handOver();
}

void VkSelectAircraftSceneController::onDestroy() {
    engine::debugLog("SelectAircraftScene destroyed");
    Close();
}
