#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/MessageTarget.hpp"
#include "engine/core/Ref.hpp"
#include "flight/VkEventHandler.hpp"
#include "scenes/menu/VkMenuAccountLink.hpp"
#include "scenes/shop/VkShopRules.hpp"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class UiText;
}
class VkAircraft;
class VkDialogController;

/// The aircraft purchase: every type the player does not own, one at a time on the stand with its
/// price ("prev", "next"), bought with "purchase" and a confirmation. The server decides and
/// charges; the scene re-reads the settings afterwards. The confirmation shows the price of a game
/// settings table read just before it, so it is the price the server charges.
class VkPurchaseAircraftSceneController : public engine::Component,
                                          public engine::MessageTarget,
                                          public VkEventHandler {
public:
    /// Makes one display aircraft of a type tag at a place (the scene author's templates).
    using AircraftFactory = std::function<engine::GameObject*(const std::string& tag, engine::Vec3 position)>;

    std::vector<std::string> availableAircraftList;
    std::string currentAvailableAircraft;
    int currentAvailableAircraftIndex = 0;

    engine::UiText* playerStats = nullptr;
    engine::UiText* playerInfo = nullptr;
    engine::UiText* currentAircraftInfo = nullptr;
    engine::UiText* currentAircraftDescription = nullptr;
    engine::UiText* currentAircraftCost = nullptr;
    engine::UiText* statusText = nullptr;
    engine::GameObject* spawnPosition = nullptr;
    /// One parking place out of view per type, in the fixed order.
    std::array<engine::GameObject*, 9> hidePositions{};
    engine::GameObject* currentAircraft = nullptr;
    std::map<std::string, engine::Ref<engine::GameObject>> avalableAircrafts;
    AircraftFactory createAircraft;
    engine::GameObject* guiObjects = nullptr;
    VkDialogController* vkDialogController = nullptr;
    std::deque<std::string> commandQueue;
    std::string dialog_result = "GO_BACK";

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;
    void OnMessage(const std::string& msg) override;

    void OnMessage(engine::GameObject&, const std::string&, const std::string&) override {}
    void OnDamage(const VkDamageItem&) override {}

    void OnModalClosed();
    void OnModalPurchase();

    /// The price on the stand from the game settings; nullopt while unknown.
    std::optional<vkshop::Price> currentPrice() const;
    VkMenuAccountLink& account() { return account_; }

private:
    void registerHandlers();
    void buildStand();
    void putOnStand(int index);
    void askToPurchase();
    void refreshFromServer();
    void showMessage(const std::string& title, const std::string& text);
    VkAircraft* shownAircraft() const;
    engine::Vec3 parking(const std::string& tag) const;

    VkMenuAccountLink account_;
    /// The purchase was accepted: the next settings text ends the visit.
    bool purchased_ = false;
    /// "purchase" waits for a fresh game settings table before it asks.
    bool confirmWaitsForPrices_ = false;
    engine::GameObject* setUp_ = nullptr;
    bool loading_ = false;
};
