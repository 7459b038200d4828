#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Template.hpp"

namespace engine {
class GameObject;
}

/// A building whose second and third detail levels are separate objects made from templates at its
/// place: from the fourth frame on, below 200 `lod1`, below 400 `lod2`, below 800 `lod3`, else none.
class VkBuildingLodController : public engine::Component {
public:
    engine::Template lod2Prefab;
    engine::Template lod3Prefab;
    engine::GameObject* lod1 = nullptr;
    engine::GameObject* lod2 = nullptr;
    engine::GameObject* lod3 = nullptr;
    int waitForPlacement = 0;

    void start() override;
    void lateUpdate() override;
    void onDestroy() override;
    void check(float d);
};
