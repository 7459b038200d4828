/*
 * Checks how the camera follows an object in its chase, cockpit, padlock, tower and orbit views,
 * and how device tilt is turned into smoothed axes. A camera case sets a mode and feeds in stick
 * input, a target, ground or cloud distances, then runs fixed steps and reads the camera's
 * position and direction, the lens or the overlay. Much of the expected behaviour is counted in
 * steps, so the results depend on the step length. The player's fields of view, the shared camera
 * mode and the tilt values are static and outlive a case, so they are set or put back explicitly.
 */
#include "scenes/flight/VkCamera.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ScreenOverlay.hpp"
#include "engine/ui/VirtualStick.hpp"
#include "flight/VkAircraftPresentation.hpp"
#include "scenes/flight/VkDeviceRotation.hpp"
#include "session/VkPlayerSettings.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vec3;

constexpr float DT = 0.02f;

/// A followed object flying north at 100 units height, the main camera with its VkCamera and a
/// view stick, and nothing else (ground is added by the cases that need it).
class CameraScene : public ::testing::Test {
protected:
    // Also called from inside a case to start over: it loads another empty scene and points every
    // member at the new objects. The fields of view are static, so they are written here again.
    void SetUp() override {
        VkPlayerSettings::cameraFov = 60.0f;
        VkPlayerSettings::cameraPadlockFov = 60.0f;
        scene = &engine.loadEmptyScene("CameraTest");
        source = &scene->createObject("Aircraft");
        source->transform().setPosition(Vec3(0.0f, 100.0f, 0.0f));
        engine::GameObject& cam = scene->createObject("Main Camera");
        cam.tag = "MainCamera";
        lens = &cam.addComponent<engine::Camera>();
        camera = &cam.addComponent<VkCamera>();
        camera->setObjectSource(source);
        stick = &scene->createObject("ViewStick").addComponent<engine::VirtualStick>();
        camera->joystickView = stick;
        cam.transform().setPosition(Vec3(0.0f, 101.0f, -10.0f));
    }
    void TearDown() override { VkAircraftPresentation::mainCameraMode = 0; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.tick(DT);
    }
    Vec3 cameraPosition() const { return camera->transform().position(); }
    // The box is 10 high and centred 5 below the wanted surface, so its upper face lies at top:
    // for 150 the centre is at 145.
    void ground(const char* tag, float top) {
        engine::GameObject& g = scene->createObject("Ground");
        g.tag = tag;
        g.transform().setPosition(Vec3(0.0f, top - 5.0f, 0.0f));
        g.addComponent<engine::BoxCollider>(Vec3(5000.0f, 10.0f, 5000.0f));
    }

    engine::Engine engine;
    engine::Scene* scene = nullptr;
    engine::GameObject* source = nullptr;
    engine::Camera* lens = nullptr;
    VkCamera* camera = nullptr;
    engine::VirtualStick* stick = nullptr;
};

TEST(VkCameraModes, NextCombatViewAndNames) {
    struct Case {
        int from, next;
        const char* name;
    };
    // Chase, cockpit and padlock form a ring. Tower, orbit and the undefined value 7 all lead to
    // chase, so the step always lands on a combat view.
    const Case cases[] = {
        {VkCamera::CAMERA_MODE_CHASE, VkCamera::CAMERA_MODE_COCKPIT, "CAMERA_MODE_CHASE"},
        {VkCamera::CAMERA_MODE_COCKPIT, VkCamera::CAMERA_MODE_PADLOCK, "CAMERA_MODE_COCKPIT"},
        {VkCamera::CAMERA_MODE_PADLOCK, VkCamera::CAMERA_MODE_CHASE, "CAMERA_MODE_PADLOCK"},
        {VkCamera::CAMERA_MODE_TOWER, VkCamera::CAMERA_MODE_CHASE, "CAMERA_MODE_TOWER"},
        {VkCamera::CAMERA_MODE_ORBIT, VkCamera::CAMERA_MODE_CHASE, "CAMERA_MODE_ORBIT"},
        {7, VkCamera::CAMERA_MODE_CHASE, "CAMERA_MODE_UNKNOWN"}};
    for (const Case& c : cases) {
        // This camera belongs to no object or scene, so the mode methods called here have to work
        // without either.
        VkCamera cam;
        cam.SetCameraMode(c.from);
        EXPECT_EQ(cam.GetCameraModeName(), c.name);
        cam.NextCombatCameraMode();
        EXPECT_EQ(cam.GetCameraMode(), c.next) << c.name;
        EXPECT_EQ(VkAircraftPresentation::mainCameraMode, c.next) << "the aircraft see the view";
    }
    VkAircraftPresentation::mainCameraMode = 0;
}

TEST_F(CameraScene, PadlockFieldOfViewStaysWithinItsLimits) {
    struct Case {
        float drag, padlockFov;
        int frames;
        float minFov, maxFov;
    };
    // A held drag settles the zoom at +-108 degrees of tilt, +-43.2 degrees of field of view.
    const Case cases[] = {{1.0f, 60.0f, 300, 103.1f, 103.2f}, {-1.0f, 60.0f, 300, 16.8f, 16.9f},
                          {-1.0f, 10.0f, 300, 5.0f, 5.0f},    {1.0f, 125.0f, 300, 130.0f, 130.0f},
                          {0.0f, 60.0f, 10, 60.0f, 60.0f},    {0.5f, 60.0f, 3, 60.0f, 130.0f}};
    for (const Case& c : cases) {
        // The tilt is kept while in padlock, so without this reset each case would start from
        // where the last drag ended. Full drag from 60 settles at 60 + 43.2 = 103.2 or 60 - 43.2 =
        // 16.8; from 10 the sum is -33.2 and is held at 5, and from 125 it is 168.2 and is held at
        // 130.
        camera->currentJoystickV = 0.0f;
        VkPlayerSettings::cameraPadlockFov = c.padlockFov;
        camera->SetCameraMode(VkCamera::CAMERA_MODE_PADLOCK);
        stick->setForcedInput(engine::Vec2(0.0f, c.drag));
        for (int i = 0; i < c.frames; ++i) {
            frames(1);
            ASSERT_GE(lens->fieldOfView, 5.0f);
            ASSERT_LE(lens->fieldOfView, 130.0f);
        }
        EXPECT_GE(lens->fieldOfView, c.minFov - 1e-3f) << c.drag << " " << c.padlockFov;
        EXPECT_LE(lens->fieldOfView, c.maxFov + 1e-3f) << c.drag << " " << c.padlockFov;
    }
    // Released, the padlock zoom stays where it was dragged; other views use their own fields of view.
    stick->setForcedInput(engine::Vec2(0.0f));
    const float zoom = camera->currentJoystickV;
    frames(50);
    EXPECT_FLOAT_EQ(camera->currentJoystickV, zoom);
    camera->SetCameraMode(VkCamera::CAMERA_MODE_ORBIT);
    frames(1);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 50.0f);
    camera->SetCameraMode(VkCamera::CAMERA_MODE_CHASE);
    // Changed after the view was chosen, so the next frame has to read the setting afresh to show
    // 72.
    VkPlayerSettings::cameraFov = 72.0f;
    frames(1);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 72.0f);
    EXPECT_LT(std::abs(camera->currentJoystickV), std::abs(zoom)) << "outside padlock the tilt decays";
}

TEST_F(CameraScene, ReleasedPanReturnsBehindTheAircraftAfterAboutAHundredFrames) {
    camera->SetCameraMode(VkCamera::CAMERA_MODE_CHASE);
    frames(200);
    EXPECT_LT(cameraPosition().z, -5.0f) << "settled behind the aircraft";
    stick->setForcedInput(engine::Vec2(1.0f, 0.0f));
    frames(100);
    EXPECT_NEAR(camera->currentJoystickH, 144.0f, 1.5f);
    EXPECT_GT(cameraPosition().z, 0.0f) << "swung round to look at the aircraft from ahead";
    stick->setForcedInput(engine::Vec2(0.0f));
    int released = 0;
    // The second condition only keeps the loop from running forever if the pan never returns.
    while (std::abs(camera->currentJoystickH) > 1.0f && released < 1000) {
        frames(1);
        ++released;
    }
    // The window is 1.8 to 2.1 seconds of steps. As a yardstick, a pan that shrinks by five per
    // cent a step falls from 144 to below 1 after 97 steps.
    EXPECT_GE(released, 90);
    EXPECT_LE(released, 105);
    // The pan angle is back before the camera itself is, so the position gets 150 more steps to
    // settle.
    frames(150);
    EXPECT_LT(cameraPosition().z, -5.0f) << "back behind the aircraft";
    EXPECT_NEAR(cameraPosition().x, 0.0f, 1.0f);
}

TEST_F(CameraScene, PadlockLooksAtTheTargetOrStraightAhead) {
    camera->SetCameraMode(VkCamera::CAMERA_MODE_PADLOCK);
    frames(1);
    EXPECT_NEAR(glm::distance(cameraPosition(), source->transform().position()), 0.0f, 1e-3f)
        << "a plain object has its seat at its origin";
    EXPECT_GT(glm::dot(camera->transform().forward(), Vec3(0, 0, 1)), 0.9999f);
    engine::GameObject& target = scene->createObject("Target");
    target.transform().setPosition(Vec3(100.0f, 100.0f, 0.0f));
    camera->setObjectTarget(&target);
    frames(1);
    EXPECT_GT(glm::dot(camera->transform().forward(), Vec3(1, 0, 0)), 0.9999f);
}

TEST_F(CameraScene, CockpitLookBackTurnsTheView) {
    camera->SetCameraMode(VkCamera::CAMERA_MODE_COCKPIT);
    frames(1);
    EXPECT_GT(glm::dot(camera->transform().forward(), Vec3(0, 0, 1)), 0.9999f);
    camera->setLookBack(true);
    frames(1);
    EXPECT_GT(glm::dot(camera->transform().forward(), Vec3(0, 0, -1)), 0.9999f);
}

TEST_F(CameraScene, CameraBelowTheGroundIsLiftedInTheSameStep) {
    struct Case {
        const char* tag;
        float top;
        bool lifted;
    };
    const Case cases[] = {{"terrain", 150.0f, true}, {"water", 140.0f, true}, {"building", 150.0f, false}};
    for (const Case& c : cases) {
        // A fresh scene for each case; otherwise the ground of the case before would still be
        // there and could lift the camera.
        SetUp();
        camera->SetCameraMode(VkCamera::CAMERA_MODE_TOWER);
        // About 63 units from the aircraft, which is within the 150 the tower view tolerates, so a
        // change of position can only come from the ground.
        camera->towerPosition = Vec3(20.0f, 100.0f, 60.0f);
        ground(c.tag, c.top);
        frames(1);
        if (c.lifted)
            EXPECT_NEAR(cameraPosition().y, c.top + 0.5f, 1e-3f) << c.tag;
        else
            EXPECT_NEAR(cameraPosition().y, 100.0f, 1e-3f) << c.tag;
    }
}

TEST_F(CameraScene, TowerViewMovesAheadOfAnAircraftThatFlewAway) {
    camera->SetCameraMode(VkCamera::CAMERA_MODE_TOWER);
    camera->towerPosition = Vec3(0.0f, 100.0f, 100.0f);
    frames(1);
    EXPECT_NEAR(glm::distance(cameraPosition(), Vec3(0, 100, 100)), 0.0f, 1e-3f) << "within 150: stays";
    // The aircraft is now 300 from the tower, past the limit of 150, so the view jumps within one
    // step to a point 89 ahead of it and 9 to the side, already looking back at it.
    source->transform().setPosition(Vec3(0.0f, 100.0f, 400.0f));
    frames(1);
    EXPECT_NEAR(glm::distance(cameraPosition(), Vec3(9.0f, 100.0f, 489.0f)), 0.0f, 1e-3f);
    EXPECT_GT(glm::dot(camera->transform().forward(), glm::normalize(Vec3(-9.0f, 0.0f, -89.0f))), 0.9999f);
}

// The centre is passed in, so the orbit ignores the followed object at height 100. The camera
// starts due east, at heading 90, 10 units out and 5 up; 100 steps of 0.1 degrees bring it to
// heading 80 with distance and height unchanged.
TEST_F(CameraScene, OrbitKeepsDistanceAndHeight) {
    camera->transform().setPosition(Vec3(10.0f, 5.0f, 0.0f));
    camera->SetCameraModeOrbit(Vec3(0.0f), 10.0f, 1.0f);
    frames(100);
    const Vec3 p = cameraPosition();
    EXPECT_NEAR(p.y, 5.0f, 1e-3f);
    EXPECT_NEAR(glm::length(Vec3(p.x, 0, p.z)), 10.0f, 1e-3f);
    EXPECT_NEAR(engine::headingDeg(p), 90.0f - 10.0f, 0.15f) << "0.1 degrees per step, counter-clockwise";
}

TEST_F(CameraScene, CloudOverlayFollowsTheNearestCloudAndStaysWhenLeft) {
    auto& overlay = scene->createObject("CloudRawImage").addComponent<engine::ScreenOverlay>();
    overlay.color = engine::Color(0.5f, 0.5f, 0.5f, 0.0f);
    camera->cloudRawImage = &overlay;
    struct Step {
        std::vector<float> clouds;
        float alpha;
    };
    // 75 and nearer gives 255; 125 gives 127.5; alpha = 0.2 x target + 0.8 x previous.
    const Step steps[] = {
        {{140.0f, 75.0f}, 51.0f}, {{75.0f}, 91.8f}, {{125.0f}, 98.94f}, {{}, 79.152f}, {{}, 63.3216f}};
    float shown = 0.0f;
    for (const Step& s : steps) {
        // The list is used up by each frame and has to be filled again. In the first step the
        // nearer cloud at 75 wins over 140, giving 0.2 x 255 = 51; the next gives 51 + 0.8 x 51 =
        // 91.8. With no clouds the value goes on fading, but the overlay keeps the 98 / 255 of the
        // third step.
        camera->cloudDistance = s.clouds;
        frames(1);
        EXPECT_NEAR(camera->cloudCurrentAlpha, s.alpha, 1e-3f);
        EXPECT_TRUE(camera->cloudDistance.empty());
        if (!s.clouds.empty()) shown = std::floor(s.alpha) / 255.0f;
        EXPECT_NEAR(overlay.color.a, shown, 1e-6f) << "left at its last alpha outside the clouds";
        // The red of 0.5 is 127.5 on a scale of 255 and comes back as 128, so the colour passes
        // through whole steps.
        EXPECT_NEAR(overlay.color.r, 128.0f / 255.0f, 1e-6f);
    }
}

TEST(VkDeviceRotationTest, CalibratedAttitudeReadsZeroAndTiltsSmoothly) {
    struct Case {
        Vec3 calibrateAt, tiltTo;
        float axisX, axisY;
    };
    // Readings are differences from the attitude held at calibration, so a tilted start also reads
    // zero. The y axis follows the z component: from 0.1 to -0.15 gives -0.25.
    const Case cases[] = {{Vec3(0, -1, 0), Vec3(0, -1, 0), 0.0f, 0.0f},
                          {Vec3(0.2f, -0.9f, 0.3f), Vec3(0.2f, -0.9f, 0.3f), 0.0f, 0.0f},
                          {Vec3(0, -1, 0), Vec3(0.25f, -1, 0), 0.25f, 0.0f},
                          {Vec3(0, -1, 0.1f), Vec3(0, -1, -0.15f), 0.0f, -0.25f}};
    for (const Case& c : cases) {
        VkDeviceRotation::axis_x = VkDeviceRotation::axis_y = 0.0f;
        engine::Input::setAcceleration(c.calibrateAt);
        VkDeviceRotation::calibrate();
        EXPECT_NEAR(VkDeviceRotation::GetAxisX(), 0.0f, 1e-6f);
        EXPECT_NEAR(VkDeviceRotation::GetAxisY(), 0.0f, 1e-6f);
        engine::Input::setAcceleration(c.tiltTo);
        EXPECT_NEAR(VkDeviceRotation::GetAxisX(), c.axisX, 1e-6f);
        EXPECT_NEAR(VkDeviceRotation::GetAxisY(), c.axisY, 1e-6f);
    }
    engine::Input::setAcceleration(Vec3(0, -1, 0));
    VkDeviceRotation::calibrate();
    engine::Input::setAcceleration(Vec3(0.2f, -1, 0));
    VkDeviceRotation::axis_x = 0.0f;
    engine::Time::beginFrame(0.02f);
    VkDeviceRotation::update();
    // k = 16 x 0.02 = 0.32; axis_x = 0.25 x (0.32 x 0.2).
    EXPECT_NEAR(VkDeviceRotation::axis_x, 0.016f, 1e-5f);
    // No new frame is begun, so each update uses the same 0.02 seconds, and the axis closes in on
    // the full tilt of 0.2.
    for (int i = 0; i < 200; ++i) VkDeviceRotation::update();
    EXPECT_NEAR(VkDeviceRotation::axis_x, 0.2f, 1e-4f);
    engine::Input::setAcceleration(Vec3(0, -1, 0));
    VkDeviceRotation::device_default_rotation = Vec3(0.0f);
    VkDeviceRotation::axis_x = VkDeviceRotation::axis_y = 0.0f;
}

} // namespace
