#pragma once

#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"
#include "flight/VkEventHandler.hpp"
#include "scenes/shop/VkShopRules.hpp"
#include "scenes/shop/VkShopSceneControllerBase.hpp"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class VkAircraft;

/// The aircraft purchase: every type the player does not own, one at a time on the stand with its
/// price ("prev", "next"), bought with "purchase" and a confirmation. The server decides and
/// charges; the scene re-reads the settings afterwards. The confirmation shows the price of a game
/// settings table read just before it, so it is the price the server charges.
class VkPurchaseAircraftSceneController : public VkShopSceneControllerBase, public VkEventHandler {
public:
    /// Makes one display aircraft of a type tag at a place (the scene author's templates).
    using AircraftFactory = std::function<engine::GameObject*(const std::string& tag, engine::Vec3 position)>;

    std::vector<std::string> availableAircraftList;
    std::string currentAvailableAircraft;
    int currentAvailableAircraftIndex = 0;

    engine::UiText* currentAircraftCost = nullptr;
    /// One parking place out of view per type, in the fixed order.
    std::array<engine::GameObject*, 9> hidePositions{};
    engine::GameObject* currentAircraft = nullptr;
    std::map<std::string, engine::Ref<engine::GameObject>> avalableAircrafts;
    AircraftFactory createAircraft;
    std::deque<std::string> commandQueue;

    VkPurchaseAircraftSceneController() { dialog_result = "GO_BACK"; }

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void OnMessage(const std::string& msg) override;

    void OnMessage(engine::GameObject&, const std::string&, const std::string&) override {}
    void OnDamage(const VkDamageItem&) override {}

    void OnModalPurchase();

    /// The price on the stand from the game settings; nullopt while unknown.
    std::optional<vkshop::Price> currentPrice() const;

private:
    void registerHandlers();
    void buildStand();
    void putOnStand(int index);
    void askToPurchase();
    VkAircraft* shownAircraft() const;
    engine::Vec3 parking(const std::string& tag) const;

    /// The purchase was accepted: the next settings text ends the visit.
    bool purchased_ = false;
    /// "purchase" waits for a fresh game settings table before it asks.
    bool confirmWaitsForPrices_ = false;
    engine::GameObject* setUp_ = nullptr;
};
