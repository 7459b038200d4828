#pragma once

#include "engine/core/Component.hpp"

class VkFlightCamera;
class VkPlayerDataProvider;

/// The red arrow that points from the player's aircraft to the closest enemy, relative to the
/// aircraft's heading. It sits on a UI element (a UiRect) that it turns and hides; it is hidden in
/// padlock and tower views and while there is no enemy.
class VkIndicatorArrowController : public engine::Component {
public:
    /// The object carrying the player-data provider (a flight scene controller); set by the author.
    engine::GameObject* vkPlayerDataProvider = nullptr;
    VkPlayerDataProvider* _vkPlayerDataProvider = nullptr;
    /// Found on the main camera when missing.
    VkFlightCamera* vkCamera = nullptr;

    void start() override;
    void update() override;

    /// Whether the arrow is shown (scale 1) or hidden (scale 0).
    bool shown() const { return shown_; }
    /// Degrees on screen, clockwise from straight up (the arrow's last angle).
    float angle() const { return angle_; }

private:
    void setShown(bool on);
    bool shown_ = false;
    float angle_ = 0.0f;
};
