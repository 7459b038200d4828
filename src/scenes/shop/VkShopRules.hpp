#pragma once
// The shop's figures, read from the game settings table the server sent: aircraft prices by class,
// the upgrade ladder with its prices and effects, and the service price by engine minutes. A price
// whose key the table lacks is unknown (nullopt), never a made-up value.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vkshop {

/// The fixed type order of the purchase stand and its parking places.
inline constexpr std::array<const char*, 9> TYPE_ORDER = {"PUP_TRN", "PUP",   "FOKE",  "DH2",   "ALBD3",
                                                          "SE5A",    "FOKD7", "CAMEL", "FOKDR1"};

struct Price {
    std::int32_t funds = 0;
    std::int32_t gold = 0;
    bool operator==(const Price&) const = default;
};

/// 1 for an "Early" war description, 2 for "Mid", 3 otherwise.
int priceClass(std::string_view description);
/// Cost Aircraft<class>Funds and Aircraft<class>Gold; nullopt when either is missing.
std::optional<Price> aircraftPrice(std::string_view description);

/// An upgrade kind as the request names it, with its keys in the game settings.
enum class Upgrade { Engine, Fuel, Guns };
inline constexpr std::array<Upgrade, 3> UPGRADES = {Upgrade::Engine, Upgrade::Fuel, Upgrade::Guns};
/// "ENGINE", "FUEL", "GUNS".
std::string_view kindName(Upgrade u);
/// The price key stem: "Engine", "Fuel", "Ammo".
std::string_view costKey(Upgrade u);

/// Engine, fuel and guns levels of an "e|f|g" value; nullopt unless it is three levels 1..3.
std::optional<std::array<int, 3>> upgradeLevels(std::string_view value);
/// The level that can be bought after `level`, or -1 past the top (3).
int nextLevel(int level);
/// Cost <stem><level>Funds and ...Gold; nullopt when a key is missing or `level` is not 2 or 3.
std::optional<Price> upgradePrice(Upgrade u, int level);
/// The panel lines of an available next level ("Engine2: +10% hp\n..."); empty when an effect key
/// is missing.
std::string upgradeOffer(Upgrade u, int level, const Price& price);

/// Gold of a service after `engineMinutes`: 0 (none needed) up to 300, then 1, 3, 6 and 12.
int serviceCost(int engineMinutes);
/// The airframe's condition in whole percent after `engineMinutes` (the aircraft's service curve).
int servicePercent(int engineMinutes);

} // namespace vkshop
