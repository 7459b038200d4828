#pragma once

#include "engine/core/Component.hpp"

class VkAircraft;

/// Contact damage of an aircraft: terrain, water, other aircraft, buildings and guns, all attributed
/// to "SYSTEM"; a proxy takes none. It sits on the child object that carries the aircraft's main
/// "aircraft" trigger, so only that trigger's contacts count (not the wheels' or the hit zones').
class VkAircraftContact : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override;

    /// Applies the contact rules for touching `other` (the object of the touched collider).
    static void contact(VkAircraft& aircraft, engine::GameObject& other, bool& waterExplosionPlayed);

private:
    void touched(engine::GameObject& other);

    bool waterExplosionPlayed_ = false;
};
