/*
 * Adds up frame time in milliseconds and derives from it, on each update, whether the parent is on
 * or off. SetEnabled resets both timers whichever way it switches, and update calls it itself when
 * a flash without looping runs out.
 */
#include "world/VkObjectFlash.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"

void VkObjectFlash::SetEnabled(bool b) {
    _enabled = b;
    if (b) {
        totalTimeAccumulator = 0.0f;
        timeAccumulator = 0.0f;
    } else {
        if (parent && hideWhenOff) parent->setActive(false);
        if (parent && !hideWhenOff) parent->transform().setPosition(startPosition);
        totalTimeAccumulator = 0.0f;
        timeAccumulator = 0.0f;
    }
}

void VkObjectFlash::OnValueChanged() {
    if (_enabled) SetEnabled(false);
}

void VkObjectFlash::update() {
    if (!parent) return;
    // Taken once, before the first move to hidePosition; a later reading could record the hidden
    // place as home.
    if (getStartPosition) {
        getStartPosition = false;
        startPosition = parent->transform().position();
    }
    if (!_enabled) {
        parent->setActive(!hideWhenOff);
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
    bool on = false;
    // With 500 on and 50 off, 300 is on and 520 is off; past 550 the timer restarts, and that
    // frame is still off.
    if (timeAccumulator > onTime + offTime)
        timeAccumulator = 0.0f;
    else
        on = timeAccumulator > 0.0f && timeAccumulator <= onTime;
    if (hideWhenOff)
        parent->setActive(on);
    else
        parent->transform().setPosition(on ? startPosition : hidePosition);
}
