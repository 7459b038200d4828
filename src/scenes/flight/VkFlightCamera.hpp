#pragma once

#include "scenes/flight/VkCameraModes.hpp"

#include <string>

namespace engine {
class GameObject;
class VirtualStick;
} // namespace engine

/// What the flight scenes ask of the flight camera on the main camera object: its view, the
/// cockpit's look-back, the followed aircraft and the padlock target, and the view stick that pans
/// it. The flight camera component implements it; scenes find it on the main camera's object.
class VkFlightCamera {
public:
    virtual ~VkFlightCamera() = default;

    virtual int GetCameraMode() const = 0;
    virtual void SetCameraMode(int mode) = 0;
    virtual std::string GetCameraModeName() const { return cameraModeName(GetCameraMode()); }
    virtual void NextCombatCameraMode() { SetCameraMode(nextCombatCameraMode(GetCameraMode())); }

    /// The cockpit view looks backwards.
    virtual bool getLookBack() const = 0;
    virtual void setLookBack(bool lookBack) = 0;

    /// The followed aircraft's object (null for none).
    virtual void setObjectSource(engine::GameObject* source) = 0;
    virtual engine::GameObject* getObjectSource() const = 0;
    /// The padlock target's object (null: the padlock view looks straight ahead).
    virtual void setObjectTarget(engine::GameObject* target) = 0;
    virtual engine::GameObject* getObjectTarget() const = 0;

    /// The drag area that pans the view; its input can be forced (null when the scene has none).
    virtual engine::VirtualStick* getJoystickView() const = 0;
};
