#pragma once

#include "engine/core/Component.hpp"

/// Drops its object onto the ground below once, after the first frame's updates.
class VkPlaceOnGround : public engine::Component {
public:
    bool isPlaced = false;
    void lateUpdate() override;
};
