/*
 * Runs a stand on which the player pages through the aircraft types not yet owned and buys one.
 * start() builds the stand; update() then takes one queued paging command per frame, prepares an
 * aircraft that has just come on show and refreshes the screen. With an authenticated account a
 * deal runs as price request, confirmation, purchase request and settings request, each step
 * started by the answer or click before it. The answer handlers also serve reads outside a deal,
 * so purchased_ and confirmWaitsForPrices_ tell them which meaning an answer has.
 */
#include "scenes/shop/VkPurchaseAircraftSceneController.hpp"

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

void VkPurchaseAircraftSceneController::awake() {
    scene().setController(this);
    registerHandlers();
}

void VkPurchaseAircraftSceneController::registerHandlers() {
    account_.on(Command::AC_PURCHASE_RES, [this](const net::Incoming& in) {
        const std::string status(in.at(0).value_or(""));
        // Exactly two fields are required because the second, the type tag, is dereferenced below;
        // any other shape is handled as a refusal.
        if (status == net::STATUS_OK && in.fieldCount() == 2) {
            purchased_ = true;
            // The tag must be in place before the store call, which is not passed one.
            VkPlayerSettings::CurrentAircraft = std::string(*in.at(1));
            VkPlayerSettings::storeCurrentAircraftSetting([this](const std::string& m) { account_.send(m); });
            account_.sendRequest(Command::PLAYER_SETTINGS_REQ);
        } else {
            showRefusal(in, "Purchase Aircraft failed", "Purchase Aircraft Error");
        }
    });
    // One answer has two uses: without a purchase it rebuilds the stand, after one it announces
    // the new aircraft and ends the visit. An answer that is not OK changes nothing.
    account_.on(Command::PLAYER_SETTINGS_RES, [this](const net::Incoming& in) {
        if (in.at(0).value_or("") != net::STATUS_OK) return;
        VkPlayerSettings::update(in.payload());
        if (!purchased_) {
            // A refusal's re-read: the stand follows what the player owns now.
            buildStand();
            return;
        }
        // Set before the message is shown, because OnModalClosed() reads it when "OK" is pressed
        // and then sends "back".
        dialog_result = "GO_BACK";
        // The label holds the long name that updateScreenAndAccount() wrote for the shown
        // aircraft; without a label the type tag stands in.
        const std::string name = currentAircraftInfo ? currentAircraftInfo->text() : currentAvailableAircraft;
        showMessage("Purchase Aircraft", "Congratulations to your new " + name + " aircraft!");
    });
    account_.on(Command::GAME_SETTINGS_RES, [this](const net::Incoming& in) {
        // A table that is not taken over leaves confirmWaitsForPrices_ set, so the next good one
        // can still raise the question.
        if (!VkSessionState::updateGameSettings(in.payload())) return;
        if (confirmWaitsForPrices_) {
            confirmWaitsForPrices_ = false;
            askToPurchase();
        }
    });
}

void VkPurchaseAircraftSceneController::start() {
    engine::debugLog("Start PurchaseAircraftScene");
    commandQueue.clear();
    currentAvailableAircraftIndex = 0;
    // The constructor leaves "GO_BACK" here; without this reset, answering "NO" to the first
    // confirmation would leave the scene.
    dialog_result = "";
    buildStand();
    account_.start();
    VkSessionState::fetchGameSettings = true;
}

// A tag's index in TYPE_ORDER is also its index in hidePositions: "FOKE" is 2 and uses
// hidePositions[2]. An unknown tag gives 9, one past the array, and like an unset place it falls
// back to the fixed far point.
engine::Vec3 VkPurchaseAircraftSceneController::parking(const std::string& tag) const {
    const auto it = std::find(vkshop::TYPE_ORDER.begin(), vkshop::TYPE_ORDER.end(), tag);
    const auto i = static_cast<std::size_t>(it - vkshop::TYPE_ORDER.begin());
    engine::GameObject* place = i < hidePositions.size() ? hidePositions[i] : nullptr;
    return place ? place->transform().position() : engine::Vec3(0.0f, -1000.0f, 0.0f);
}

// Lists the types missing from the player's aircraft in TYPE_ORDER order and makes one display
// object for each. The early return needs existing objects, so the first build goes through even
// if the list compares equal.
void VkPurchaseAircraftSceneController::buildStand() {
    std::vector<std::string> available;
    for (const char* tag : vkshop::TYPE_ORDER)
        if (std::find(VkPlayerSettings::AircraftList.begin(), VkPlayerSettings::AircraftList.end(), tag) ==
            VkPlayerSettings::AircraftList.end())
            available.emplace_back(tag);
    // A re-read that changes nothing leaves the stand as the player left it.
    if (!avalableAircrafts.empty() && available == availableAircraftList) return;
    availableAircraftList = std::move(available);
    for (auto& [tag, object] : avalableAircrafts)
        if (object) scene().destroy(*object);
    avalableAircrafts.clear();
    // Both pointers refer to objects just destroyed. putOnStand() would otherwise move the old
    // aircraft to its parking place, and update() would compare against a stale setUp_.
    currentAircraft = nullptr;
    setUp_ = nullptr;
    currentAvailableAircraft = availableAircraftList.empty() ? "" : availableAircraftList.front();
    currentAvailableAircraftIndex = 0;
    if (createAircraft)
        for (const std::string& tag : availableAircraftList)
            avalableAircrafts[tag] = createAircraft(tag, parking(tag));
    // With every type owned nothing is put on the stand, currentAircraft stays null and the cost
    // text says so.
    if (!availableAircraftList.empty()) putOnStand(0);
}

// Swaps the shown aircraft. The index must lie within availableAircraftList: buildStand() passes 0
// only for a filled list, and update() checks both ends.
void VkPurchaseAircraftSceneController::putOnStand(int index) {
    // Has to run before currentAvailableAircraft changes, since that tag still names the parking
    // place of the outgoing aircraft.
    if (currentAircraft) currentAircraft->transform().setPosition(parking(currentAvailableAircraft));
    currentAvailableAircraftIndex = index;
    currentAvailableAircraft = availableAircraftList[static_cast<std::size_t>(index)];
    auto it = avalableAircrafts.find(currentAvailableAircraft);
    // Without a factory the map has no entry for the tag, and the stand is then empty although a
    // type is selected.
    currentAircraft = it == avalableAircrafts.end() ? nullptr : it->second.get();
    if (currentAircraft && spawnPosition) {
        currentAircraft->transform().setPosition(spawnPosition->transform().position());
        currentAircraft->transform().setRotation(spawnPosition->transform().rotation());
    }
}

VkAircraft* VkPurchaseAircraftSceneController::shownAircraft() const {
    return currentAircraft ? currentAircraft->getComponent<VkAircraft>() : nullptr;
}

std::optional<vkshop::Price> VkPurchaseAircraftSceneController::currentPrice() const {
    const VkAircraft* ac = shownAircraft();
    if (!ac) return std::nullopt;
    return vkshop::aircraftPrice(ac->aircraftDescription);
}

void VkPurchaseAircraftSceneController::update() {
    if (!commandQueue.empty()) {
        const std::string command = commandQueue.front();
        commandQueue.pop_front();
        // Computed as a signed value so that an empty list gives -1 and "next" is refused; four
        // types give 3. A command at either end is consumed without effect.
        const int last = static_cast<int>(availableAircraftList.size()) - 1;
        if (command == "prev" && currentAvailableAircraftIndex > 0)
            putOnStand(currentAvailableAircraftIndex - 1);
        else if (command == "next" && currentAvailableAircraftIndex < last)
            putOnStand(currentAvailableAircraftIndex + 1);
    }

    // Looked up after paging, so the setup, price and name below belong to the aircraft now on the
    // stand.
    VkAircraft* ac = shownAircraft();
    // setUp_ limits this to once per showing. Paging away and back runs it again, which is why the
    // listener is searched for before it is added.
    if (ac && setUp_ != currentAircraft) {
        setUp_ = currentAircraft;
        ac->throttleInput = 0.0f;
        ac->commands.push_back("engine 1");
        if (std::find(ac->eventListeners.begin(), ac->eventListeners.end(), this) == ac->eventListeners.end())
            ac->eventListeners.push_back(this);
    }
    // Rewritten every frame, so a newly read price table shows up without a separate notification.
    if (currentAircraftCost) {
        const auto price = currentPrice();
        currentAircraftCost->setText(!ac     ? "No available aircrafts"
                                     : price ? std::to_string(price->funds) + " funds " +
                                                   std::to_string(price->gold) + " gold"
                                             : "not determined");
    }
    updateScreenAndAccount(ac);
}

void VkPurchaseAircraftSceneController::OnMessage(const std::string& msg) {
    engine::debugLog("OnMessage " + msg);
    if (msg == "back") {
        backToHangar();
    } else if (msg == "prev" || msg == "next") {
        commandQueue.push_back(msg);
    } else if (msg == "purchase") {
        // Without an authenticated account or an aircraft there is no table to wait for, and the
        // question is asked at once with whatever price is known.
        if (account_.authenticated() && currentAircraft) {
            // Ask with the price of a table read now, not the one of the scene's start.
            confirmWaitsForPrices_ = true;
            account_.sendRequest(Command::GAME_SETTINGS_REQ);
        } else {
            askToPurchase();
        }
    }
}

void VkPurchaseAircraftSceneController::askToPurchase() {
    if (!vkDialogController) return;
    const std::string name = currentAircraftInfo ? currentAircraftInfo->text() : currentAvailableAircraft;
    const std::string text =
        "Ok are you sure you wan't to purchase the " + name + " !" + priceLine(currentPrice());
    vkDialogController->Show(
        "Purchase Aircraft", text, "NO", [this] { OnModalClosed(); }, "YES", [this] { OnModalPurchase(); },
        guiObjects);
}

// Connection and aircraft are checked again because either can change while the dialog is open.
// Only the type tag is sent, not the price shown.
void VkPurchaseAircraftSceneController::OnModalPurchase() {
    closeDialog();
    if (account_.connected() && shownAircraft())
        account_.sendRequest(Command::AC_PURCHASE_REQ, {currentAvailableAircraft});
}

void VkPurchaseAircraftSceneController::onDestroy() {
    engine::debugLog("PurchaseAircraftScene destroyed");
    // Each prepared aircraft holds a raw pointer to this controller in its listeners, which must
    // not outlive it.
    for (auto& [tag, object] : avalableAircrafts)
        if (object)
            if (auto* ac = object->getComponent<VkAircraft>()) ac->removeEventListener(this);
    account_.handOver();
}
