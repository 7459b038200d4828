/*
 * Checks the mission log, fuel gauge, volume slider, enemy arrow and cockpit dials by changing a
 * setting, a preference or the aircraft's own state and reading back what is shown. The scene
 * tests share one pattern: load a controller, wire the component's public pointers by hand, tick
 * so that it picks the change up, then compare. The wiring has to be done before the first tick
 * that uses it. The log's score and texts come from finish() and need no scene, while its duration
 * depends on the clock that the ticks move on.
 */
#include "FlightSceneFixture.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/ui/InstrumentPanel.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/VkAircraft.hpp"
#include "scenes/flight/VkArtyVolume.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkFuelGaugeController.hpp"
#include "scenes/flight/VkIndicatorArrowController.hpp"
#include "scenes/flight/VkMissionLogg.hpp"

#include <cmath>

TEST(VkMissionLoggTest, ScoreAndTextsFollowTheEndStates) {
    struct Case {
        int dmgState;
        int kills;
        int score;
        const char* dmgText;
    };
    // The expected scores work out at 10 points a kill undamaged, 7 damaged and 2 killed, so three
    // kills give 30, 21 or 6. The last row feeds in a state that is none of the constants, which
    // has to count and read as undamaged.
    const Case cases[] = {
        {VkAircraft::STATE_DMG_NONE, 3, 30, "NONE"},
        {VkAircraft::STATE_DMG_DAMAGED, 3, 21, "DAMAGED"},
        {VkAircraft::STATE_DMG_KILLED, 3, 6, "KILLED"},
        {VkAircraft::STATE_DMG_NONE, 0, 0, "NONE"},
        {42, 1, 10, "NONE"},
    };
    for (const Case& k : cases) {
        VkMissionLogg log;
        for (int i = 0; i < k.kills; ++i) log.airKills.push_back({"SYSTEM.DRONE", "ALPHA", ""});
        log.finish(VkAircraft::STATE_AIR_AIRBORNE, k.dmgState, VkAircraft::STATE_LANDED_NO);
        EXPECT_EQ(log.score, k.score) << k.dmgText;
        EXPECT_EQ(log.dmgStateString(), k.dmgText);
    }
    // A log that was never finished must still be printable: placeholder names, a duration of 1
    // and an airborne state.
    VkMissionLogg fresh;
    EXPECT_EQ(fresh.aircraft, "UNKNOWN");
    EXPECT_EQ(fresh.scene, "UNKNOWN");
    EXPECT_EQ(fresh.duration, 1);
    EXPECT_EQ(fresh.airStateString(), "AIRBOURNE");
    fresh.airState = VkAircraft::STATE_AIR_ONGROUND;
    EXPECT_EQ(fresh.airStateString(), "ONGROUND");
}

TEST_F(FlightSceneFixture, MissionLogDurationCountsWholeMinutes) {
    loadBareController();
    VkMissionLogg log;
    // At 50 ticks a second this is 150 seconds, or 2.5 minutes; the expected 2 shows that the
    // started minute is dropped.
    tick(50 * 150);
    log.finish(VkAircraft::STATE_AIR_ONGROUND, VkAircraft::STATE_DMG_NONE, VkAircraft::STATE_LANDED_YES);
    EXPECT_EQ(log.duration, 2);
    EXPECT_EQ(log.landedState, VkAircraft::STATE_LANDED_YES);
}

TEST_F(FlightSceneFixture, FuelGaugeShowsOneImage) {
    loadBareController();
    auto& gauge = scene().createObject("FuelGauge").addComponent<VkFuelGaugeController>();
    for (int i = 0; i < 11; ++i) gauge.fuelImages[i] = &scene().createObject("fuelImage" + std::to_string(i));
    // Fuel 0 to 10 picks the image of the same index. Values outside that range both show image
    // 10, so -3 reads as full and not as empty.
    for (auto [fuel, shown] :
         std::vector<std::pair<int, int>>{{0, 0}, {5, 5}, {9, 9}, {10, 10}, {12, 10}, {-3, 10}}) {
        VkPlayerSettings::Fuel = fuel;
        tick();
        // All eleven images are compared, so a second image left on fails as well as a wrong one.
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(gauge.fuelImages[i]->activeSelf(), i == shown) << fuel << " " << i;
    }
}

TEST_F(FlightSceneFixture, ArtyVolumeShowsPercentAndStoresThePref) {
    // Stored before the component exists, and different from each number the slider is built with,
    // so a slider value of 0.6 can only come from the preference.
    engine::Prefs::setFloat("ArtyVolume", 0.6f);
    loadBareController();
    engine::GameObject& o = scene().createObject("ArtyVolume");
    auto& arty = o.addComponent<VkArtyVolume>();
    arty.artyVolumeSlider = &scene().createObject("Slider").addComponent<engine::UiSlider>(0.0f, 1.0f, 1.0f);
    arty.artyVolumeValueText = &scene().createObject("Label").addComponent<engine::UiText>();
    tick();
    EXPECT_FLOAT_EQ(arty.artyVolumeSlider->value(), 0.6f);
    EXPECT_EQ(arty.artyVolumeValueText->text(), "60");
    arty.artyVolumeSlider->setValue(0.37f);
    tick();
    EXPECT_EQ(arty.artyVolumeValueText->text(), "37");
    scene().destroy(o);
    tick();
    EXPECT_FLOAT_EQ(engine::Prefs::getFloat("ArtyVolume", 1.0f), 0.37f);
    // Closing and reopening the store in the same directory makes the second read depend on what
    // was saved there. The default of 1.0 would show up if the key were lost.
    engine::Prefs::reset();
    engine::Prefs::open(dataDir_);
    EXPECT_FLOAT_EQ(engine::Prefs::getFloat("ArtyVolume", 1.0f), 0.37f);
}

TEST_F(FlightSceneFixture, IndicatorArrowPointsToTheClosestEnemy) {
    auto& c = loadTestScene();
    engine::GameObject& arrowObject = scene().createObject("Arrow");
    auto& rect = arrowObject.addComponent<engine::UiRect>();
    auto& arrow = arrowObject.addComponent<VkIndicatorArrowController>();
    arrow.vkPlayerDataProvider = &c.gameObject();
    tick();
    ASSERT_TRUE(arrow.shown());
    VkAircraft* player = c.getPlayerVkAircraft();
    VkAircraft* enemy = c.getCloseEnemyAircrafts(1).at(0);
    // With x before z, atan2 gives a compass-like bearing: 0 along +z and 90 along +x. Taking off
    // the heading makes it relative to the nose, and the rectangle turns by the negated angle.
    const engine::Vec3 d = enemy->transform().position() - player->transform().position();
    const float expected = std::atan2(d.x, d.z) * 57.29578f - player->heading;
    EXPECT_NEAR(arrow.angle(), expected, 1.0f);
    EXPECT_NEAR(rect.rotation, -arrow.angle(), 1e-4f);

    // Hidden in padlock and tower views.
    VkFlightCamera* cam = c.getVkCamera();
    cam->SetCameraMode(CAMERA_MODE_PADLOCK);
    tick();
    EXPECT_FALSE(arrow.shown());
    // The hidden arrow is scaled to nothing, and the return to the cockpit view below must bring
    // the same object back.
    EXPECT_EQ(arrowObject.transform().localScale(), engine::Vec3(0.0f));
    cam->SetCameraMode(CAMERA_MODE_TOWER);
    tick();
    EXPECT_FALSE(arrow.shown());
    cam->SetCameraMode(CAMERA_MODE_COCKPIT);
    tick();
    EXPECT_TRUE(arrow.shown());
    // And without enemies.
    for (auto& drone : c.drones) scene().destroy(*drone.get());
    tick(2);
    EXPECT_FALSE(arrow.shown());
}

TEST_F(FlightSceneFixture, IndicatorArrowAngleIsRelativeToTheHeading) {
    auto& c = loadTestScene();
    for (auto& drone : c.drones) scene().destroy(*drone.get());
    tick();
    // Destroying the drones leaves their entries in the list, so it is emptied by hand before the
    // one enemy under test is added.
    c.drones.clear();
    // One enemy due east of the player.
    VkAircraft* player = c.getPlayerVkAircraft();
    engine::GameObject& enemy =
        scene().instantiate(*c.templateFor("PUP"), player->transform().position() + engine::Vec3(500, 0, 0));
    c.drones.emplace_back(&enemy);
    engine::GameObject& arrowObject = scene().createObject("Arrow");
    arrowObject.addComponent<engine::UiRect>();
    auto& arrow = arrowObject.addComponent<VkIndicatorArrowController>();
    arrow.vkPlayerDataProvider = &c.gameObject();
    tick();
    ASSERT_TRUE(arrow.shown());
    // An offset along +x is a bearing of 90, so the sum holds for whatever heading the player has:
    // at heading 30 the arrow must show 60.
    EXPECT_NEAR(arrow.angle() + player->heading, 90.0f, 2.0f);
}

TEST_F(FlightSceneFixture, CockpitDialsShowThePlayersEngineAndFuel) {
    VkFlightTestSceneController& c = loadTestScene();
    tick(5);
    VkAircraft* ac = c.getPlayerVkAircraft();
    ASSERT_NE(ac, nullptr);
    c.getVkCamera()->SetCameraMode(CAMERA_MODE_COCKPIT);
    tick();
    auto* panel = scene().findObjectOfType<engine::InstrumentPanel>();
    ASSERT_NE(panel, nullptr);
    ac->vkAircraftModel->currentFuel = ac->vkAircraftModel->maxFuel * 0.4f;
    tick();
    EXPECT_GT(panel->readings().engineRpm, 400.0f);
    EXPECT_NEAR(panel->readings().fuelFraction, 0.4f, 0.01f);
    // A stopped engine must read exactly zero one tick later, with no slow run-down of the needle.
    ac->vkAircraftModel->engineStarted = false;
    tick();
    EXPECT_EQ(panel->readings().engineRpm, 0.0f);
}
