#pragma once

#include "engine/core/Component.hpp"

namespace engine {
class GameObject;
class TextLabel;
} // namespace engine

/// A building's detail levels by camera distance (below 150 "Lod1", below 400 "Lod2", below 800
/// "Lod3", beyond nothing), checked every `maxCount` frames (random 200-399) once the first five
/// frames have let the placement settle. Missing levels are skipped.
class VkBuildingController : public engine::Component {
public:
    VkBuildingController();

    int waitForPlacement = 0;
    int waitForCheckCounter = 0;
    int maxCount = 200;
    engine::GameObject* lod1 = nullptr;
    engine::GameObject* lod2 = nullptr;
    engine::GameObject* lod3 = nullptr;
    engine::TextLabel* distText = nullptr;

    void awake() override;
    void lateUpdate() override;
    void check(float d);
};
