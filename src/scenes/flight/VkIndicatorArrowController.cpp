/*
 * Turns a UI arrow toward the closest enemy each frame, or hides it. start() looks up the data
 * provider and update() finds the flight camera once one exists. The exits for view mode and for a
 * missing aircraft both go through setShown(), so scale, widgets and shown_ change together. The
 * angle is worked out only while the arrow is shown.
 */
#include "scenes/flight/VkIndicatorArrowController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/UiRect.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkPlayerDataProvider.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "session/VkSessionState.hpp"

#include <cmath>

void VkIndicatorArrowController::start() {
    if (vkPlayerDataProvider && !_vkPlayerDataProvider)
        _vkPlayerDataProvider = vkPlayerDataProvider->getComponent<VkPlayerDataProvider>();
}

// This component is left out of the loop, so hiding the arrow does not disable the code that has
// to show it again.
void VkIndicatorArrowController::setShown(bool on) {
    shown_ = on;
    transform().setLocalScale(on ? engine::Vec3(1.0f) : engine::Vec3(0.0f));
    // The UI draws by rectangle, not by transform scale: a hidden arrow draws nothing.
    for (auto* w : gameObject().getComponents<engine::Component>())
        if (w != this && !dynamic_cast<engine::UiRect*>(w)) w->setEnabled(on);
}

void VkIndicatorArrowController::update() {
    if (!vkCamera)
        if (engine::Camera* cam = engine::Camera::main(scene()))
            vkCamera = cam->gameObject().getComponent<VkFlightCamera>();
    if (vkCamera) {
        const int mode = vkCamera->GetCameraMode();
        if (mode == CAMERA_MODE_PADLOCK || mode == CAMERA_MODE_TOWER) {
            setShown(false);
            return;
        }
    }
    VkFlightSceneControllerBase* flight = VkSessionState::currentScene;
    VkAircraft* player = flight ? flight->getPlayerVkAircraft() : nullptr;
    const std::vector<VkAircraft*> enemies =
        _vkPlayerDataProvider ? _vkPlayerDataProvider->getCloseEnemyAircrafts(1) : std::vector<VkAircraft*>{};
    if (enemies.empty() || !enemies.front() || !player) {
        setShown(false);
        return;
    }
    setShown(true);
    const engine::Vec3 e = enemies.front()->transform().position();
    const engine::Vec3 p = player->transform().position();
    // Bearing 0 is +z and 90 is +x: an enemy straight along +x with a heading of 30 gives 60. The
    // result is not wrapped, so -170 with heading 180 gives -350, which draws like 10.
    angle_ = std::atan2(e.x - p.x, e.z - p.z) * 57.29578f - player->heading;
    // A turn about the back axis is clockwise on screen; the rectangle turns counter-clockwise.
    if (auto* rect = gameObject().getComponent<engine::UiRect>()) rect->rotation = -angle_;
}
