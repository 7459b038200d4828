/*
 * Holds the steps that a shop scene shares around a server-decided deal. A scene calls
 * updateScreenAndAccount() each frame, shows results through the dialog, and marks a finished deal
 * in dialog_result, so that closing the message sends "back" to the scene itself.
 */
#include "scenes/shop/VkShopSceneControllerBase.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/VkAircraft.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"

using net::Command;

void VkShopSceneControllerBase::lateUpdate() {
    account_.lateUpdate();
}

// The texts are written before the account update, so whatever that update changes appears one
// frame later.
void VkShopSceneControllerBase::updateScreenAndAccount(const VkAircraft* shown) {
    using P = VkPlayerSettings;
    if (playerInfo) playerInfo->setText("Name: " + P::PlayerName);
    if (playerStats)
        playerStats->setText("Funds: " + std::to_string(P::Funds) + " Gold: " + std::to_string(P::Gold) +
                             " Fuel: " + std::to_string(P::Fuel) + " Rank: " + std::to_string(P::Rank));
    if (statusText) statusText->setText(account_.statusLine());
    if (currentAircraftInfo) currentAircraftInfo->setText(shown ? shown->aircraftNameLong : "");
    if (currentAircraftDescription)
        currentAircraftDescription->setText(shown ? shown->aircraftDescription : "");

    // Remembered before the update so that the prices are requested only in the frame where
    // authentication succeeds, not in every frame after it.
    const bool wasAuthenticated = account_.authenticated();
    account_.update();
    if (!wasAuthenticated && account_.authenticated()) account_.sendRequest(Command::GAME_SETTINGS_REQ);
}

void VkShopSceneControllerBase::backToHangar() {
    account_.handOver();
    // A repeated "back" while the hangar is loading must not start a second load.
    if (loading_) return;
    loading_ = true;
    engine::SceneManager::loadSceneAsync("HangarScene");
}

void VkShopSceneControllerBase::closeDialog() {
    if (vkDialogController) vkDialogController->Hide();
    if (guiObjects) guiObjects->setActive(true);
}

void VkShopSceneControllerBase::OnModalClosed() {
    closeDialog();
    if (dialog_result == "GO_BACK") {
        // Cleared first, so closing a dialog again does not send a second "back".
        dialog_result = "";
        OnMessage("back");
    }
}

void VkShopSceneControllerBase::showMessage(const std::string& title, const std::string& text) {
    if (!vkDialogController) {
        engine::debugLog(title + ": " + text);
        return;
    }
    vkDialogController->Show(
        title, text, "OK", [this] { OnModalClosed(); }, guiObjects);
}

void VkShopSceneControllerBase::showRefusal(const net::Incoming& answer, const std::string& failedTitle,
                                            const std::string& errorTitle) {
    // The reason is dereferenced only when a second field exists; "FAILED" alone takes the general
    // error message.
    if (answer.at(0).value_or("") == "FAILED" && answer.fieldCount() >= 2)
        showMessage(failedTitle, std::string(*answer.at(1)));
    else
        showMessage(errorTitle, net::message(answer.command(), answer.payload()));
    // The refusal may mean that the local figures or prices are out of date, so both are requested
    // again.
    refreshFromServer();
}

void VkShopSceneControllerBase::refreshFromServer() {
    account_.sendRequest(Command::PLAYER_SETTINGS_REQ);
    account_.sendRequest(Command::GAME_SETTINGS_REQ);
}

// 500 funds and 2 gold give "Price: 500 funds 2 gold" on a new line.
std::string VkShopSceneControllerBase::priceLine(const std::optional<vkshop::Price>& price) {
    if (!price) return "";
    return "\nPrice: " + std::to_string(price->funds) + " funds " + std::to_string(price->gold) + " gold";
}
