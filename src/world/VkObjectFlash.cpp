#include "world/VkObjectFlash.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"

void VkObjectFlash::SetEnabled(bool b) {
    _enabled = b;
    if (!b) {
        if (parent) parent->transform().setPosition(startPosition);
        totalTimeAccumulator = 0.0f;
        timeAccumulator = 0.0f;
    }
}

void VkObjectFlash::OnValueChanged() {
    if (_enabled) SetEnabled(false);
}

void VkObjectFlash::update() {
    if (!parent) return;
    if (getStartPosition) {
        getStartPosition = false;
        startPosition = parent->transform().position();
    }
    if (!_enabled) {
        parent->setActive(true);
        return;
    }
    const float ms = engine::Time::deltaTime() * 1000.0f;
    if (!loop) {
        totalTimeAccumulator += ms;
        if (totalTimeAccumulator > duration) {
            SetEnabled(false);
            return;
        }
    }
    timeAccumulator += ms;
    if (timeAccumulator > onTime + offTime) {
        timeAccumulator = 0.0f;
        parent->transform().setPosition(hidePosition);
    } else if (timeAccumulator > 0.0f && timeAccumulator <= onTime) {
        parent->transform().setPosition(startPosition);
    } else {
        parent->transform().setPosition(hidePosition);
    }
}
