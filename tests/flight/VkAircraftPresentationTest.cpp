/*
 * Checks what is shown and heard of one aircraft: draw scale, name tag, detail level, cockpit or
 * outside view, propeller, control surfaces and sounds. The fixture builds an empty scene with a
 * tagged camera and a CAMEL and ticks it once. Tests then write the state they need straight into
 * the aircraft, call one of the presentation's static functions and read the scene objects back.
 * Player settings and the camera mode are static and outlive a test, so SetUp gives them known
 * values each time.
 */
#include "flight/VkAircraftPresentation.hpp"

#include "authoring/VkAircraftTemplate.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/TextLabel.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkMainCamera.hpp"
#include "session/VkPlayerSettings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

/// One CAMEL (AI, "SYSTEM.DRONE" of squadron XYZ, team BRAVO) at the origin and a main camera
/// placed per case; the presentation is called directly with the state each case sets.
class Presentation : public ::testing::Test {
protected:
    void SetUp() override {
        VkPlayerSettings::PlayerName = "Tester";
        VkPlayerSettings::CurrentTeam = VkPlayerSettings::TEAM_ALPHA;
        VkPlayerSettings::cameraScale = 1.0f;
        VkPlayerSettings::cameraPadlockScale = 1.0f;
        VkAircraftPresentation::mainCameraMode = 0;
        scene = &engine.loadEmptyScene("PresentationTest");
        camera = &scene->createObject("Main Camera");
        // The camera is looked up by this tag, as the test with the replaced camera shows.
        camera->tag = "MainCamera";
        engine::GameObject& o = scene->instantiate(vkAircraftTemplate("CAMEL"), Vec3(0.0f));
        aircraft = o.getComponent<VkAircraft>();
        // The part up to the dot is cut off in the name tag, which shows only "DRONE".
        aircraft->vkName = "SYSTEM.DRONE";
        aircraft->vkTeam = "BRAVO";
        aircraft->vkSquadronTag = "XYZ";
        aircraft->staticDisplay = false;
        engine.tick(0.02f);
        // Set after the tick, so that a height worked out during the tick cannot replace it. 300
        // is high enough for the name tag to appear.
        aircraft->heightAboveTerrain = 300.0f;
    }
    // The mode is static and would otherwise carry over into later tests of the same program.
    void TearDown() override { VkAircraftPresentation::mainCameraMode = 0; }

    /// The camera `distance` units south of the aircraft, `elevationDeg` below it.
    void cameraAt(float distance, float elevationDeg = 0.0f) {
        // With distance 200 and 20 degrees the camera stands at y = -68.4 and z = -187.9.
        const float e = glm::radians(elevationDeg);
        camera->transform().setPosition(Vec3(0.0f, -distance * std::sin(e), -distance * std::cos(e)));
        // Stored by hand because most tests call afterUpdate alone, without the step that measures
        // the distance.
        aircraft->cameraDistance = distance;
    }
    float scale() const { return aircraft->graphicsScale->transform().localScale().x; }
    engine::TextLabel& tag() const { return *aircraft->textHolder->getComponent<engine::TextLabel>(); }
    // A missing object counts as switched off. Only the object's own flag is read, not that of its
    // parents.
    static bool on(const engine::GameObject* o) { return o && o->activeSelf(); }

    engine::Engine engine;
    engine::Scene* scene = nullptr;
    engine::GameObject* camera = nullptr;
    VkAircraft* aircraft = nullptr;
};

TEST_F(Presentation, DistantAircraftAreDrawnLargerButNeverTheOwnOrADisplay) {
    struct Case {
        float distance;
        const char* name;
        bool display;
        int cameraMode;
        float setting, padlockSetting;
        float expected;
    };
    // The curve gives 1.7 at 400 units and is multiplied by the player's setting: 1.7 * 2 = 3.4.
    // In camera mode 3 the padlock setting takes the place of the normal one, 1.7 * 0.5 = 0.85
    // with the 2 ignored. At 1000 and 3000 the factor is the same 4.5.
    const Case cases[] = {
        {400, "SYSTEM.DRONE", false, 0, 1, 1, 1.7f},     {400, "SYSTEM.DRONE", false, 0, 2, 1, 3.4f},
        {400, "SYSTEM.DRONE", false, 3, 2, 0.5f, 0.85f}, {100, "SYSTEM.DRONE", false, 0, 1, 1, 1.0f},
        {1000, "SYSTEM.DRONE", false, 0, 1, 1, 4.5f},    {3000, "SYSTEM.DRONE", false, 0, 1, 1, 4.5f},
        {400, "Tester", false, 0, 1, 1, 1.0f},           {400, "SYSTEM.DRONE", true, 0, 1, 1, 1.0f},
    };
    for (const Case& c : cases) {
        // Starting each row at 1 keeps the factor of the previous row out. It also lets the own
        // aircraft and the display pass when their scale is simply left alone.
        aircraft->graphicsScale->transform().setLocalScale(Vec3(1.0f));
        aircraft->vkName = c.name;
        aircraft->staticDisplay = c.display;
        VkAircraftPresentation::mainCameraMode = c.cameraMode;
        VkPlayerSettings::cameraScale = c.setting;
        VkPlayerSettings::cameraPadlockScale = c.padlockSetting;
        cameraAt(c.distance);
        // Cleared again after cameraAt, so that the check below proves distanceAndScale measures
        // the distance itself.
        aircraft->cameraDistance = 0.0f;
        VkAircraftPresentation::distanceAndScale(*aircraft);
        EXPECT_NEAR(aircraft->cameraDistance, c.distance, 1e-3f) << c.distance;
        EXPECT_NEAR(scale(), c.expected, 1e-4f) << c.distance << " " << c.name << " mode " << c.cameraMode;
    }
}

TEST_F(Presentation, NameTagTextColourAndVisibilityByDistance) {
    struct Case {
        float distance, elevationDeg, height;
        const char* name;
        const char* team;
        bool shown;
        const char* text;
        float r, g, b;
    };
    // The tag is hidden at 600 and at 70 units. In between, 300 gives an unnamed black "BOGIE",
    // 200 the type, squadron, name and distance, and 100 the bare name. It is also hidden when the
    // camera is 20 degrees below, but not at 14, when the aircraft is only 5 above the terrain,
    // and on the player's own aircraft.
    const Case cases[] = {
        {600, 0, 300, "SYSTEM.DRONE", "BRAVO", false, "", 0, 0, 0},
        {70, 0, 300, "SYSTEM.DRONE", "BRAVO", false, "", 0, 0, 0},
        {300, 0, 300, "SYSTEM.DRONE", "BRAVO", true, "BOGIE 300", 0, 0, 0},
        {200, 0, 300, "Baron", "BRAVO", true, "CAM [XYZ] Baron 200", 1, 0, 0},
        {200, 0, 300, "Baron", "ALPHA", true, "CAM [XYZ] Baron 200", 1, 0.92156863f, 0.015686275f},
        {100, 0, 300, "SYSTEM.DRONE", "BRAVO", true, "DRONE", 1, 0, 0},
        {200, 20, 300, "SYSTEM.DRONE", "BRAVO", false, "", 0, 0, 0},
        {200, 14, 300, "SYSTEM.DRONE", "BRAVO", true, "CAM [XYZ] DRONE 200", 1, 0, 0},
        {200, 0, 5, "SYSTEM.DRONE", "BRAVO", false, "", 0, 0, 0},
        {200, 0, 300, "Tester", "ALPHA", false, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        aircraft->vkName = c.name;
        aircraft->vkTeam = c.team;
        aircraft->heightAboveTerrain = c.height;
        cameraAt(c.distance, c.elevationDeg);
        VkAircraftPresentation::afterUpdate(*aircraft);
        // The label is read only after this has passed, and a hidden tag skips the text checks
        // because its content does not matter.
        ASSERT_EQ(on(aircraft->textHolder), c.shown) << c.distance << " " << c.elevationDeg << " " << c.name;
        if (!c.shown) continue;
        EXPECT_EQ(tag().text, c.text);
        EXPECT_FLOAT_EQ(tag().color.r, c.r) << c.text;
        EXPECT_FLOAT_EQ(tag().color.g, c.g) << c.text;
        EXPECT_FLOAT_EQ(tag().color.b, c.b) << c.text;
        // Above the aircraft by the offset curve, facing the camera.
        EXPECT_NEAR(aircraft->textHolder->transform().position().y - aircraft->transform().position().y,
                    aircraft->textOffsetInterpolator.calculate(c.distance), 1e-3f);
        const Vec3 toTag =
            glm::normalize(aircraft->textHolder->transform().position() - camera->transform().position());
        // The tag's forward axis points away from the camera, along the line of sight, not back
        // towards it.
        EXPECT_GT(glm::dot(aircraft->textHolder->transform().forward(), toTag), 0.999f);
    }
    // Without a squadron tag the brackets are left out.
    aircraft->vkSquadronTag.clear();
    // The name is still "Tester" from the last row of the table. The distance is printed without
    // decimals, so 180.4 becomes 180.
    EXPECT_EQ(VkAircraftPresentation::tagText(*aircraft, 180.4f), "CAM Tester 180");
}

TEST_F(Presentation, LevelOfDetailByCameraDistance) {
    struct Case {
        float distance;
        bool lod1, lod2, lod3;
    };
    // A limit belongs to the farther level: 149.9 is still the first level, 150 the second, 250
    // the third. One level is on at a time.
    const Case cases[] = {{10, true, false, false},  {149.9f, true, false, false},
                          {150, false, true, false}, {249.9f, false, true, false},
                          {250, false, false, true}, {900, false, false, true}};
    for (const Case& c : cases) {
        cameraAt(c.distance);
        VkAircraftPresentation::afterUpdate(*aircraft);
        EXPECT_EQ(on(aircraft->Lod1), c.lod1) << c.distance;
        EXPECT_EQ(on(aircraft->Lod2), c.lod2) << c.distance;
        EXPECT_EQ(on(aircraft->Lod3), c.lod3) << c.distance;
    }
}

TEST_F(Presentation, CockpitViewHidesTheOwnBodyAndPilot) {
    struct Case {
        const char* name;
        int cameraMode;
        bool body, cockpit, pilot;
    };
    // Modes 1 and 3 look out of the cockpit, so body and pilot go and the cockpit appears. The
    // last row shows that mode 1 changes nothing on somebody else's aircraft.
    const Case cases[] = {{"Tester", 1, false, true, false},
                          {"Tester", 3, false, true, false},
                          {"Tester", 0, true, false, true},
                          {"Tester", 2, true, false, true},
                          {"SYSTEM.DRONE", 1, true, false, true}};
    for (const Case& c : cases) {
        aircraft->vkName = c.name;
        VkAircraftPresentation::mainCameraMode = c.cameraMode;
        cameraAt(5);
        VkAircraftPresentation::afterUpdate(*aircraft);
        EXPECT_EQ(on(aircraft->g_body), c.body) << c.name << " mode " << c.cameraMode;
        EXPECT_EQ(on(aircraft->g_cockpit), c.cockpit) << c.name << " mode " << c.cameraMode;
        EXPECT_EQ(on(aircraft->g_pilot), c.pilot) << c.name << " mode " << c.cameraMode;
    }
}

TEST_F(Presentation, PropellerBladeOrDiscByThrottle) {
    struct Case {
        bool engineOn;
        float throttle;
        float distance;
        bool blade, disc, turns;
    };
    // With the engine off the blade stands still whatever the throttle. With it on, 0.3 shows a
    // turning blade and 0.5 already the disc. At 200 units the disc is dropped, so full throttle
    // shows neither, while the blade at 0.3 stays.
    const Case cases[] = {
        {false, 1.0f, 20, true, false, false}, {true, 1.0f, 20, false, true, true},
        {true, 0.3f, 20, true, false, true},   {true, 0.5f, 20, false, true, true},
        {true, 0.3f, 200, true, false, true},  {true, 1.0f, 200, false, false, false},
    };
    for (const Case& c : cases) {
        aircraft->vkAircraftModel->engineStarted = c.engineOn;
        aircraft->throttleInput = c.throttle;
        cameraAt(c.distance);
        // Both rotations are taken before the update, because the row decides only later which of
        // the two is compared.
        const engine::Quat blade = aircraft->g_prop->transform().localRotation();
        const engine::Quat disc = aircraft->g_disc->transform().localRotation();
        VkAircraftPresentation::afterUpdate(*aircraft);
        EXPECT_EQ(on(aircraft->g_prop), c.blade) << c.throttle << " " << c.distance;
        EXPECT_EQ(on(aircraft->g_disc), c.disc) << c.throttle << " " << c.distance;
        // When neither part is shown this falls back to the blade, which then must not have
        // turned.
        const engine::GameObject* shown = c.disc ? aircraft->g_disc : aircraft->g_prop;
        const engine::Quat before = c.disc ? disc : blade;
        const bool turned = engine::angleBetween(before, shown->transform().localRotation()) > 1.0f;
        EXPECT_EQ(turned, c.turns) << c.throttle << " " << c.distance;
    }
}

TEST_F(Presentation, ControlSurfacesFollowTheInputs) {
    // Deflection is -20 degrees per unit of input: 0.5 elevator gives -10 and full rudder -20. An
    // aileron input of -0.25 gives 5 on one pair of pivots and -5 on the other.
    aircraft->elevatorInput = 0.5f;
    aircraft->aileronInput = -0.25f;
    aircraft->finalRudderInput = 1.0f;
    cameraAt(20);
    VkAircraftPresentation::afterUpdate(*aircraft);
    auto euler = [](engine::GameObject* o) {
        Vec3 e = o->transform().localEulerAngles();
        // Euler angles may come back as 350 instead of -10, so they are brought into the range
        // around zero before comparing.
        for (int i = 0; i < 3; ++i) e[i] = engine::wrapDegrees180(e[i]);
        return e;
    };
    EXPECT_NEAR(euler(aircraft->ElevatorPivot).x, -10.0f, 1e-3f);
    EXPECT_NEAR(euler(aircraft->RudderPivot).y, -20.0f, 1e-3f);
    EXPECT_NEAR(euler(aircraft->UpAileronPivot).x, 5.0f, 1e-3f);
    EXPECT_NEAR(euler(aircraft->LpAileronPivot).x, 5.0f, 1e-3f);
    EXPECT_NEAR(euler(aircraft->UsAileronPivot).x, -5.0f, 1e-3f);
    EXPECT_NEAR(euler(aircraft->LsAileronPivot).x, -5.0f, 1e-3f);
    // A hangar display shows its fixed deflections whatever the inputs.
    aircraft->staticDisplay = true;
    VkAircraftPresentation::afterUpdate(*aircraft);
    // The elevator input is still 0.5, so -20 instead of -10 shows that the input is no longer
    // used.
    EXPECT_NEAR(euler(aircraft->ElevatorPivot).x, -20.0f, 1e-3f);
    EXPECT_NEAR(euler(aircraft->RudderPivot).y, -4.0f, 1e-3f);
    EXPECT_NEAR(euler(aircraft->UpAileronPivot).x, -3.0f, 1e-3f);
}

TEST_F(Presentation, EngineSoundPitchAndVolume) {
    struct Case {
        bool engineOn;
        const char* name;
        bool hangar;
        float throttle, speed, timer;
        float pitch, volume;
    };
    // cos(timer * 10 / pi) is -1 at timer = pi^2 / 10.
    const float dip = 3.14159265f * 3.14159265f / 10.0f;
    // Pitch is 0.8 + 0.35 * throttle, so 0.2 gives 0.87. The player's own engine plays at 0.5, or
    // 0.2 in the hangar. The drop to 0.15 needs a low throttle, enough speed and the low point of
    // the cosine together: it is absent at speed 40 and at timer 0. A pitch of -1 marks a row
    // whose pitch is not checked.
    const Case cases[] = {
        {true, "SYSTEM.DRONE", false, 1.0f, 90, 0, 1.15f, 1.0f},
        {true, "SYSTEM.DRONE", false, 0.0f, 90, 0, 0.8f, 1.0f},
        {true, "Tester", false, 0.5f, 90, 0, 0.975f, 0.5f},
        {true, "Tester", true, 0.5f, 0, 0, 0.975f, 0.2f},
        {true, "SYSTEM.DRONE", false, 0.2f, 60, dip, 0.87f, 0.15f},
        {true, "SYSTEM.DRONE", false, 0.2f, 40, dip, 0.87f, 1.0f},
        {true, "SYSTEM.DRONE", false, 0.2f, 60, 0, 0.87f, 1.0f},
        {false, "SYSTEM.DRONE", false, 1.0f, 90, 0, -1, 0.0f},
    };
    engine::AudioSource* engineSound = aircraft->engineAudioSource;
    ASSERT_NE(engineSound, nullptr);
    for (const Case& c : cases) {
        aircraft->vkAircraftModel->engineStarted = c.engineOn;
        aircraft->vkName = c.name;
        aircraft->hangarSoundMode = c.hangar;
        aircraft->speed = c.speed;
        aircraft->timer = c.timer;
        // An impossible value, so that a pitch left over from the previous row cannot pass for a
        // new one.
        engineSound->setPitch(-1.0f);
        VkAircraftPresentation::engineSound(*aircraft, c.throttle);
        if (c.pitch > 0) EXPECT_NEAR(engineSound->pitch(), c.pitch, 1e-4f) << c.throttle;
        EXPECT_NEAR(engineSound->volume(), c.volume, 1e-4f) << c.name << " " << c.throttle << " " << c.speed;
    }
}

TEST_F(Presentation, OverSpeedSoundOnlyOnTheOwnAircraft) {
    engine::AudioSource* whine = aircraft->overspeedAudioSource;
    ASSERT_NE(whine, nullptr);
    // The CAMEL's maximum speed is 130, so 150 is well into overspeed.
    aircraft->speed = 150.0f;
    whine->setVolume(0.0f);
    VkAircraftPresentation::distanceAndScale(*aircraft);
    EXPECT_FLOAT_EQ(whine->volume(), 0.0f);
    // Nothing but the name changes here, and that alone makes it the player's own aircraft.
    aircraft->vkName = "Tester";
    VkAircraftPresentation::distanceAndScale(*aircraft);
    EXPECT_NEAR(whine->volume(), aircraft->vkAircraftModel->vkInterpolatorOverSpeedVolume.calculate(150.0f),
                1e-5f);
    // The check above compares with the model's own curve and would also pass if both were zero.
    EXPECT_GT(whine->volume(), 0.5f);
    aircraft->speed = 100.0f;
    VkAircraftPresentation::distanceAndScale(*aircraft);
    // Back below the limit the volume has to be written again, otherwise the whine would go on.
    EXPECT_FLOAT_EQ(whine->volume(), 0.0f);
}

} // namespace

TEST_F(Presentation, CameraDistanceFollowsAReplacedOrLateMainCamera) {
    struct Case {
        const char* what;
        bool destroyFirst; // the old camera goes away (else it loses its tag and stays)
    };
    const std::vector<Case> cases = {{"camera destroyed and replaced", true},
                                     {"camera untagged, another tagged later", false}};
    for (const Case& c : cases) {
        // The framework has already run this once, but each row needs its own scene, since the row
        // before has destroyed or untagged its camera.
        SetUp();
        cameraAt(100.0f);
        VkAircraftPresentation::distanceAndScale(*aircraft);
        // Makes sure the first camera was found and is in use before it is taken away.
        ASSERT_NEAR(aircraft->cameraDistance, 100.0f, 1e-3f) << c.what;
        if (c.destroyFirst) {
            scene->destroy(*camera);
            // A frame passes between the destruction and the new camera, so for a while there is
            // none to find.
            engine.tick(0.02f);
        } else {
            camera->tag = "Untagged";
            // The untagged camera still exists and a held reference to it would stay valid, so it
            // is dropped to force a new search.
            aircraft->mainCamera.reset();
        }
        engine::GameObject& next = scene->createObject("Next Camera");
        next.tag = "MainCamera";
        next.transform().setPosition(Vec3(0.0f, 0.0f, 300.0f));
        // Found again within the scene's lookup interval, not at every step.
        for (int frame = 0; frame <= VK_MAIN_CAMERA_RETRY_FRAMES; ++frame) {
            // The wait between searches is counted in frames, so the scene has to tick for the new
            // camera to be found.
            engine.tick(0.02f);
            VkAircraftPresentation::distanceAndScale(*aircraft);
        }
        // The frames moved the aircraft a little.
        const float expected = glm::distance(next.transform().position(), aircraft->transform().position());
        // Bounds the drift: if the aircraft moved far, the exact comparison below would no longer
        // stand for the intended 300 units.
        EXPECT_NEAR(expected, 300.0f, 1.0f) << c.what;
        EXPECT_NEAR(aircraft->cameraDistance, expected, 1e-3f) << c.what;
        // The fixture's pointer would otherwise still lead to the old camera, which in the first
        // row is gone.
        camera = &next;
    }
}

namespace {

TEST_F(Presentation, AHeadlessRunSwitchesTheSamePartsAsAWindow) {
    struct Case {
        float distance;
        const char* name;
        int cameraMode;
        bool engineOn;
        float throttle;
    };
    const Case cases[] = {
        {20, "SYSTEM.DRONE", 0, true, 1.0f},  {20, "SYSTEM.DRONE", 0, true, 0.3f},
        {20, "SYSTEM.DRONE", 0, false, 1.0f}, {5, "Tester", 1, true, 0.5f},
        {5, "Tester", 0, true, 0.5f},         {200, "SYSTEM.DRONE", 0, true, 0.3f},
        {200, "SYSTEM.DRONE", 0, true, 1.0f}, {400, "SYSTEM.DRONE", 0, true, 1.0f},
        {100, "SYSTEM.DRONE", 0, true, 0.2f},
    };
    // Sets up a row, updates once and writes one digit per part in the order of the list. The
    // first row gives 10010101: nearest detail level, body, pilot and disc on, the rest off.
    auto shown = [&](const Case& c) {
        aircraft->vkName = c.name;
        VkAircraftPresentation::mainCameraMode = c.cameraMode;
        aircraft->vkAircraftModel->engineStarted = c.engineOn;
        aircraft->throttleInput = c.throttle;
        cameraAt(c.distance);
        VkAircraftPresentation::afterUpdate(*aircraft);
        std::string parts;
        for (const engine::GameObject* o :
             {aircraft->Lod1, aircraft->Lod2, aircraft->Lod3, aircraft->g_body, aircraft->g_cockpit,
              aircraft->g_pilot, aircraft->g_prop, aircraft->g_disc})
            parts += on(o) ? '1' : '0';
        return parts;
    };
    std::vector<std::string> window;
    // The window pass has to be complete before the headless option is set, because that option
    // applies to the whole program.
    for (const Case& c : cases) window.push_back(shown(c));
    engine::Application::setOption("headless", "1");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(shown(cases[i]), window[i])
            << cases[i].distance << " " << cases[i].name << " throttle " << cases[i].throttle;
    // Takes the option back for later tests. The loop above uses EXPECT, which does not leave the
    // test on a mismatch, so this line is still reached.
    engine::Application::reset();
}

} // namespace
