#pragma once

#include "engine/core/Component.hpp"

namespace engine {
class UiSlider;
class UiText;
} // namespace engine

/// The master volume on the sound page: the slider's whole range covers volumes 0...0.3 and the
/// label shows 0...100. The volume is stored under "MasterVolume" when the page goes away, and only
/// when the player moved the slider (the stored value stands otherwise, whatever its default).
class VkMasterVolume : public engine::Component {
public:
    static constexpr float MAX_VOLUME = 0.3f;
    static constexpr float DEFAULT_VOLUME = 0.2f;

    engine::UiSlider* masterVolumeSlider = nullptr;
    engine::UiText* masterVolumeValueText = nullptr;

    /// Slider 0...1 to volume 0...0.3 and back, clamped at the ends.
    static float forward(float slider);
    static float backward(float volume);

    void start() override;
    void update() override;
    void onDestroy() override;

    bool moved() const { return moved_; }

private:
    bool moved_ = false;
};
