#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "flight/model/VkInterpolator.hpp"

namespace engine {
class GameObject;
}

/// A group of clouds drifting with the wind. Every 1000-1499 frames it compares its horizontal
/// distance to the camera with a visible distance for the frame rate (600 at 25 FPS ... 2200 at
/// 55, at most the far clip - 500): nearer, `cloud01` shows; farther, the group jumps back to where
/// it started and hides.
class VkCloudGroupController : public engine::Component {
public:
    static constexpr float LOD_XS[] = {25, 35, 55};
    static constexpr float LOD_YS[] = {600, 1200, 2200};

    engine::GameObject* cloud01 = nullptr;
    engine::GameObject* cloud02 = nullptr;
    engine::GameObject* cloud03 = nullptr;
    engine::GameObject* cloud04 = nullptr;
    engine::GameObject* indicator01 = nullptr;
    engine::GameObject* indicator02 = nullptr;
    engine::GameObject* indicator03 = nullptr;
    engine::GameObject* indicator04 = nullptr;
    engine::GameObject* indicator05 = nullptr;
    engine::Vec4 startColor11{1.0f}, startColor12{1.0f}, startColor13{1.0f};
    engine::Vec4 startColor21{1.0f}, startColor22{1.0f}, startColor23{1.0f};
    engine::Vec4 startColor31{1.0f}, startColor32{1.0f}, startColor33{1.0f};
    /// Units per second.
    engine::Vec3 wind{2.5f, 0.0f, 2.5f};
    bool hasOriginalPosition = false;
    engine::Vec3 originalPosition{0.0f};
    bool visible = true;
    int lodCounter = 1000;
    int lodCounterMax = 1000;
    VkInterpolator vkInterpolaterLodDistance{LOD_XS, LOD_YS};

    void setStartColor(engine::Vec4 c);
    void lateUpdate() override;
    /// The visibility check against the camera now.
    void check();
};
