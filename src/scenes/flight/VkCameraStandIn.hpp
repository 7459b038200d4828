#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"
#include "scenes/flight/VkFlightCamera.hpp"

namespace engine {
class VirtualStick;
}

/// A plain flight camera for scenes that have no full camera component yet: it keeps the view
/// state the scenes switch (mode, look-back, source, target) and places its object simply — behind
/// the source in chase view, at the source in cockpit and padlock views (looking ahead, back or at
/// the target), at a fixed point in tower view.
class VkCameraStandIn : public engine::Component, public VkFlightCamera {
public:
    int _cameraMode = CAMERA_MODE_CHASE;
    bool lookBack = false;
    /// Chase position in the source's axes (y up, z along the nose).
    engine::Vec3 offset{0.0f, 1.0f, -10.0f};
    engine::Vec3 towerPosition{0.0f};
    engine::VirtualStick* joystickView = nullptr;

    int GetCameraMode() const override { return _cameraMode; }
    void SetCameraMode(int mode) override { _cameraMode = mode; }
    bool getLookBack() const override { return lookBack; }
    void setLookBack(bool b) override { lookBack = b; }
    void setObjectSource(engine::GameObject* source) override { _objectSource = source; }
    engine::GameObject* getObjectSource() const override { return _objectSource.get(); }
    void setObjectTarget(engine::GameObject* target) override { objectTarget = target; }
    engine::GameObject* getObjectTarget() const override { return objectTarget.get(); }
    engine::VirtualStick* getJoystickView() const override { return joystickView; }

    void lateUpdate() override;

private:
    engine::Ref<engine::GameObject> _objectSource;
    engine::Ref<engine::GameObject> objectTarget;
};
