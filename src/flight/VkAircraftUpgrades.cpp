// The player's bought upgrades and the engine's service level applied to the aircraft's model.
#include "flight/VkAircraft.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

// Yields nothing when the "Upgrade" section or the key is missing, or when the text does not start
// with a number. Parsing stops at the first character that does not belong to the number, so "10%"
// reads as 10.
std::optional<float> settingNumber(std::string_view key) {
    const auto section = VkSessionState::gameSettings.find("Upgrade");
    if (section == VkSessionState::gameSettings.end()) return std::nullopt;
    const auto it = section->second.find(std::string(key));
    if (it == section->second.end()) return std::nullopt;
    float v = 0.0f;
    const std::string& text = it->second;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc()) return std::nullopt;
    return v;
}

// "engine|fuel|guns", each 1...3; an unreadable level counts as 1.
int level(std::string_view levels, int index) {
    // Each pass cuts off one field with its bar: for index 2, "3|2|1" becomes "2|1" and then "1".
    // A text with too few fields, such as an empty one, gives level 1.
    for (int i = 0; i < index; ++i) {
        const auto bar = levels.find('|');
        if (bar == std::string_view::npos) return 1;
        levels.remove_prefix(bar + 1);
    }
    int v = 1;
    const auto end = levels.find('|');
    const std::string_view field = levels.substr(0, end);
    if (std::from_chars(field.data(), field.data() + field.size(), v).ec != std::errc()) return 1;
    return v;
}

} // namespace

// Changes the model in place, so it expects stock values: a second call on the same model would
// raise them again.
void VkAircraft::applieUpgrades() {
    if (!vkAircraftModel) return;
    VkAircraftModel& m = *vkAircraftModel;
    const std::string& current = VkPlayerSettings::CurrentAircraft;
    const auto entry = VkPlayerSettings::AircraftUpgrades.find(current);
    const std::string levels = entry == VkPlayerSettings::AircraftUpgrades.end() ? "" : entry->second;
    const int engineLevel = level(levels, 0);
    const int fuelLevel = level(levels, 1);
    const int gunsLevel = level(levels, 2);
    auto pct = [](std::string_view key) { return settingNumber(key).value_or(0.0f); };

    // The levels build on each other: with "Engine2" and "Engine3" both at 10, a level 3 engine
    // gets 1.1 x 1.1 = 1.21 times the power. A missing setting counts as 0 and leaves the value
    // alone.
    if (engineLevel >= 2) m.maxThrustHp *= 1.0f + pct("Engine2") / 100.0f;
    if (engineLevel >= 3) m.maxThrustHp *= 1.0f + pct("Engine3") / 100.0f;
    if (fuelLevel >= 2) m.maxFuel *= 1.0f + pct("Fuel2") / 100.0f;
    if (fuelLevel >= 3) m.maxFuel *= 1.0f + pct("Fuel3") / 100.0f;
    if (gunsLevel >= 2) {
        // The cast drops the fraction, so 97 rounds and 10 percent give 106, and level 3 starts
        // from that whole number. The fire rate setting is no percentage: it is subtracted from
        // the delay directly.
        m.maxAmmo = static_cast<int>((1.0f + pct("Ammo2") / 100.0f) * static_cast<float>(m.maxAmmo));
        m.fireRateDelay -= static_cast<int>(pct("Firerate2"));
    }
    if (gunsLevel >= 3) {
        m.maxAmmo = static_cast<int>((1.0f + pct("Ammo3") / 100.0f) * static_cast<float>(m.maxAmmo));
        m.fireRateDelay -= static_cast<int>(pct("Firerate3"));
    }
    // An aircraft without an entry gets one with 0 minutes, so the service level below can be
    // worked out for it too.
    auto minutes = VkPlayerSettings::engineMinutes.find(current);
    if (minutes == VkPlayerSettings::engineMinutes.end())
        minutes = VkPlayerSettings::engineMinutes.emplace(current, 0).first;
    m.serviceLevel = serviceLevelInterpolator.calculate(static_cast<float>(minutes->second));
}
