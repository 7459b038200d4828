#include "authoring/VkCollisionLayers.hpp"
#include "authoring/VkAircraftTemplate.hpp"
#include "authoring/VkBulletTemplate.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/HeightfieldCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsTestSupport.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkBullitControl.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using engine::Vec3;
using physics_test::Recorder;

bool saw(const Recorder& r, const std::string& event) {
    return std::find(r.events.begin(), r.events.end(), event) != r.events.end();
}

// An aircraft sunk into the ground, so its hit zones and its own trigger overlap the terrain, and
// two bullets resting inside its tail zone: the hit zones hear only the bullets, the aircraft's
// trigger still meets the terrain, and the bullets meet the zone but not each other.
TEST(VkCollisionLayers, HitZonesMeetOnlyBulletsAndBulletsNotEachOther) {
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("Layers");
    engine::GameObject& ground =
        physics_test::object(scene, "Terrain", Vec3(-50.0f, 0.0f, -50.0f), "terrain");
    ground.addComponent<engine::HeightfieldCollider>().setHeights(11, 11, std::vector<float>(121, 0.0f), 10,
                                                                  10);

    engine::GameObject& aircraft = scene.instantiate(vkAircraftTemplate("CAMEL"), Vec3(0.0f, 0.1f, 0.0f));
    aircraft.getComponent<engine::RigidBody>()->setKinematic(true);
    engine::GameObject* tail = aircraft.findChild("ac_tail");
    engine::GameObject* body = aircraft.findChild("ac_body");
    engine::GameObject* trigger = aircraft.findChild("aircraftTrigger");
    ASSERT_TRUE(tail && body && trigger);
    EXPECT_EQ(tail->layer, VkCollisionLayers::HIT_ZONE);
    EXPECT_EQ(trigger->layer, 0);
    auto& tailEvents = tail->addComponent<Recorder>();
    auto& bodyEvents = body->addComponent<Recorder>();
    auto& triggerEvents = trigger->addComponent<Recorder>();

    std::vector<Recorder*> bulletEvents;
    for (float dx : {-0.02f, 0.02f}) {
        engine::GameObject& b =
            scene.instantiate(vkBulletTemplate(), tail->transform().position() + Vec3(dx, 0, 0));
        EXPECT_EQ(b.layer, VkCollisionLayers::BULLET);
        // Only the contacts are looked at here, not what a bullet does with them.
        b.getComponent<VkBullitControl>()->setEnabled(false);
        bulletEvents.push_back(&b.addComponent<Recorder>());
    }
    for (int i = 0; i < 5; ++i) engine.tick(0.02f);

    EXPECT_TRUE(saw(tailEvents, "trigger-enter bullit"));
    EXPECT_FALSE(saw(tailEvents, "trigger-enter terrain"));
    EXPECT_FALSE(saw(bodyEvents, "trigger-enter terrain"));
    EXPECT_TRUE(saw(triggerEvents, "trigger-enter terrain"));
    for (const Recorder* r : bulletEvents) {
        EXPECT_TRUE(saw(*r, "trigger-enter ac_tail"));
        EXPECT_FALSE(saw(*r, "trigger-enter bullit"));
    }
    EXPECT_FALSE(engine::Physics::layersCollide(scene, VkCollisionLayers::HIT_ZONE, 0));
    EXPECT_TRUE(engine::Physics::layersCollide(scene, VkCollisionLayers::BULLET, 0));
}

} // namespace
