#include "authoring/VkBulletTemplate.hpp"

#include "authoring/VkCollisionLayers.hpp"
#include "authoring/VkGunEffects.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "flight/VkBullitControl.hpp"

const engine::Template& vkBulletTemplate() {
    static const engine::Template bullet{"Bullit", [](engine::GameObject& root) {
                                             root.tag = "bullit";
                                             root.layer = VkCollisionLayers::BULLET;
                                             VkCollisionLayers::use(root.scene());
                                             auto& body = root.addComponent<engine::RigidBody>();
                                             body.setMass(0.1f);
                                             body.setUseGravity(false);
                                             body.setDrag(0.0f);
                                             body.setAngularDrag(0.0f);
                                             body.setContinuousCollision(true);
                                             // A trigger: rounds that pass a teammate or their own
                                             // aircraft fly on instead of bouncing off.
                                             root.addComponent<engine::SphereCollider>(0.05f).setTrigger(
                                                 true);
                                             // The streak of a tracer round; VkBullitControl
                                             // decides which rounds of a belt carry one.
                                             auto& trail = root.addComponent<engine::TrailRenderer>();
                                             trail.time = 0.25f;
                                             trail.minVertexDistance = 1.0f;
                                             trail.startColor = engine::Color(1.0f, 0.92f, 0.6f, 1.0f);
                                             trail.endColor = engine::Color(1.0f, 0.55f, 0.15f, 0.0f);
                                             auto& control = root.addComponent<VkBullitControl>();
                                             control.trailRenderer = &trail;
                                             control.groundHitPrefab = vkBulletHitTemplate();
                                             control.muzzleFlashPrefab = vkMuzzleFlashTemplate();
                                         }};
    return bullet;
}
