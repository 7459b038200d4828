/*
 * Turns the server's settings table into shop figures by building key names from an aircraft class
 * or an upgrade level. Prices come from its "Cost" section and effects from "Upgrade", and a
 * missing key makes the result empty. The service figures depend only on engine minutes.
 */
#include "scenes/shop/VkShopRules.hpp"

#include "flight/VkAircraft.hpp"
#include "session/VkNumberText.hpp"
#include "session/VkSessionState.hpp"

#include <cmath>

namespace vkshop {

namespace {

// Both keys must be present, so a price is never half known: the stem "Aircraft2" needs
// Aircraft2Funds and Aircraft2Gold.
std::optional<Price> priceOf(const std::string& stem) {
    const auto funds = VkSessionState::getGameSettingInt("Cost", stem + "Funds");
    const auto gold = VkSessionState::getGameSettingInt("Cost", stem + "Gold");
    if (!funds || !gold) return std::nullopt;
    return Price{*funds, *gold};
}

} // namespace

// The match is case-sensitive and "Early" wins if both words occur. An empty or unknown
// description falls into class 3.
int priceClass(std::string_view description) {
    if (description.find("Early") != std::string_view::npos) return 1;
    if (description.find("Mid") != std::string_view::npos) return 2;
    return 3;
}

std::optional<Price> aircraftPrice(std::string_view description) {
    return priceOf("Aircraft" + std::to_string(priceClass(description)));
}

std::string_view kindName(Upgrade u) {
    switch (u) {
    case Upgrade::Engine:
        return "ENGINE";
    case Upgrade::Fuel:
        return "FUEL";
    default:
        return "GUNS";
    }
}

// Differs from kindName() for guns: the request says "GUNS", while the level 2 price is read from
// Ammo2Funds and Ammo2Gold.
std::string_view costKey(Upgrade u) {
    switch (u) {
    case Upgrade::Engine:
        return "Engine";
    case Upgrade::Fuel:
        return "Fuel";
    default:
        return "Ammo";
    }
}

std::optional<std::array<int, 3>> upgradeLevels(std::string_view value) {
    std::array<int, 3> levels{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t bar = value.find('|', start);
        // The first two parts must end in a bar and the third must not, so "1|2" and "1|2|3|1" are
        // both rejected, while "2|1|3" gives 2, 1 and 3.
        if ((i < 2) != (bar != std::string_view::npos)) return std::nullopt;
        const std::string_view part = value.substr(start, i < 2 ? bar - start : std::string_view::npos);
        const auto n = vknum::parseInt(part);
        if (!n || *n < 1 || *n > 3) return std::nullopt;
        levels[i] = *n;
        start = bar + 1;
    }
    return levels;
}

int nextLevel(int level) {
    return level + 1 < 4 ? level + 1 : -1;
}

// Level 1 is the lowest an aircraft can have and -1 means no next level, so neither has a price.
std::optional<Price> upgradePrice(Upgrade u, int level) {
    if (level != 2 && level != 3) return std::nullopt;
    return priceOf(std::string(costKey(u)) + std::to_string(level));
}

// Guns need two effect keys, ammo and fire rate, and lacking either gives an empty text. The
// upgrade scene uses that empty result to withdraw the offer.
std::string upgradeOffer(Upgrade u, int level, const Price& price) {
    auto effect = [](const std::string& key) { return VkSessionState::getGameSetting("Upgrade", key); };
    const std::string n = std::to_string(level);
    std::string text;
    if (u == Upgrade::Engine) {
        const auto e = effect("Engine" + n);
        if (!e) return "";
        text = "Engine" + n + ": +" + *e + "% hp\n";
    } else if (u == Upgrade::Fuel) {
        const auto e = effect("Fuel" + n);
        if (!e) return "";
        text = "Fuel" + n + ": +" + *e + "% capacity\n";
    } else {
        const auto ammo = effect("Ammo" + n);
        const auto rate = effect("Firerate" + n);
        if (!ammo || !rate) return "";
        text = "Guns" + n + ": +" + *ammo + "% ammo load\n+" + *rate + "% fire rate\n";
    }
    return text + "Funds " + std::to_string(price.funds) + " Gold " + std::to_string(price.gold) + "\n\n";
}

// The first three limits are inclusive and the last is not: 1200 minutes cost 3, 1599 cost 6 and
// 1600 already cost 12.
int serviceCost(int m) {
    if (m <= 300) return 0;
    if (m <= 900) return 1;
    if (m <= 1200) return 3;
    if (m < 1600) return 6;
    return 12;
}

int servicePercent(int engineMinutes) {
    // The curve's figures are not exact in float: 0.8 * 100 must stay 80, not 79.
    const float level = VkAircraft::serviceLevelInterpolator.calculate(static_cast<float>(engineMinutes));
    return static_cast<int>(std::trunc(level * 100.0f + 1e-3f));
}

} // namespace vkshop
