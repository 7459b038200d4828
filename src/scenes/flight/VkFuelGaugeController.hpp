#pragma once

#include "engine/core/Component.hpp"

#include <array>

/// The fuel gauge: shows exactly one of eleven images for the account's fuel units
/// (VkPlayerSettings::Fuel): image n for 0..9 units, the last image for 10 and more.
class VkFuelGaugeController : public engine::Component {
public:
    /// fuelImage0 ... fuelImage10, set by the author.
    std::array<engine::GameObject*, 11> fuelImages{};

    void update() override;
    /// Which image a fuel value shows.
    static int imageIndex(int fuel);
};
