/*
 * Each update turns on the image that matches the fuel count and turns the others off, passing
 * over slots left null.
 */
#include "scenes/flight/VkFuelGaugeController.hpp"

#include "engine/core/GameObject.hpp"
#include "session/VkPlayerSettings.hpp"

int VkFuelGaugeController::imageIndex(int fuel) {
    return fuel >= 0 && fuel <= 9 ? fuel : 10;
}

void VkFuelGaugeController::update() {
    const int shown = imageIndex(VkPlayerSettings::Fuel);
    for (int i = 0; i < static_cast<int>(fuelImages.size()); ++i)
        if (fuelImages[i]) fuelImages[i]->setActive(i == shown);
}
