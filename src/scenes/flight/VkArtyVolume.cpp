/*
 * Ties a slider to a stored preference: loaded at start, shown during updates, written back on
 * destruction.
 */
#include "scenes/flight/VkArtyVolume.hpp"

#include "engine/core/Prefs.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"

#include <string>

void VkArtyVolume::start() {
    if (artyVolumeSlider) artyVolumeSlider->setValue(engine::Prefs::getFloat("ArtyVolume", 1.0f));
}

void VkArtyVolume::update() {
    // The cast cuts off the fraction: 0.756 shows as 75.
    if (artyVolumeSlider && artyVolumeValueText)
        artyVolumeValueText->setText(std::to_string(static_cast<int>(artyVolumeSlider->value() * 100.0f)));
}

void VkArtyVolume::onDestroy() {
    if (!artyVolumeSlider) return;
    // The value must be set before save() for it to be included.
    engine::Prefs::setFloat("ArtyVolume", artyVolumeSlider->value());
    engine::Prefs::save();
}
