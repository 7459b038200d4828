#pragma once

#include "engine/core/Ref.hpp"
#include "flight/VkEventHandler.hpp"
#include "scenes/shop/VkShopRules.hpp"
#include "scenes/shop/VkShopSceneControllerBase.hpp"

#include <functional>
#include <optional>
#include <string>

class VkAircraft;

/// The workshop: the current aircraft on the stand with its condition and upgrade levels, the next
/// engine, fuel and guns level and a service of the airframe, each bought through the account
/// server with the price shown. An offer needs its next level and its prices in the game settings;
/// the confirmation is asked with a table read just before it, and after a refusal the scene reads
/// the settings again, so the figures shown are the server's.
class VkUpgradeSceneController : public VkShopSceneControllerBase, public VkEventHandler {
public:
    using AircraftFactory = std::function<engine::GameObject*(const std::string& tag, engine::Vec3 position)>;

    engine::UiText* currentAircraftUppgrades = nullptr;
    engine::UiText* leftInfoPanelText = nullptr;
    engine::Ref<engine::GameObject> currentAircraft;
    AircraftFactory createAircraft;

    int nextEngineUpgrade = -1, nextFuelUpgrade = -1, nextGunsUpgrade = -1;
    int nextEngineUpgradeCostFunds = -1, nextEngineUpgradeCostGold = -1;
    int nextFuelUpgradeCostFunds = -1, nextFuelUpgradeCostGold = -1;
    int nextGunsUpgradeCostFunds = -1, nextGunsUpgradeCostGold = -1;
    int serviceCost = 12;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void OnMessage(const std::string& msg) override;

    void OnMessage(engine::GameObject&, const std::string&, const std::string&) override {}
    void OnDamage(const VkDamageItem&) override {}

    void OnModalMaintenance();
    void OnModalUpgradeEngine();
    void OnModalUpgradeFuel();
    void OnModalUpgradeGuns();

    /// What can be bought now: the next level (-1: none) and its price (none while unknown).
    struct Offer {
        int level = -1;
        std::optional<vkshop::Price> price;
        bool available() const { return level != -1 && price.has_value(); }
    };
    Offer offer(vkshop::Upgrade u) const;

private:
    enum class Kind { Service, Engine, Fuel, Guns };
    void registerHandlers();
    void refreshFigures();
    void ask(Kind kind);
    void confirm(Kind kind);
    void buy(Kind kind);
    VkAircraft* shownAircraft() const;

    Offer offers_[3];
    int engineMinutes_ = 0;
    bool upgraded_ = false;
    std::optional<Kind> confirmWaitsForPrices_;
};
