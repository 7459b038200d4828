/*
 * Builds the round once, on the first call, and hands every caller the same shared template. The
 * lambda sets up the root object: layer, physics, trigger and control script.
 */
#include "authoring/VkBulletTemplate.hpp"

#include "authoring/VkCollisionLayers.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "flight/VkBullitControl.hpp"

const engine::Template& vkBulletTemplate() {
    static const engine::Template bullet{"Bullit", [](engine::GameObject& root) {
                                             root.tag = "bullit";
                                             root.layer = VkCollisionLayers::BULLET;
                                             // Layer pairs are kept per scene, so the round's own
                                             // scene is set up here, whichever object arrives
                                             // first.
                                             VkCollisionLayers::use(root.scene());
                                             auto& body = root.addComponent<engine::RigidBody>();
                                             body.setMass(0.1f);
                                             // With gravity and both drags off, the round keeps
                                             // its muzzle velocity and flies straight.
                                             body.setUseGravity(false);
                                             body.setDrag(0.0f);
                                             body.setAngularDrag(0.0f);
                                             // At 200 units/s a 0.02 s step would cover 4 units,
                                             // 80 times the 0.05 radius, so unswept rounds could
                                             // skip thin targets.
                                             body.setContinuousCollision(true);
                                             // A trigger: rounds that pass a teammate or their own
                                             // aircraft fly on instead of bouncing off.
                                             root.addComponent<engine::SphereCollider>(0.05f).setTrigger(
                                                 true);
                                             root.addComponent<VkBullitControl>();
                                         }};
    return bullet;
}
