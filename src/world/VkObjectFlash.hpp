#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace engine {
class GameObject;
}

/// Blinks `parent` by moving it out of view: `onTime` ms at its place, `offTime` ms at
/// `hidePosition`. Without `loop` it stops by itself after `duration` ms and puts the object back.
/// A highlight of its own (`hideWhenOff`, say a frame laid over an interface control) blinks by
/// showing and hiding instead, and stays hidden while the flash is off.
class VkObjectFlash : public engine::Component {
public:
    engine::GameObject* parent = nullptr;
    bool _enabled = false;
    /// Milliseconds.
    float onTime = 500.0f;
    float offTime = 50.0f;
    float totalTimeAccumulator = 0.0f;
    float timeAccumulator = 0.0f;
    float duration = 6000.0f;
    bool loop = true;
    bool getStartPosition = true;
    engine::Vec3 startPosition{0.0f};
    engine::Vec3 hidePosition{-1000.0f, 0.0f, 0.0f};
    /// Blink by showing and hiding `parent`, hidden while not enabled (interface highlights, which
    /// the layout places, not the transform).
    bool hideWhenOff = false;

    void SetEnabled(bool b);
    bool IsEnabled() const { return _enabled; }
    /// Bound to an interface control: stops an enabled flash.
    void OnValueChanged();
    void update() override;
};
