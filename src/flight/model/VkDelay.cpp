#include "flight/model/VkDelay.hpp"

#include "engine/core/Time.hpp"

void VkDelay::Begin() {
    if (state == STATE::OFF || state == STATE::DONE) {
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
