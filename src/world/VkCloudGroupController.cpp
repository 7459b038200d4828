/*
 * Moves a cloud group with the wind and decides at random intervals whether it is near enough to
 * show. lateUpdate() stores the starting position once, drifts the group and counts frames;
 * check() then compares the horizontal camera distance with a limit taken from the session's frame
 * rate and far distance.
 */
#include "world/VkCloudGroupController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkWorldScene.hpp"

#include <cmath>

void VkCloudGroupController::setStartColor(engine::Vec4 c) {
    for (engine::Vec4* s : {&startColor11, &startColor12, &startColor13, &startColor21, &startColor22,
                            &startColor23, &startColor31, &startColor32, &startColor33})
        *s = c;
}

void VkCloudGroupController::lateUpdate() {
    // Must come before the first drift step, because check() returns the group to exactly this
    // position.
    if (!hasOriginalPosition) {
        hasOriginalPosition = true;
        originalPosition = transform().position();
    }
    transform().setPosition(transform().position() + wind * engine::Time::deltaTime());
    if (lodCounter++ > lodCounterMax) {
        lodCounter = 0;
        lodCounterMax = engine::Random::range(1000, 1500);
        check();
    }
}

void VkCloudGroupController::check() {
    engine::GameObject* cam = VkWorldScene::camera(scene());
    if (!cam) return;
    const engine::Vec3 a = transform().position();
    const engine::Vec3 b = cam->transform().position();
    const float d = std::hypot(a.x - b.x, a.z - b.z);
    float v = vkInterpolaterLodDistance.calculate(static_cast<float>(VkSessionState::currentFps));
    // Only a limit beyond the far distance is replaced: with a far distance of 1000, 1200 becomes
    // 500 while 900 stays.
    if (v > VkSessionState::currentFarDist) v = VkSessionState::currentFarDist - 500.0f;
    visible = d < v;
    if (visible) {
        if (cloud01) cloud01->setActive(true);
    } else {
        transform().setPosition(originalPosition);
        if (cloud01) cloud01->setActive(false);
    }
}
