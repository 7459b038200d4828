/*
 * Steers a balloon through forces on its rigid body: damage changes the desired height and yaw,
 * and two controllers turn those targets into a lift force and a torque on every update. start
 * raises the balloon and stores its rotation, and the first update finds the ground and the
 * sibling components. setDamage and resetDamage can arrive before that, so they look up the damage
 * controller themselves.
 */
#include "world/VkObsBallonController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkDamageController.hpp"
#include "flight/VkEventHandler.hpp"
#include "flight/model/VkDamageItem.hpp"
#include "world/VkLodController.hpp"
#include "world/VkWorldScene.hpp"

#include <algorithm>

void VkObsBallonController::start() {
    rigidBody = gameObject().getComponentInChildren<engine::RigidBody>(true);
    engine::Vec3 p = transform().position();
    originalGroundPosition = p;
    p.y = 90.0f;
    transform().setPosition(p);
    // Object and body are both moved, so that they agree on the raised position.
    if (rigidBody) rigidBody->setPosition(p);
    desiredHeight = 90.0f;
    desiredYaw = engine::wrapDegrees180(transform().eulerAngles().y);
    // Kept as the upright pose that update restores near the ground and resetDamage restores after
    // a hit.
    originalRotation = transform().rotation();
    vkDamageController = nullptr;
    vkLodController = nullptr;
    checkGroundPosition = true;
}

void VkObsBallonController::update() {
    const float dt = engine::Time::deltaTime();
    if (checkGroundPosition) {
        checkGroundPosition = false;
        const engine::Vec3 p = transform().position();
        // The ground starts out at the balloon's own height and only y is replaced by a hit.
        // Without a hit the height above ground is therefore 0 at first, which counts as near the
        // ground.
        groundPosition = p;
        // The first hit below that is not the balloon itself.
        for (const auto& hit : engine::Physics::raycastAll(scene(), p, -engine::kUp,
                                                           std::numeric_limits<float>::infinity(), 1)) {
            if (hit.gameObject &&
                (hit.gameObject == &gameObject() || hit.gameObject->transform().isChildOf(transform())))
                continue;
            groundPosition.y = hit.point.y;
            break;
        }
    }
    if (!vkDamageController) vkDamageController = getComponent<VkDamageController>();
    if (!vkLodController) {
        vkLodController = getComponent<VkLodController>();
        // Raised from the default 800 so that the third level stays visible further out; done
        // once, when the component is found.
        if (vkLodController) vkLodController->lod3dist = 1200.0f;
    }
    const engine::Vec3 pos = transform().position();
    if (rigidBody) {
        // The error is target minus current height: at 88 with a target of 90 it is 2, and above
        // the target it turns negative.
        rigidBody->addForce(
            engine::Vec3(0.0f, heightPidController.GetOutput(desiredHeight - pos.y, dt), 0.0f));
        float heading = engine::wrapDegrees360(transform().eulerAngles().y);
        float wrapped = desiredYaw - heading;
        if (wrapped > 180.0f) wrapped -= 360.0f;
        float e = desiredYaw - wrapped;
        if (e < -180.0f) e += 360.0f;
        if (e > 180.0f) e -= 360.0f;
        rigidBody->addTorque(engine::Vec3(0.0f, directionPidController.GetOutput(e, dt) * -0.1f, 0.0f));
    }
    const bool nearGround = pos.y - groundPosition.y < 5.0f;
    if (vkLodController) vkLodController->visible = !nearGround;
    // Setting the rotation on every update near the ground cancels the tilt that the fire torque
    // builds up.
    if (nearGround) {
        transform().setRotation(originalRotation);
        if (rigidBody) rigidBody->setRotation(originalRotation);
    }
    if (!vkDamageController) return;
    // The step is per update, not per second: from 90 to the cap of 95 takes about 500 updates.
    // The early return keeps smoke and fire from acting on a lightly damaged balloon.
    if (vkDamageController->getDamage() < 25) {
        desiredHeight = std::min(desiredHeight + 0.01f, 95.0f);
        desiredYaw = 0.0f;
        return;
    }
    if (vkDamageController->getIsSmoking()) {
        desiredHeight = std::max(desiredHeight - 0.015f, 0.0f);
        desiredYaw += 0.1f;
    }
    // Adds to the smoke step above: with both active the target sinks 0.045 and the yaw target
    // turns 8.1 degrees per update. The height target stops at 0.
    if (vkDamageController->getIsOnFire()) {
        desiredHeight = std::max(desiredHeight - 0.03f, 0.0f);
        desiredYaw += 8.0f;
        if (rigidBody) rigidBody->addTorque(engine::Vec3(0.1f, 0.0f, 0.0f));
    }
}

// The hit goes to the damage controller if there is one, but the event is reported either way. The
// target is identified by its name, as its id is always 0 here.
void VkObsBallonController::setDamage(int from_id, const std::string& from, const std::string& team,
                                      const std::string& squadron, int part, int amount) {
    if (vkDamageController || (vkDamageController = getComponent<VkDamageController>()))
        vkDamageController->setDamage(from_id, from, team, squadron, part, amount);
    VkDamageItem item;
    item.type = VkDamageItem::OBB;
    item.to_id = 0;
    item.to_name = vkName;
    item.from_id = from_id;
    item.from_name = from;
    item.from_team = team;
    item.from_squadron = squadron;
    item.part = part;
    item.amount = amount;
    if (VkEventHandler* events = VkWorldScene::events(scene())) events->OnDamage(item);
}

// Stops the spin as well as the tilt, otherwise the body would go on turning from the upright
// pose. desiredHeight is left alone, so the balloon does not jump back up: update raises it step
// by step while the damage reads below 25.
void VkObsBallonController::resetDamage() {
    if (vkDamageController || (vkDamageController = getComponent<VkDamageController>()))
        vkDamageController->resetDamage();
    transform().setRotation(originalRotation);
    if (rigidBody) {
        rigidBody->setRotation(originalRotation);
        rigidBody->setAngularVelocity(engine::Vec3(0.0f));
    }
}
