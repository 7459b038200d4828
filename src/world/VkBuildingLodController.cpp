/*
 * Switches a building between an own near model and two far models that it creates itself. start()
 * places the far models at the building's position and rotation at that moment, lateUpdate() runs
 * check() each frame after a short wait, and onDestroy() removes what start() made.
 */
#include "world/VkBuildingLodController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "world/VkWorldScene.hpp"

void VkBuildingLodController::start() {
    if (lod2Prefab.build)
        lod2 = &scene().instantiate(lod2Prefab, transform().position(), transform().rotation());
    if (lod3Prefab.build)
        lod3 = &scene().instantiate(lod3Prefab, transform().position(), transform().rotation());
}

void VkBuildingLodController::lateUpdate() {
    if (waitForPlacement < 3) {
        ++waitForPlacement;
        return;
    }
    check(VkWorldScene::cameraDistance(scene(), gameObject()));
}

void VkBuildingLodController::check(float d) {
    const int level = d < 200.0f ? 1 : d < 400.0f ? 2 : d < 800.0f ? 3 : 0;
    if (lod1) lod1->setActive(level == 1);
    if (lod2) lod2->setActive(level == 2);
    if (lod3) lod3->setActive(level == 3);
}

void VkBuildingLodController::onDestroy() {
    // These are separate objects in the scene, so they are destroyed here explicitly; lod1 was not
    // created by this component and is left alone.
    if (lod2) scene().destroy(*lod2);
    if (lod3) scene().destroy(*lod3);
    lod2 = lod3 = nullptr;
}
