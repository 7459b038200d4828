#pragma once

#include "engine/core/Component.hpp"

namespace engine {
class GameObject;
}

/// A windmill: turned to a random heading at the start; its sails turn 25 degrees per second about
/// their local x axis.
class VkWindMillController : public engine::Component {
public:
    engine::GameObject* disc = nullptr;
    void start() override;
    void update() override;
};
