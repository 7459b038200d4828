/*
 * Sets the listener's volume from the preference at the start and from the slider in each update,
 * then stores it on destruction if the slider was moved.
 */
#include "scenes/settings/VkMasterVolume.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/model/VkInterpolator.hpp"

#include <cmath>

namespace {

const float kSlider[] = {0.0f, 1.0f};
const float kVolume[] = {0.0f, VkMasterVolume::MAX_VOLUME};

} // namespace

float VkMasterVolume::forward(float slider) {
    static VkInterpolator table(kSlider, kVolume);
    return table.calculate(slider);
}

float VkMasterVolume::backward(float volume) {
    static VkInterpolator table(kVolume, kSlider);
    return table.calculate(volume);
}

void VkMasterVolume::start() {
    const float volume = engine::Prefs::getFloat("MasterVolume", DEFAULT_VOLUME);
    engine::AudioListener::setVolume(volume);
    if (masterVolumeSlider) {
        // The value is set silently and before the listener is added, so loading it does not count
        // as a move.
        masterVolumeSlider->setValueWithoutNotify(backward(volume));
        masterVolumeSlider->onValueChanged.addListener([this](float) { moved_ = true; });
    }
}

void VkMasterVolume::update() {
    if (!masterVolumeSlider) return;
    const float volume = forward(masterVolumeSlider->value());
    engine::AudioListener::setVolume(volume);
    // The 0.001 added before truncation absorbs float error: 56.9999 shows as 57, not 56.
    if (masterVolumeValueText)
        masterVolumeValueText->setText(
            std::to_string(static_cast<int>(std::trunc(backward(volume) * 100.0f + 1e-3f))));
}

void VkMasterVolume::onDestroy() {
    // Without a move the preference stays unwritten.
    if (!moved_ || !masterVolumeSlider) return;
    engine::Prefs::setFloat("MasterVolume", forward(masterVolumeSlider->value()));
    engine::Prefs::save();
}
