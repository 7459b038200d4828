#pragma once

#include "engine/core/Ref.hpp"
#include "flight/VkAircraft.hpp"

namespace engine {
class GameObject;
}

/// One practice drone: its scene object and the aircraft flying it. Both references read as null
/// once the object is destroyed, so a stale drone is never touched.
struct TargetDrone {
    engine::Ref<engine::GameObject> gameObject;
    engine::Ref<VkAircraft> vkAircraft;
};
