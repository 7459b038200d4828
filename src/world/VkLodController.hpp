#pragma once

#include "engine/core/Component.hpp"

namespace engine {
class GameObject;
class TextLabel;
} // namespace engine

/// Shows one of three detail levels ("Lod1", "Lod2", "Lod3") by camera distance: below `lod1dist`
/// the first, below `lod2dist` the second, below `lod3dist` the third, beyond it none. Checked
/// every `maxCount` frames (random 80-119); not `visible` hides every level.
class VkLodController : public engine::Component {
public:
    VkLodController();

    engine::GameObject* lod1 = nullptr;
    engine::GameObject* lod2 = nullptr;
    engine::GameObject* lod3 = nullptr;
    /// Optional debug label ("LOD2 312").
    engine::TextLabel* text = nullptr;
    int waitForCheckCounter = 80;
    int maxCount = 80;
    bool visible = true;
    float lod1dist = 150.0f;
    float lod2dist = 400.0f;
    float lod3dist = 800.0f;

    void awake() override;
    void start() override;
    void lateUpdate() override;
    /// Applies the rule for camera distance `d` now.
    void check(float d);
};
