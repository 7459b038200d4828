/*
 * Turns real use of a control into the end of its flashing highlight. Slider changes arrive
 * through listeners, while the pilot's stick and the map zoom are polled in update(), and both
 * routes end in the same null-tolerant helper.
 */
#include "scenes/friendly/VkControlHighlights.hpp"

#include "engine/core/Ref.hpp"
#include "engine/ui/UiSlider.hpp"
#include "scenes/flight/VkPlayerPilot.hpp"
#include "world/VkObjectFlash.hpp"

#include <cmath>
#include <utility>

namespace {
void changed(VkObjectFlash* flash) {
    if (flash) flash->OnValueChanged();
}
} // namespace

void VkControlHighlights::watchSliders(engine::UiSlider* throttle, engine::UiSlider* trim) {
    // The listeners outlive nothing: they reach this component through a reference that reads as
    // null once it is destroyed.
    engine::Ref<VkControlHighlights> self(this);
    if (throttle)
        throttle->onValueChanged.addListener([self](float) {
            if (VkControlHighlights* h = self.get()) changed(h->throttleFlash);
        });
    if (trim)
        trim->onValueChanged.addListener([self](float) {
            if (VkControlHighlights* h = self.get()) changed(h->trimFlash);
        });
}

void VkControlHighlights::watchMapZoom(std::function<int()> zoomLevel) {
    mapZoom_ = std::move(zoomLevel);
    // Forgets the old reading, so the first value from a new source only sets the baseline.
    haveZoom_ = false;
}

void VkControlHighlights::update() {
    if (pilot_) {
        const VkPilotHands& h = pilot_->hands();
        // The comparison is strict: exactly 0.2 is ignored, while -0.25 counts.
        const bool stick = std::fabs(h.rightHorizontal) > STICK_USE ||
                           std::fabs(h.rightVertical) > STICK_USE || std::fabs(h.tiltX) > STICK_USE ||
                           std::fabs(h.tiltY) > STICK_USE;
        if (stick) changed(padFlash);
    }
    if (mapZoom_) {
        const int zoom = mapZoom_();
        // Steps either way count: 1 after 2 ends the flash, a repeated 2 does not.
        if (haveZoom_ && zoom != lastZoom_) changed(mapFlash);
        lastZoom_ = zoom;
        haveZoom_ = true;
    }
}
