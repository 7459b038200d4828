/*
 * Spreads the distance check over frames by counting late updates, then switches three child
 * objects so that at most one is active. Level pointers already set are kept; awake looks up only
 * the null ones by name, and a level that is not found is skipped.
 */
#include "world/VkLodController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/render/TextLabel.hpp"
#include "world/VkWorldScene.hpp"

#include <string>

VkLodController::VkLodController() : maxCount(engine::Random::range(80, 120)) {}

void VkLodController::awake() {
    if (!lod1) lod1 = gameObject().findChild("Lod1");
    if (!lod2) lod2 = gameObject().findChild("Lod2");
    if (!lod3) lod3 = gameObject().findChild("Lod3");
}

void VkLodController::start() {
    if (text) text->text.clear();
}

void VkLodController::lateUpdate() {
    // The counter starts at 80, so with a maxCount of 100 the first check comes after 20 skipped
    // frames.
    const int c = waitForCheckCounter++;
    if (c < maxCount) return;
    waitForCheckCounter = 0;
    check(VkWorldScene::cameraDistance(scene(), gameObject()));
}

void VkLodController::check(float d) {
    auto show = [](engine::GameObject* g, bool on) {
        if (g) g->setActive(on);
    };
    if (!visible) {
        show(lod1, false);
        show(lod2, false);
        show(lod3, false);
        return;
    }
    // With the default distances, 149 gives level 1, exactly 150 gives 2, and 900 gives 0, which
    // matches no object and so hides them all.
    const int level = d < lod1dist ? 1 : d < lod2dist ? 2 : d < lod3dist ? 3 : 0;
    show(lod1, level == 1);
    show(lod2, level == 2);
    show(lod3, level == 3);
    if (text)
        text->text =
            level == 0 ? std::string() : "LOD" + std::to_string(level) + " " + std::to_string(int(d));
}
