/*
 * Places and aims the flight camera and publishes its mode to the aircraft presentation.
 * lateUpdate() handles the cloud overlay, the stick smoothing, the field of view and the two views
 * from the seat; fixedUpdate() moves the tower, orbit and chase views and then applies the ground
 * limit. The smoothed stick values are shared by both paths: they pan the cockpit and chase views
 * and zoom the padlock. Clouds must add their distances before lateUpdate(), which uses up the
 * list.
 */
#include "scenes/flight/VkCamera.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ScreenOverlay.hpp"
#include "engine/ui/VirtualStick.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkAircraftPresentation.hpp"
#include "session/VkPlayerSettings.hpp"

#include <algorithm>
#include <cmath>

// The mode is published as a plain number, so both sets of constants must agree; a mismatch stops
// the build.
static_assert(VkAircraftPresentation::VIEW_COCKPIT == CAMERA_MODE_COCKPIT);
static_assert(VkAircraftPresentation::VIEW_PADLOCK == CAMERA_MODE_PADLOCK);

namespace {

const float CLOUD_X[2] = {75.0f, 175.0f};
const float CLOUD_Y[2] = {255.0f, 0.0f};
const engine::Vec3 WORLD_UP(0.0f, 1.0f, 0.0f);
const engine::Vec3 WORLD_RIGHT(1.0f, 0.0f, 0.0f);

// A null stick counts as idle, so the optional sticks need no check of their own.
bool stickActive(const engine::VirtualStick* s) {
    return s && (s->horizontal() != 0.0f || s->vertical() != 0.0f);
}

} // namespace

VkCamera::VkCamera() : cloudDistanceInterpolator(CLOUD_X, CLOUD_Y) {}

void VkCamera::awake() {
    // An overlay already assigned is kept. If none is found the pointer stays null and the overlay
    // step is skipped.
    if (!cloudRawImage)
        if (engine::GameObject* o = scene().find("CloudRawImage"))
            cloudRawImage = o->getComponent<engine::ScreenOverlay>();
    VkAircraftPresentation::mainCameraMode = _cameraMode;
}

void VkCamera::onDestroy() {
    // These statics outlive the camera, so they are put back for whatever scene follows.
    VkAircraftPresentation::mainCameraMode = CAMERA_MODE_CHASE;
    VkAircraftPresentation::padlockLooksOut = false;
}

void VkCamera::SetCameraMode(int mode) {
    _cameraMode = mode;
    // placePadlock() works this flag out only while the padlock is on; without the reset, another
    // view would inherit its last result.
    VkAircraftPresentation::padlockLooksOut = false;
    VkAircraftPresentation::mainCameraMode = mode;
}

void VkCamera::SetCameraModeOrbit(engine::Vec3 targetPosition, float, float) {
    orbitPosition = targetPosition;
    SetCameraMode(CAMERA_MODE_ORBIT);
}

// The pilot position is in the aircraft's own axes and is rotated into the world. Without a model
// the seat is the aircraft's origin; without a source it is the camera's present position.
engine::Vec3 VkCamera::seatPosition() const {
    engine::GameObject* source = _objectSource.get();
    if (!source) return transform().position();
    engine::Vec3 pilot(0.0f);
    if (auto* aircraft = source->getComponent<VkAircraft>())
        if (aircraft->vkAircraftModel) pilot = aircraft->vkAircraftModel->pilotPosition;
    return source->transform().position() + source->transform().rotation() * pilot;
}

void VkCamera::aim(engine::Vec3 at, engine::Vec3 up) {
    const engine::Vec3 look = at - transform().position();
    // A target at the camera's own position gives no direction, so the old rotation stays.
    if (glm::length(look) > 1e-6f) transform().setRotation(engine::lookRotation(look, up));
}

// ---- after all frame updates -------------------------------------------------------------------

void VkCamera::lateUpdate() {
    // _cameraMode is public and can be changed without SetCameraMode(), so it is published again
    // here.
    VkAircraftPresentation::mainCameraMode = _cameraMode;
    updateCloudOverlay();
    // Must come before the field of view and the cockpit placement, which read the smoothed
    // values.
    smoothViewStick();
    updateFieldOfView();
    if (_cameraMode == CAMERA_MODE_COCKPIT) placeCockpit();
    if (_cameraMode == CAMERA_MODE_PADLOCK) placePadlock();
}

void VkCamera::updateCloudOverlay() {
    if (!cloudRawImage) return;
    if (!cloudDistance.empty()) {
        // Sorting brings the nearest cloud to the front; the order is of no further use, as the
        // list is emptied below.
        std::sort(cloudDistance.begin(), cloudDistance.end());
        // A fifth of the new value is blended in per frame. With a cloud at 75 (alpha 255), the
        // alpha goes from 0 to 51, then to 91.8.
        cloudCurrentAlpha =
            cloudDistanceInterpolator.calculate(cloudDistance.front()) * 0.2f + cloudCurrentAlpha * 0.8f;
        const int alpha = static_cast<int>(cloudCurrentAlpha) & 0xff;
        engine::Color c = cloudRawImage->color;
        // The image keeps its own colour in 8-bit steps; only its alpha follows the cloud.
        c.r = std::round(c.r * 255.0f) / 255.0f;
        c.g = std::round(c.g * 255.0f) / 255.0f;
        c.b = std::round(c.b * 255.0f) / 255.0f;
        c.a = static_cast<float>(alpha) / 255.0f;
        cloudRawImage->color = c;
    } else {
        // Out of the clouds the alpha winds down, but the picture keeps what it showed last.
        cloudCurrentAlpha = cloudCurrentAlpha > 0.1f ? cloudCurrentAlpha * 0.8f : 0.0f;
    }
    // Emptied so that the next frame counts only clouds that report again.
    cloudDistance.clear();
}

void VkCamera::smoothViewStick() {
    bool any = false;
    if (stickActive(joystickView)) {
        any = true;
        // Moves 5% of the way per frame. Held at full deflection, this stick settles at 144° of
        // pan and 108° of tilt.
        currentJoystickH = currentJoystickH * 0.95f + joystickView->horizontal() * 0.8f * 180.0f * 0.05f;
        currentJoystickV = currentJoystickV * 0.95f + joystickView->vertical() * 0.6f * 180.0f * 0.05f;
    }
    // The extra sticks lack the 0.8 and 0.6 factors and so reach 180° both ways. Sticks used
    // together apply their steps one after another.
    for (engine::VirtualStick* extra :
         {joystickViewExPadStd, joystickViewExPadAdv, joystickViewExTiltStd, joystickViewExTiltAdv}) {
        if (!stickActive(extra)) continue;
        any = true;
        currentJoystickH = currentJoystickH * 0.95f + extra->horizontal() * 180.0f * 0.05f;
        currentJoystickV = currentJoystickV * 0.95f + extra->vertical() * 180.0f * 0.05f;
    }
    if (any) return;
    // With the sticks idle, the pan fades by 5% a frame until it is within 0.01.
    if (std::abs(currentJoystickH) > 0.01f) currentJoystickH *= 0.95f;
    // The padlock zoom stays where it was dragged.
    if (std::abs(currentJoystickV) > 0.01f && _cameraMode != CAMERA_MODE_PADLOCK) currentJoystickV *= 0.95f;
}

void VkCamera::updateFieldOfView() {
    auto* camera = gameObject().getComponent<engine::Camera>();
    if (!camera) return;
    // A tilt value of 50 widens the padlock view by 20°; the clamp keeps the result between 5° and
    // 130°.
    if (_cameraMode == CAMERA_MODE_PADLOCK)
        camera->fieldOfView =
            std::clamp(currentJoystickV * 0.4f + VkPlayerSettings::cameraPadlockFov, 5.0f, 130.0f);
    else if (_cameraMode == CAMERA_MODE_ORBIT)
        camera->fieldOfView = 50.0f;
    else
        camera->fieldOfView = VkPlayerSettings::cameraFov;
}

void VkCamera::placeCockpit() {
    engine::GameObject* source = _objectSource.get();
    if (!source) return;
    const engine::Vec3 p = seatPosition();
    const engine::Vec3 u = source->transform().up();
    engine::Vec3 look = source->transform().forward();
    // Remainders of up to 1° are ignored, so a fading stick ends in a view straight along the
    // nose.
    if (std::abs(currentJoystickH) > 1.0f || std::abs(currentJoystickV) > 1.0f)
        look = engine::angleAxis(currentJoystickH, WORLD_UP) *
               engine::angleAxis(-0.5f * currentJoystickV, WORLD_RIGHT) * look;
    // Applied after the pan, so looking back reverses the panned direction.
    if (lookBack) look = engine::angleAxis(180.0f, u) * look;
    // aim() measures from the camera's position, so the position has to be set first.
    transform().setPosition(p);
    aim(p + look, u);
}

void VkCamera::placePadlock() {
    engine::GameObject* source = _objectSource.get();
    if (!source) return;
    const engine::Vec3 p = seatPosition();
    transform().setPosition(p);
    engine::GameObject* target = objectTarget.get();
    // Without a target the view follows the nose, which also gives an angle of zero for the test
    // below.
    const engine::Vec3 at = target ? target->transform().position() : p + source->transform().forward();
    aim(at, source->transform().up());
    // Beyond this angle off the nose the cockpit walls and wings would hide the target.
    const float cosOff = glm::dot(engine::safeNormalize(at - p), source->transform().forward());
    // The cosine falls as the angle grows, so a smaller cosine means a target further off the
    // nose.
    VkAircraftPresentation::padlockLooksOut = cosOff < std::cos(glm::radians(PADLOCK_LOOK_OUT_DEG));
}

// ---- every physics step ------------------------------------------------------------------------

void VkCamera::fixedUpdate() {
    if (_cameraMode == CAMERA_MODE_TOWER) placeTower();
    if (_cameraMode == CAMERA_MODE_ORBIT) placeOrbit();
    if (_cameraMode == CAMERA_MODE_CHASE) placeChase();
    // Runs after the placing, so it corrects the position just set.
    if (_cameraMode != CAMERA_MODE_ORBIT) keepAboveGround();
}

void VkCamera::placeTower() {
    engine::GameObject* source = _objectSource.get();
    if (!source) return;
    const engine::Transform& s = source->transform();
    // The point stays put while the aircraft is within 150 units, then jumps ahead of it: 80 + 9 =
    // 89 units along the nose and 9 to the side. That is about 89.5 away, so the aircraft can
    // approach and pass before the next jump.
    if (glm::distance(s.position(), towerPosition) > 150.0f)
        towerPosition = s.position() + s.forward() * 80.0f + (s.rotation() * engine::Vec3(1, 0, 1)) * 9.0f;
    transform().setPosition(towerPosition);
    aim(s.position(), WORLD_UP);
}

void VkCamera::placeOrbit() {
    const engine::Vec3 fromCentre = transform().position() - orbitPosition;
    const float d = glm::length(fromCentre);
    // At the centre there is no direction to turn, and the division below would fail.
    if (d < 1e-5f) return;
    // Turning about the vertical keeps both distance and height; at 0.1° a step, a full circle
    // takes 3600 steps.
    transform().setPosition(orbitPosition + engine::angleAxis(-orbitAngle, WORLD_UP) * (fromCentre / d) * d);
    aim(orbitPosition, WORLD_UP);
}

void VkCamera::placeChase() {
    engine::GameObject* source = _objectSource.get();
    if (!source) return;
    const engine::Transform& s = source->transform();
    const engine::Vec3 src = s.position();
    const float lift = aimFraming ? aimFramingLift : 0.0f;
    // With the default offset this is 10 units behind the aircraft and 1 above it, in its own
    // axes.
    const engine::Vec3 c = src + s.forward() * offset.z + s.up() * (offset.y + lift);
    const engine::Vec3 cam = transform().position();
    if (std::abs(currentJoystickH) <= 1.0f && std::abs(currentJoystickV) <= 1.0f) {
        // Covers 5% of the gap per physics step, so the camera trails: 100 units away, it moves 5.
        transform().setPosition(c * 0.05f + cam * 0.95f);
        // Framing looks at a point ahead of the aircraft instead of at the aircraft, and applies
        // only while the view is not panned.
        if (aimFraming) {
            aim(src + s.forward() * aimFramingDistance, WORLD_UP);
            return;
        }
    } else {
        const engine::Vec3 d = engine::safeNormalize(c - src);
        // The half turn makes up for the negative offset.z used below, which flips the direction
        // again; without it the camera would swing round to the front. A pan of 60° moves the
        // camera 90° round the aircraft.
        const engine::Vec3 turned = engine::angleAxis(currentJoystickH * 1.5f + 180.0f, WORLD_UP) * d;
        const engine::Vec3 axis = engine::safeNormalize(glm::cross(turned, WORLD_UP));
        // A vertical direction leaves no axis to tilt about, so the tilt is skipped.
        const engine::Vec3 d2 =
            glm::length(axis) > 0.0f ? engine::angleAxis(currentJoystickV * 0.7f, axis) * turned : turned;
        const engine::Vec3 c2 = src + d2 * offset.z + engine::Vec3(0.0f, offset.y, 0.0f);
        // Follows at 10% a step, twice the rate of the unpanned view.
        transform().setPosition(c2 * 0.1f + cam * 0.9f);
    }
    aim(src, WORLD_UP);
}

void VkCamera::keepAboveGround() {
    --terrainSampleCounter;
    // The ground is probed only when the counter drops below zero: a count of 2 means a probe on
    // the third step from now. Between probes the last height and distance stand.
    if (terrainSampleCounter < 0) {
        // Starting 1000 units up lets the ray meet the ground even if the camera is beneath it.
        const engine::Vec3 origin = transform().position() + engine::Vec3(0.0f, 1000.0f, 0.0f);
        if (auto hit = engine::Physics::raycast(scene(), origin, engine::Vec3(0.0f, -1.0f, 0.0f))) {
            const std::string tag = hit->gameObject ? hit->gameObject->tag : std::string();
            if (tag == "water" || tag == "terrain") {
                groundSeen_ = true;
                terrainHeight = hit->point.y;
                terrainDistance = transform().position().y - terrainHeight;
                // The closer the ground, the sooner the next probe: at 10 units the count is 10,
                // above 40 it is at least 250 plus a random part.
                if (terrainDistance < 3.0f)
                    terrainSampleCounter = 0;
                else if (terrainDistance < 5.0f)
                    terrainSampleCounter = 2;
                else if (terrainDistance < 20.0f)
                    terrainSampleCounter = 10;
                else if (terrainDistance < 40.0f)
                    terrainSampleCounter = 100;
                else
                    terrainSampleCounter = 250 + engine::Random::range(0, 100);
            } else {
                // Something else, such as an object above the camera, was hit first, so the probe
                // is repeated on the next step.
                terrainSampleCounter = 0;
            }
        }
    }
    // Without ground seen yet (a scene with no terrain) there is nothing to keep above.
    if (groundSeen_ && terrainDistance < 0.5f) {
        // With ground at 12 and the camera at 12.2, it is lifted to 12.5. The stored distance is
        // corrected too, so the lift is not repeated on old data, and the zero count brings a
        // probe on the next step.
        engine::Vec3 p = transform().position();
        p.y = terrainHeight + 0.5f;
        transform().setPosition(p);
        terrainDistance = 0.5f;
        terrainSampleCounter = 0;
    }
}
