#pragma once

#include "flight/model/VkDamageItem.hpp"

#include <string>

namespace engine {
class GameObject;
}

/// Receives an aircraft's events. Scene and game-play controllers add themselves to an aircraft's
/// `eventListeners` (and remove themselves before they go away).
class VkEventHandler {
public:
    virtual ~VkEventHandler() = default;
    /// `sender` is the aircraft's scene object; the types and texts are listed on VkAircraft.
    virtual void OnMessage(engine::GameObject& sender, const std::string& type, const std::string& msg) = 0;
    /// A hit on a proxy aircraft that the local game registered.
    virtual void OnDamage(const VkDamageItem& damageItem) = 0;
};
