#pragma once

#include "engine/core/Component.hpp"

namespace engine {
class UiSlider;
class UiText;
} // namespace engine

/// The artillery volume slider (0..1): starts from the preference "ArtyVolume" (default 1), shows
/// the value x 100 as a whole number, and stores the value back when it goes away.
class VkArtyVolume : public engine::Component {
public:
    engine::UiSlider* artyVolumeSlider = nullptr;
    engine::UiText* artyVolumeValueText = nullptr;

    void start() override;
    void update() override;
    void onDestroy() override;
};
