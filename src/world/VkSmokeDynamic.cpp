/*
 * Sets the smoke's emission rate on every update from the camera distance, or removes the smoke
 * when frames take too long. The interpolator is built in start, and update does nothing without
 * it or a particle system.
 */
#include "world/VkSmokeDynamic.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Time.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "world/VkWorldScene.hpp"

void VkSmokeDynamic::start() {
    if (!particleSystem) particleSystem = gameObject().getComponentInChildren<engine::ParticleSystem>(true);
    // The four fields are read only here, so later changes to them have no effect on the rate.
    xs_ = {nearDist, farDist};
    ys_ = {nearRate, farRate};
    vkInterpolatorRate = std::make_unique<VkInterpolator>(xs_, ys_);
}

void VkSmokeDynamic::update() {
    if (!particleSystem || !vkInterpolatorRate) return;
    const float dt = engine::Time::smoothDeltaTime();
    // A smoothed step of 0.02 s is 50 frames per second and emits; 0.05 s is 20 and clears. A step
    // of 0 also clears, without a division by zero.
    if (dt > 0.0f && 1.0f / dt > 24.0f) {
        particleSystem->emissionRate =
            vkInterpolatorRate->calculate(VkWorldScene::cameraDistance(scene(), gameObject()));
    } else {
        particleSystem->clear();
        particleSystem->emissionRate = 0.0f;
    }
}
