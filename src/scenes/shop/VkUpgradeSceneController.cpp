/*
 * Shows the player's current aircraft with its service state and next upgrade levels, and buys one
 * of them after a confirmation. refreshFigures() derives offers and service cost from the settings
 * and is run again after each settings or price table taken over. A request passes through ask(),
 * confirm() and buy(), and with an authenticated account ask() first waits for a new price table.
 * An accepted deal re-reads the player's settings, and upgraded_ makes that answer end the visit.
 */
#include "scenes/shop/VkUpgradeSceneController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/VkAircraft.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>

using net::Command;

namespace {

// "PUP_TRN" is left out because start() uses it as the default for every tag not found here.
const char* const kDisplayTypes[] = {"FOKDR1", "CAMEL", "FOKD7", "SE5A", "PUP", "ALBD3", "FOKE", "DH2"};

// The enum order Engine, Fuel, Guns gives 0, 1 and 2. It must match the order of the "e|f|g"
// levels and the literal offers_ indices in refreshFigures() and confirm().
std::size_t slot(vkshop::Upgrade u) {
    return static_cast<std::size_t>(u);
}

} // namespace

void VkUpgradeSceneController::awake() {
    scene().setController(this);
    registerHandlers();
}

void VkUpgradeSceneController::registerHandlers() {
    account_.on(Command::AC_UPGRADE_RES, [this](const net::Incoming& in) {
        const std::string status(in.at(0).value_or(""));
        if (status == net::STATUS_OK && in.fieldCount() == 1) {
            // Set before the settings are requested, because their answer checks it to tell a
            // finished deal from an ordinary re-read.
            upgraded_ = true;
            account_.sendRequest(Command::PLAYER_SETTINGS_REQ);
        } else {
            showRefusal(in, "Upgrade Failed", "Upgrade Error");
        }
    });
    account_.on(Command::PLAYER_SETTINGS_RES, [this](const net::Incoming& in) {
        if (in.at(0).value_or("") != net::STATUS_OK) return;
        VkPlayerSettings::update(in.payload());
        refreshFigures();
        // A re-read after a refusal ends here, with the figures renewed and no message.
        if (!upgraded_) return;
        dialog_result = "GO_BACK";
        showMessage("Purchase Aircraft", "Congratulations to your upgraded aircraft!");
    });
    account_.on(Command::GAME_SETTINGS_RES, [this](const net::Incoming& in) {
        if (!VkSessionState::updateGameSettings(in.payload())) return;
        // Must precede confirm(), which takes its price from offers_ and serviceCost; otherwise
        // the question would carry the old figures.
        refreshFigures();
        if (confirmWaitsForPrices_) {
            // Copied out before the reset, after which the optional no longer holds a kind. The
            // reset keeps later tables from raising the question again.
            const Kind kind = *confirmWaitsForPrices_;
            confirmWaitsForPrices_.reset();
            confirm(kind);
        }
    });
}

void VkUpgradeSceneController::start() {
    engine::debugLog("Start UpgradeScene");
    dialog_result = "";
    account_.start();
    VkSessionState::fetchGameSettings = true;
    auto& owned = VkPlayerSettings::AircraftList;
    // The replacement is written to the settings themselves, so the figures and the purchase
    // request use the same tag as the display.
    if (std::find(owned.begin(), owned.end(), VkPlayerSettings::CurrentAircraft) == owned.end())
        VkPlayerSettings::CurrentAircraft = "PUP_TRN";
    std::string type = "PUP_TRN";
    for (const char* t : kDisplayTypes)
        if (VkPlayerSettings::CurrentAircraft == t) type = t;
    if (createAircraft && spawnPosition) {
        currentAircraft = createAircraft(type, spawnPosition->transform().position());
        if (engine::GameObject* o = currentAircraft.get()) {
            o->transform().setRotation(spawnPosition->transform().rotation());
            if (auto* ac = o->getComponent<VkAircraft>()) {
                ac->throttleInput = 0.0f;
                ac->commands.push_back("engine 1");
                // Needs no search for an earlier entry, since the aircraft was created just above.
                ac->eventListeners.push_back(this);
            }
        }
    }
    // Uses the settings already held, so the panel is filled before the server answers.
    refreshFigures();
}

VkAircraft* VkUpgradeSceneController::shownAircraft() const {
    engine::GameObject* o = currentAircraft.get();
    return o ? o->getComponent<VkAircraft>() : nullptr;
}

VkUpgradeSceneController::Offer VkUpgradeSceneController::offer(vkshop::Upgrade u) const {
    return offers_[slot(u)];
}

// Recomputes all figures of the current aircraft from the settings, then writes both texts from
// them.
void VkUpgradeSceneController::refreshFigures() {
    // Starting from empty offers keeps an old price from surviving when the upgrade value or a
    // price key is gone.
    for (Offer& o : offers_) o = Offer{};
    const std::string& tag = VkPlayerSettings::CurrentAircraft;
    // try_emplace() keeps an existing entry and adds 0 minutes for an aircraft that has none, so
    // this read can extend the map.
    engineMinutes_ = VkPlayerSettings::engineMinutes.try_emplace(tag, 0).first->second;
    serviceCost = vkshop::serviceCost(engineMinutes_);
    const auto upgrades = VkPlayerSettings::AircraftUpgrades.find(tag);
    // A missing or malformed upgrade value leaves levels empty: no upgrade is offered, while the
    // service figures still work.
    const auto levels = upgrades == VkPlayerSettings::AircraftUpgrades.end()
                            ? std::nullopt
                            : vkshop::upgradeLevels(upgrades->second);
    if (levels)
        for (vkshop::Upgrade u : vkshop::UPGRADES) {
            Offer& o = offers_[slot(u)];
            // An engine at level 1 offers level 2, priced from Engine2Funds and Engine2Gold. At
            // level 3 the result is -1 and no price is looked up.
            o.level = vkshop::nextLevel((*levels)[slot(u)]);
            if (o.level != -1) o.price = vkshop::upgradePrice(u, o.level);
            // An offer whose effect the table does not name is not offered either.
            if (o.price && vkshop::upgradeOffer(u, o.level, *o.price).empty()) o.price.reset();
        }
    // Copies an offer into the separate figures, with -1 for an unknown price. A level 2 offer at
    // 200 funds and 1 gold becomes 2, 200 and 1.
    auto fill = [](const Offer& o, int& level, int& funds, int& gold) {
        level = o.level;
        funds = o.price ? o.price->funds : -1;
        gold = o.price ? o.price->gold : -1;
    };
    fill(offers_[0], nextEngineUpgrade, nextEngineUpgradeCostFunds, nextEngineUpgradeCostGold);
    fill(offers_[1], nextFuelUpgrade, nextFuelUpgradeCostFunds, nextFuelUpgradeCostGold);
    fill(offers_[2], nextGunsUpgrade, nextGunsUpgradeCostFunds, nextGunsUpgradeCostGold);

    const int percent = vkshop::servicePercent(engineMinutes_);
    if (currentAircraftUppgrades)
        currentAircraftUppgrades->setText("Maintenance: " + std::to_string(percent) +
                                          (levels ? " Engine: " + std::to_string((*levels)[0]) +
                                                        " Fuel: " + std::to_string((*levels)[1]) +
                                                        " Guns: " + std::to_string((*levels)[2])
                                                  : std::string()));
    if (leftInfoPanelText) {
        std::string text = "<b>Uppgrade Info</b>\n";
        text += "Maintenance: " + std::to_string(percent) + "%\n";
        // The 300 is the limit up to which vkshop::serviceCost() returns 0; the two have to change
        // together.
        text += std::to_string(300 - engineMinutes_) + " mins left before\nfirst maintenance.\n";
        text += "Gold " + std::to_string(serviceCost) + "\n\n";
        for (vkshop::Upgrade u : vkshop::UPGRADES) {
            const Offer& o = offers_[slot(u)];
            if (o.available()) text += vkshop::upgradeOffer(u, o.level, *o.price);
        }
        leftInfoPanelText->setText(text);
    }
}

void VkUpgradeSceneController::update() {
    updateScreenAndAccount(shownAircraft());
}

void VkUpgradeSceneController::OnMessage(const std::string& msg) {
    engine::debugLog("OnMessage " + msg);
    if (msg == "back") {
        backToHangar();
    } else if (msg == "upgrade_airframe") {
        ask(Kind::Service);
    } else if (msg == "upgrade_engine") {
        ask(Kind::Engine);
    } else if (msg == "upgrade_fuel") {
        ask(Kind::Fuel);
    } else if (msg == "upgrade_guns") {
        ask(Kind::Guns);
    }
}

// Asking again before the table arrives replaces the waiting kind, so the question is about the
// latest choice.
void VkUpgradeSceneController::ask(Kind kind) {
    if (account_.authenticated()) {
        // The question carries the price of a table read now, not the one of the scene's start.
        confirmWaitsForPrices_ = kind;
        account_.sendRequest(Command::GAME_SETTINGS_REQ);
    } else {
        confirm(kind);
    }
}

// Only builds the question. An unavailable upgrade is still asked about, without a price line, and
// buy() turns it down after "YES".
void VkUpgradeSceneController::confirm(Kind kind) {
    if (!vkDialogController) return;
    std::string text;
    std::optional<vkshop::Price> price;
    switch (kind) {
    case Kind::Service:
        text = "Are you sure you wan't to do maintenance.";
        // Service costs gold only: 600 minutes give "0 funds 1 gold". When none is due the price
        // line is left out.
        if (serviceCost > 0) price = vkshop::Price{0, serviceCost};
        break;
    case Kind::Engine:
        text = "Are you sure you wan't to uprade the engine.";
        price = offers_[0].price;
        break;
    case Kind::Fuel:
        text = "Are you sure you wan't to uprade the fuel capacity.";
        price = offers_[1].price;
        break;
    case Kind::Guns:
        text = "Are you sure you wan't to uprade the guns.";
        price = offers_[2].price;
        break;
    }
    text += priceLine(price);
    // The kind is captured by value because the dialog calls this after confirm() has returned.
    auto yes = [this, kind] {
        switch (kind) {
        case Kind::Service:
            return OnModalMaintenance();
        case Kind::Engine:
            return OnModalUpgradeEngine();
        case Kind::Fuel:
            return OnModalUpgradeFuel();
        case Kind::Guns:
            return OnModalUpgradeGuns();
        }
    };
    // "NO" goes through OnModalClosed(), which stays in the scene as long as dialog_result is
    // empty.
    vkDialogController->Show(
        "Upgrade Aircraft", text, "NO", [this] { OnModalClosed(); }, "YES", yes, guiObjects);
}

void VkUpgradeSceneController::OnModalMaintenance() {
    buy(Kind::Service);
}
void VkUpgradeSceneController::OnModalUpgradeEngine() {
    buy(Kind::Engine);
}
void VkUpgradeSceneController::OnModalUpgradeFuel() {
    buy(Kind::Fuel);
}
void VkUpgradeSceneController::OnModalUpgradeGuns() {
    buy(Kind::Guns);
}

// Takes level and price from the figures held when "YES" is pressed and sends them along. An
// engine upgrade of a CAMEL could go out as CAMEL, ENGINE, 2, 200, 1.
void VkUpgradeSceneController::buy(Kind kind) {
    closeDialog();
    std::string kindName, level, funds, gold;
    bool available = false;
    if (kind == Kind::Service) {
        available = serviceCost > 0;
        kindName = "SERVICE";
        // Service has no level and no funds price, but the request keeps the same five fields, so
        // both are sent as "0".
        level = funds = "0";
        gold = std::to_string(serviceCost);
    } else {
        const vkshop::Upgrade u = kind == Kind::Engine ? vkshop::Upgrade::Engine
                                  : kind == Kind::Fuel ? vkshop::Upgrade::Fuel
                                                       : vkshop::Upgrade::Guns;
        const Offer& o = offers_[slot(u)];
        available = o.available();
        // The price may be read only for an available offer. Otherwise the strings stay empty, and
        // the check below returns before they are used.
        if (available) {
            kindName = std::string(vkshop::kindName(u));
            level = std::to_string(o.level);
            funds = std::to_string(o.price->funds);
            gold = std::to_string(o.price->gold);
        }
    }
    // Also covers a connection lost or an aircraft gone while the question was open. The warning
    // reuses the dialog that closeDialog() has just hidden.
    if (!account_.connected() || !shownAircraft() || !available) {
        showMessage("Upgrade Aircraft Warning", "This upgrade is not available!");
        return;
    }
    account_.sendRequest(Command::AC_UPGRADE_REQ,
                         {VkPlayerSettings::CurrentAircraft, kindName, level, funds, gold});
}

void VkUpgradeSceneController::onDestroy() {
    engine::debugLog("UpgradeScene destroyed");
    // The aircraft holds a raw pointer to this controller, so it is removed while the controller
    // still exists; without an aircraft there is nothing to undo.
    if (VkAircraft* ac = shownAircraft()) ac->removeEventListener(this);
    account_.handOver();
}
