/*
 * Applies hits to a damage controller on a ground object and checks its flags, its damage total
 * and the effects it builds. Balloon replaces the effect templates with callbacks that count how
 * often each is built. A hit updates the flags, hit effect and explosion immediately, while smoke
 * and fire objects appear and disappear with engine ticks, so those checks tick first.
 */
#include "flight/VkDamageController.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

/// A ground object with counted effect templates.
struct Balloon {
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("DamageControllerTest");
    std::map<std::string, int> built;
    VkDamageController* dc = nullptr;

    Balloon() {
        engine::GameObject& object = scene.createObject("Balloon");
        object.transform().setPosition(engine::Vec3(5.0f, 40.0f, 7.0f));
        dc = &object.addComponent<VkDamageController>();
        // Each callback keeps its own copy of the name, because it runs long after the loop has
        // ended. It also captures `this`, so a Balloon must stay where it was built. The templates
        // are set before the first tick, so the controller already has them when it starts.
        for (auto [tmpl, name] :
             {std::pair{&dc->smokePrefab, "smoke"}, std::pair{&dc->firePrefab, "fire"},
              std::pair{&dc->hitPrefab, "hit"}, std::pair{&dc->explosionPrefab, "explosion"}})
            *tmpl =
                engine::Template{name, [this, n = std::string(name)](engine::GameObject&) { ++built[n]; }};
        engine.tick(0.02f);
    }
    bool hit(int amount) { return dc->setDamage(7, "anna", "ALPHA", "", 4, amount); }
};

} // namespace

TEST(VkDamageController, PerHitThresholds) {
    struct Case {
        int before, amount, total;
        bool smoking, onFire, startedFire;
        int explosions;
    };
    // Rows come in pairs around a limit: 20+5 smokes but 20+4 doesn't, and 50+5 burns but 50+4
    // doesn't. The last row shows the total held at 100 instead of 125.
    const std::vector<Case> cases = {
        {0, 10, 10, false, false, false, 0}, {20, 5, 25, true, false, false, 0},
        {20, 4, 24, false, false, false, 0}, {50, 4, 54, true, false, false, 0},
        {50, 10, 60, true, true, true, 1},   {50, 5, 55, true, true, true, 1},
        {95, 30, 100, true, true, true, 1},
    };
    for (const Case& c : cases) {
        Balloon b;
        b.dc->setTotalDamage(c.before);
        // The return value reports that this hit started a fire, not that it did damage.
        EXPECT_EQ(b.hit(c.amount), c.startedFire) << c.before << "+" << c.amount;
        EXPECT_EQ(b.dc->getDamage(), c.total);
        EXPECT_EQ(b.dc->getIsSmoking(), c.smoking) << c.before << "+" << c.amount;
        EXPECT_EQ(b.dc->getIsOnFire(), c.onFire) << c.before << "+" << c.amount;
        EXPECT_EQ(b.built["explosion"], c.explosions);
        EXPECT_EQ(b.built["hit"], 1);
    }
}

TEST(VkDamageController, FireStartsOnceAndEffectsFollowTheFrame) {
    Balloon b;
    b.dc->setTotalDamage(50);
    EXPECT_TRUE(b.hit(10));
    EXPECT_FALSE(b.hit(10)) << "already burning";
    EXPECT_EQ(b.built["explosion"], 1);
    b.engine.tick(0.02f);
    ASSERT_TRUE(b.dc->smokeObject);
    ASSERT_TRUE(b.dc->fireObject);
    EXPECT_EQ(b.dc->smokeObject->transform().position(), engine::Vec3(5.0f, 40.0f, 7.0f));
    b.engine.tick(0.02f);
    EXPECT_EQ(b.built["smoke"], 1) << "the smoke object is made once and kept";
    EXPECT_EQ(b.built["fire"], 1);

    b.dc->resetDamage();
    EXPECT_FALSE(b.dc->getIsSmoking());
    EXPECT_EQ(b.dc->currentDmgState, VkDamageController::STATE_DMG_NONE);
    b.engine.tick(0.02f);
    b.engine.tick(0.02f);
    // The flags clear at once in resetDamage(), but the objects are checked after two ticks, since
    // they go with the frame updates.
    EXPECT_FALSE(b.dc->smokeObject);
    EXPECT_FALSE(b.dc->fireObject);
}

TEST(VkDamageController, MissingEffectTemplatesAreTolerated) {
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("NoEffects");
    auto& dc = scene.createObject("Gun").addComponent<VkDamageController>();
    engine.tick(0.02f);
    // From zero, a single hit of 80 starts a fire, so the smoke, fire, hit and explosion paths
    // meet templates that were never set.
    EXPECT_TRUE(dc.setDamage(-1, "SYSTEM", "", "", 4, 80));
    engine.tick(0.02f);
    EXPECT_TRUE(dc.getIsOnFire());
    EXPECT_FALSE(dc.smokeObject);
}
