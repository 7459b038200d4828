#pragma once

#include "engine/core/Component.hpp"

/// Turns its object about the vertical axis at 25 degrees per second while `enable`.
class VkRotateObject : public engine::Component {
public:
    bool enable = true;
    void update() override;
};
