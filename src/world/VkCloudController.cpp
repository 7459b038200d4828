/*
 * Tints a cloud's particle systems from the shared session clock and measures the camera distance
 * at a varying interval. update() calls measure() when its frame counter runs out, and measure()
 * sets both the distance that colorAt() uses and the length of the next wait. Between measurements
 * the tint works with the last distance.
 */
#include "world/VkCloudController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkWorldScene.hpp"

#include <algorithm>
#include <cmath>

void VkCloudController::start() {
    particleSystemList = gameObject().getComponentsInChildren<engine::ParticleSystem>(true);
}

engine::Vec4 VkCloudController::colorAt(int minute, float distance) {
    const float m = static_cast<float>(minute);
    // At minute 0 the day weight is 0 and the night weight 1, giving a grey of 0.1; at distance
    // 800 red gains 0.6 and becomes 0.7.
    const float d =
        cloudDayColorInterpolator.calculate(m) * 0.5f + cloudNightColorInterpolator.calculate(m) * 0.1f;
    float r = d;
    if (minute < 360 || minute > 1080)
        r = std::min(d + cloudDistanceNightColorInterpolator.calculate(distance), 1.0f);
    return {r, d, d, 1.0f};
}

void VkCloudController::update() {
    // Both counters start at 2000, so the first measurement falls on the second frame.
    if (distCounter++ > distCounterValue) {
        distCounter = 0;
        measure();
    }
    if (!VkSessionState::useCurrentTime) return;
    const engine::Vec4 c = colorAt(VkSessionState::currentTimeMinutes, dist);
    for (engine::ParticleSystem* p : particleSystemList) p->startColor = c;
}

void VkCloudController::measure() {
    engine::GameObject* cam = VkWorldScene::camera(scene());
    if (!cam) return;
    const engine::Vec3 a = transform().position();
    const engine::Vec3 b = cam->transform().position();
    const float dy = (a.y - b.y) * 3.0f;
    dist = std::sqrt((a.x - b.x) * (a.x - b.x) + dy * dy + (a.z - b.z) * (a.z - b.z));
    distCounterValue = static_cast<int>(vkInterpolator.calculate(dist));
    if (dist < 150.0f) VkWorldScene::cloudDistance(scene(), dist);
}
