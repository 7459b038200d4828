#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/MessageTarget.hpp"
#include "net/Message.hpp"
#include "scenes/menu/VkMenuAccountLink.hpp"
#include "scenes/shop/VkShopRules.hpp"

#include <optional>
#include <string>

namespace engine {
class UiText;
}
class VkAircraft;
class VkDialogController;

/// What the aircraft purchase and the workshop do alike around a deal the server decides: the
/// player's figures and the connection's line on screen, the shown aircraft's name and description,
/// messages in the dialog (closing the one after a deal ends the visit), the refusal of a deal with a
/// fresh read of the settings and prices, and "back" to the hangar.
class VkShopSceneControllerBase : public engine::Component, public engine::MessageTarget {
public:
    engine::UiText* playerStats = nullptr;
    engine::UiText* playerInfo = nullptr;
    engine::UiText* currentAircraftInfo = nullptr;
    engine::UiText* currentAircraftDescription = nullptr;
    engine::UiText* statusText = nullptr;
    engine::GameObject* spawnPosition = nullptr;
    engine::GameObject* guiObjects = nullptr;
    VkDialogController* vkDialogController = nullptr;
    /// "GO_BACK": closing the dialog leaves the scene.
    std::string dialog_result;

    void lateUpdate() override;

    /// Closes the dialog and shows the scene's controls again; back to the hangar after a deal.
    void OnModalClosed();
    VkMenuAccountLink& account() { return account_; }

protected:
    /// The player's name and figures, the connection's line, and the aircraft's name and description
    /// (empty without one); then the connection's frame, which asks for the prices once it is
    /// authenticated, so the table the scene prices from is the one read on this visit.
    void updateScreenAndAccount(const VkAircraft* shown);
    /// Hands the connection over and loads the hangar (once).
    void backToHangar();
    /// The dialog's "YES": closes it and shows the controls again.
    void closeDialog();
    /// A message with one "OK" in the dialog (the debug log without one).
    void showMessage(const std::string& title, const std::string& text);
    /// The server refused the deal ("FAILED" and its reason) or answered what the scene cannot read:
    /// either is shown, and the settings and the prices are read again.
    void showRefusal(const net::Incoming& answer, const std::string& failedTitle,
                     const std::string& errorTitle);
    void refreshFromServer();
    /// The confirmation's price line, empty while the price is unknown.
    static std::string priceLine(const std::optional<vkshop::Price>& price);

    VkMenuAccountLink account_;

private:
    bool loading_ = false;
};
