#pragma once

#include "engine/core/Component.hpp"

/// Fog on or off for the cameras that render this object: the camera on the same object takes
/// `enable` every frame.
class VkFogSettings : public engine::Component {
public:
    bool enable = true;
    void lateUpdate() override;
};
