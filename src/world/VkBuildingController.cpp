/*
 * Shows one of a building's three detail models according to camera distance. awake() fills in the
 * levels that were not assigned, and lateUpdate() runs two counters in turn, a settling wait and
 * then a check interval, before handing the distance to check(). The interval is drawn per
 * building, which spreads the checks over different frames.
 */
#include "world/VkBuildingController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/render/TextLabel.hpp"
#include "world/VkWorldScene.hpp"

#include <string>

VkBuildingController::VkBuildingController() : maxCount(engine::Random::range(200, 400)) {}

void VkBuildingController::awake() {
    if (!lod1) lod1 = gameObject().findChild("Lod1");
    if (!lod2) lod2 = gameObject().findChild("Lod2");
    if (!lod3) lod3 = gameObject().findChild("Lod3");
}

void VkBuildingController::lateUpdate() {
    if (waitForPlacement < 5) {
        ++waitForPlacement;
        return;
    }
    // The old count is compared, so with maxCount 200 two hundred frames return here and the next
    // one checks.
    if (waitForCheckCounter++ < maxCount) return;
    waitForCheckCounter = 0;
    check(VkWorldScene::cameraDistance(scene(), gameObject()));
}

void VkBuildingController::check(float d) {
    const int level = d < 150.0f ? 1 : d < 400.0f ? 2 : d < 800.0f ? 3 : 0;
    if (lod1) lod1->setActive(level == 1);
    if (lod2) lod2->setActive(level == 2);
    if (lod3) lod3->setActive(level == 3);
    if (distText)
        distText->text =
            level == 0 ? std::string() : "LOD" + std::to_string(level) + " " + std::to_string(int(d));
}
