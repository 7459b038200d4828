#pragma once

#include "engine/core/Component.hpp"

#include <functional>

namespace engine {
class UiSlider;
}
class VkObjectFlash;
class VkPlayerPilot;

/// Ends the lessons' control highlights when the player really uses the control: the throttle and
/// the trim slider's value changes (a drag, a tap or the keys), a stick deflection the player's pilot
/// takes (the pad, the tilt, a gamepad or the arrow keys) and a step of the map's zoom. Each change
/// calls the highlight's value-changed handler, which switches an enabled flash off.
class VkControlHighlights : public engine::Component {
public:
    VkObjectFlash* throttleFlash = nullptr;
    VkObjectFlash* trimFlash = nullptr;
    VkObjectFlash* padFlash = nullptr;
    VkObjectFlash* mapFlash = nullptr;
    /// A deflection of more than this (of −1…1) on either stick axis counts as using the stick.
    static constexpr float STICK_USE = 0.2f;

    /// Listens to the sliders' value changes (either may be null).
    void watchSliders(engine::UiSlider* throttle, engine::UiSlider* trim);
    /// The pilot whose hands are read every frame (may be null).
    void watchPilot(const VkPlayerPilot* pilot) { pilot_ = pilot; }
    /// Reads the map's zoom level every frame (unset: the map flash ends only by itself).
    void watchMapZoom(std::function<int()> zoomLevel);

    void update() override;

private:
    const VkPlayerPilot* pilot_ = nullptr;
    std::function<int()> mapZoom_;
    int lastZoom_ = 0;
    bool haveZoom_ = false;
};
