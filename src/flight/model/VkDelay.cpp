#include "flight/model/VkDelay.hpp"

#include "engine/core/Time.hpp"

void VkDelay::Begin() {
    // Only from OFF: a finished delay stays DONE until its owner has seen it and reset it, so an
    // owner that begins the delay every frame before testing for DONE still sees it finish.
    if (state == STATE::OFF) {
        state = STATE::RUNNING;
        timeAccumulator = 0;
    }
}

void VkDelay::Tick() {
    Tick(engine::Time::deltaTime());
}

void VkDelay::Tick(float frameSeconds) {
    if (state != STATE::RUNNING) return;
    timeAccumulator += static_cast<int>(frameSeconds * 1000.0f);
    if (timeAccumulator > duration) state = STATE::DONE;
}
