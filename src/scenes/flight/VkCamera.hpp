#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"
#include "flight/model/VkInterpolator.hpp"
#include "scenes/flight/VkCameraModes.hpp"
#include "scenes/flight/VkFlightCamera.hpp"

#include <string>
#include <vector>

namespace engine {
class GameObject;
class ScreenOverlay;
class VirtualStick;
} // namespace engine

/// The flight camera on the main camera object of every flight scene (and the briefings' orbit
/// view). It places and aims its object in five views: chase (behind the followed aircraft),
/// cockpit (from the pilot's seat, panned by the view stick, optionally looking back), padlock
/// (from the seat, locked on `objectTarget`, zoomed by the stick), tower (a point ahead of the
/// aircraft that it flies past) and orbit (circling `orbitPosition` at 0.1° per physics step).
/// Except in orbit view it keeps 0.5 units above the ground ("terrain" or "water"), and it darkens
/// the screen through `cloudRawImage` by the nearest cloud that reported itself this frame.
class VkCamera : public engine::Component, public VkFlightCamera {
public:
    static constexpr int CAMERA_MODE_CHASE = ::CAMERA_MODE_CHASE;
    static constexpr int CAMERA_MODE_COCKPIT = ::CAMERA_MODE_COCKPIT;
    static constexpr int CAMERA_MODE_TOWER = ::CAMERA_MODE_TOWER;
    static constexpr int CAMERA_MODE_PADLOCK = ::CAMERA_MODE_PADLOCK;
    static constexpr int CAMERA_MODE_ORBIT = ::CAMERA_MODE_ORBIT;

    VkCamera();

    int _cameraMode = CAMERA_MODE_CHASE;
    bool lookBack = false;
    /// Chase position in the aircraft's axes: y up, z along the nose (negative = behind).
    engine::Vec3 offset{0.0f, 1.0f, -10.0f};
    engine::Vec3 towerPosition{0.0f};
    engine::Ref<engine::GameObject> objectTarget;
    engine::Ref<engine::GameObject> _objectSource;
    /// The drag area that pans (chase, cockpit) and zooms (padlock) the view; optional.
    engine::VirtualStick* joystickView = nullptr;
    /// Extra view sticks of the four control layouts; optional.
    engine::VirtualStick* joystickViewExPadStd = nullptr;
    engine::VirtualStick* joystickViewExPadAdv = nullptr;
    engine::VirtualStick* joystickViewExTiltStd = nullptr;
    engine::VirtualStick* joystickViewExTiltAdv = nullptr;
    /// Smoothed pan (horizontal) and tilt or zoom (vertical) of the view, degrees.
    float currentJoystickH = 0.0f;
    float currentJoystickV = 0.0f;
    engine::Vec3 orbitPosition{0.0f};
    /// Orbit step per physics step, degrees.
    float orbitAngle = 0.1f;
    /// Physics steps until the next ground probe; the ground height under the camera and the
    /// camera's height above it.
    int terrainSampleCounter = 0;
    float terrainHeight = 0.0f;
    float terrainDistance = 0.0f;
    /// The full-screen cloud overlay; optional (found as "CloudRawImage" when not set).
    engine::ScreenOverlay* cloudRawImage = nullptr;
    /// Distances of the clouds that reported themselves this frame (each cloud nearer than 150).
    std::vector<float> cloudDistance;
    /// Overlay alpha (0..255) by the nearest cloud's distance: 75 -> 255, 175 -> 0.
    VkInterpolator cloudDistanceInterpolator;
    /// Smoothed overlay alpha, 0..255.
    float cloudCurrentAlpha = 0.0f;

    void setObjectSource(engine::GameObject* source) override { _objectSource = source; }
    engine::GameObject* getObjectSource() const override { return _objectSource.get(); }
    void setObjectTarget(engine::GameObject* target) override { objectTarget = target; }
    engine::GameObject* getObjectTarget() const override { return objectTarget.get(); }
    engine::VirtualStick* getJoystickView() const override { return joystickView; }
    bool getLookBack() const override { return lookBack; }
    void setLookBack(bool b) override { lookBack = b; }

    int GetCameraMode() const override { return _cameraMode; }
    void SetCameraMode(int mode) override;
    std::string GetCameraModeName() const override { return cameraModeName(_cameraMode); }
    /// Chase -> cockpit, cockpit -> padlock, any other view -> chase.
    void NextCombatCameraMode() override { SetCameraMode(nextCombatCameraMode(_cameraMode)); }
    /// Orbit view round `targetPosition`; distance and speed are not used (the view keeps the
    /// camera's present distance and turns at `orbitAngle`).
    void SetCameraModeOrbit(engine::Vec3 targetPosition, float distance, float speed);

    /// Where the cockpit and padlock views sit: the followed aircraft's pilot position in the world.
    engine::Vec3 seatPosition() const;

    void awake() override;
    void fixedUpdate() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void updateCloudOverlay();
    void smoothViewStick();
    void updateFieldOfView();
    void placeCockpit();
    void placePadlock();
    void placeTower();
    void placeOrbit();
    void placeChase();
    void keepAboveGround();
    void aim(engine::Vec3 at, engine::Vec3 up);

    bool groundSeen_ = false;
};
