/*
 * Checks the sun, clock, fog, draw distance and clouds of a world's environment, the tint of a
 * cloud and the blinking of an object. The usual path is to build a WorldFixture, set public
 * fields on a component, advance time with w.run(seconds, step) and compare what the component
 * wrote. Part of that output goes to the static session state, which outlives the fixture, so the
 * tests that set the clock or the frame rate reset it at their end.
 */
#include "WorldTestSupport.hpp"

#include "engine/core/Random.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkCloudController.hpp"
#include "world/VkEnvironmentController.hpp"
#include "world/VkObjectFlash.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using engine::Vec3;

// The day values fit a straight climb from sunrise to 55 degrees at noon, with the azimuth going
// from -90 to 0: 09:30 is 3.5 of the 7 hours, so 27.5 and -45. At night the azimuth runs from 90
// to 270 over the 10 dark hours: 03:00 is 7 hours after sunset, so 90 + 0.7 * 180 = 216.
TEST(VkEnvironmentController, SunElevationAndAzimuth) {
    struct Case {
        double hour;
        float elevation, azimuth;
    };
    const Case cases[] = {
        {13.0, 55.0f, 0.0f},  // noon of a 6-20 day
        {9.5, 27.5f, -45.0f}, // half-way to noon
        {3.0, -3.5f, 216.0f}, // night fraction 0.7
        {6.0, 0.0f, 270.0f},  // sunrise itself is still night (fraction 1)
        {20.0, 0.0f, 90.0f},  // sunset starts the night
    };
    WorldFixture w;
    auto& env = w.scene.createObject("Environment").addComponent<VkEnvironmentController>();
    env.sunriseHour = 6.0f;
    env.sunsetHour = 20.0f;
    w.run(0.02f);
    for (const Case& c : cases) {
        // sunAngles takes seconds since midnight; x of the result is the elevation and y the
        // azimuth.
        const engine::Vec2 a = env.sunAngles(c.hour * 3600.0);
        EXPECT_NEAR(a.x, c.elevation, 1e-3f) << c.hour;
        EXPECT_NEAR(a.y, c.azimuth, 1e-3f) << c.hour;
    }
    // The difference wraps past midnight: from 20:00 to 06:00 is 10 hours, not minus 14.
    EXPECT_DOUBLE_EQ(VkEnvironmentController::CalculateTimeDifference(20 * 3600.0, 6 * 3600.0), 10 * 3600.0);
}

TEST(VkEnvironmentController, ClockLightAndFogColour) {
    WorldFixture w;
    // The clock starts from these minutes, so they are set before the first frame runs.
    VkSessionState::currentTimeMinutes = 720;
    engine::GameObject& sun = w.scene.createObject("Sun");
    auto& light = sun.addComponent<engine::Light>();
    auto& env = w.scene.createObject("Environment").addComponent<VkEnvironmentController>();
    env.sunLight = &light;
    env.timeMultiplier = 60.0f; // a game minute per second
    w.run(1.0f);
    EXPECT_TRUE(VkSessionState::useCurrentTime);
    // One second of run time is worth one game minute at most, and the whole minute reported is
    // still 720.
    EXPECT_EQ(VkSessionState::currentTimeMinutes, 720);
    EXPECT_FLOAT_EQ(light.intensity, 1.0f);
    const engine::Vec4 day = engine::RenderSettings::current().fogColor;
    EXPECT_FLOAT_EQ(day.r, std::floor(0.7019608f * 255.0f) / 255.0f);
    env.SetCurrentTimeHours(3);
    w.run(0.02f);
    EXPECT_EQ(VkSessionState::currentTimeMinutes, 180);
    EXPECT_NEAR(light.intensity, 0.2f, 1e-3f);
    // 03:00 weighs day and night colours half and half, truncated to 1/255 steps.
    const engine::Vec4 mixed = engine::RenderSettings::current().fogColor;
    // In 1/255 steps green is 178 by day and 99 by night; the even mix is 138.5, which truncates
    // to 138.
    EXPECT_FLOAT_EQ(mixed.g, std::floor((0.5f * 0.69803923f + 0.5f * 0.3882353f) * 255.0f) / 255.0f);
    EXPECT_FLOAT_EQ(mixed.a, 1.0f);
    // The same 216 degrees that sunAngles gives for hour 3 above, now read back from the light's
    // own object.
    EXPECT_NEAR(sun.transform().eulerAngles().y, 216.0f, 0.01f);
    // Midnight is the pure night end: no light at all, and the fog has no day share left.
    env.SetCurrentTimeHours(0);
    w.run(0.02f);
    EXPECT_FLOAT_EQ(light.intensity, 0.0f);
    EXPECT_FLOAT_EQ(engine::RenderSettings::current().fogColor.b, std::floor(0.050980393f * 255.0f) / 255.0f);
    // The clock is static, so a changed time would otherwise carry over into later tests.
    VkSessionState::resetToStartValues();
}

// The far plane eases towards a distance picked from the frame rate, so a slow device draws less.
// Getting near the target takes many frames, hence the long run in coarse steps.
TEST(VkEnvironmentController, FarClipTendsToTheFrameRateTarget) {
    struct Case {
        int fps;
        float target;
    };
    for (const Case c : {Case{20, 800.0f}, Case{35, 1500.0f}, Case{70, 2500.0f}}) {
        WorldFixture w;
        engine::GameObject& camObj = w.scene.createObject("Camera");
        // The controller is handed no camera, so the tag is what marks the one it has to adjust.
        camObj.tag = "MainCamera";
        auto& cam = camObj.addComponent<engine::Camera>();
        w.scene.createObject("Environment").addComponent<VkEnvironmentController>();
        VkSessionState::currentFps = c.fps;
        w.run(0.02f);
        w.run(200.0f, 0.05f); // 4000 frames
        // The tolerance is 3 percent of the way from 1000 to the target: 6 units for 800, 15 for
        // 1500 and 45 for 2500.
        EXPECT_NEAR(cam.farClipPlane, c.target, std::abs(1000.0f - c.target) * 0.03f) << c.fps;
        // Ending the fog 200 units before the far plane hides the edge where geometry is cut off.
        EXPECT_FLOAT_EQ(engine::RenderSettings::current().fogEnd, cam.farClipPlane - 200.0f);
        EXPECT_FLOAT_EQ(VkSessionState::currentFarDist, cam.farClipPlane);
        EXPECT_FLOAT_EQ(cam.nearClipPlane, 0.05f);
    }
    VkSessionState::resetToStartValues();
}

// The limit holds for both layers together: covers of 70 and 30 ask for 100 groups and get 74,
// while 5 and 3 stay under it and are met exactly. An expected count of -1 leaves the split
// between the layers open and checks just the sum.
TEST(VkEnvironmentController, CloudLayersAreCappedAt74Groups) {
    struct Case {
        int cover1, cover2;
        engine::Vec2 ul, lr;
        int expect1, expect2;
    };
    const Case cases[] = {
        {70, 30, {-3765.9f, 3765.9f}, {3765.9f, -3765.9f}, -1, -1},
        {70, 0, {-1000.0f, 1000.0f}, {1000.0f, -1000.0f}, 0, 0}, // centre square covers layer 1's range
        {5, 3, {-3765.9f, 3765.9f}, {3765.9f, -3765.9f}, 5, 3},
    };
    for (const Case& c : cases) {
        WorldFixture w;
        int made = 0;
        auto& env = w.scene.createObject("Environment").addComponent<VkEnvironmentController>();
        // The callback counts the groups created, so they can be compared with the groups kept in
        // the two lists.
        env.cloudGroupPrefab = {"CloudGroup", [&](engine::GameObject&) { ++made; }};
        env.cloudCover1 = c.cover1;
        env.cloudCover2 = c.cover2;
        env.sceneUL = c.ul;
        env.sceneLR = c.lr;
        w.run(200.0f, 0.05f);
        const int n1 = static_cast<int>(env.cloudGroups1.size()),
                  n2 = static_cast<int>(env.cloudGroups2.size());
        EXPECT_EQ(made, n1 + n2);
        EXPECT_EQ(env.numberOfClouds, made);
        if (c.expect1 < 0) {
            EXPECT_EQ(made, 74);
        } else {
            EXPECT_EQ(n1, c.expect1);
            EXPECT_EQ(n2, c.expect2);
        }
        // Layer 1 keeps out of the square reaching 500 units either side of the origin, so one
        // coordinate beyond it is enough.
        for (const auto& g : env.cloudGroups1) {
            const Vec3 p = g->transform().position();
            EXPECT_TRUE(std::abs(p.x) > 500.0f || std::abs(p.z) > 500.0f);
            EXPECT_GE(p.y, 90.0f);
            EXPECT_LE(p.y, 109.0f);
        }
    }
}

// Ranges include the lower end and exclude the upper, so {120, 121, 10, 11} can only give height
// 120 and cover 10. That makes the third case exact: its high layer must hold 7 groups at height
// 500.
TEST(VkEnvironmentController, CloudsRoundAStandKeepToTheirLayersRanges) {
    struct Case {
        Vec3 stand;
        VkCloudLayerRanges layer1, layer2;
    };
    const Case cases[] = {
        {{0.0f, 2.5f, 0.0f}, {90, 110, 55, 90}, {150, 250, 150, 500}},     // the hangar's field
        {{-1092.0f, 18.5f, 36.0f}, {90, 110, 55, 90}, {300, 400, 15, 30}}, // a stand at an airfield
        {{640.0f, 40.0f, -900.0f}, {120, 121, 10, 11}, {500, 501, 7, 8}},  // one-value ranges
    };
    for (const Case& c : cases) {
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << "stand " << c.stand.x << " seed " << seed);
            WorldFixture w;
            // surroundStand draws heights and covers at random, so the seed has to be set before
            // it for a failure to be repeatable.
            engine::Random::seed(seed);
            auto& env = w.scene.createObject("Environment").addComponent<VkEnvironmentController>();
            env.cloudGroupPrefab = {"CloudGroup", [](engine::GameObject&) {}};
            env.surroundStand(c.stand, c.layer1, c.layer2);
            EXPECT_FLOAT_EQ(env.sceneUL.x, c.stand.x - 1000.0f);
            EXPECT_FLOAT_EQ(env.sceneUL.y, c.stand.y + 1000.0f);
            EXPECT_FLOAT_EQ(env.sceneLR.x, c.stand.x + 1000.0f);
            EXPECT_FLOAT_EQ(env.sceneLR.y, c.stand.y - 100.0f);
            EXPECT_GE(env.cloudheight1, static_cast<float>(c.layer1.heightFrom));
            EXPECT_LT(env.cloudheight1, static_cast<float>(c.layer1.heightTo));
            EXPECT_GE(env.cloudCover1, c.layer1.coverFrom);
            EXPECT_LT(env.cloudCover1, c.layer1.coverTo);
            EXPECT_GE(env.cloudheight2, static_cast<float>(c.layer2.heightFrom));
            EXPECT_LT(env.cloudheight2, static_cast<float>(c.layer2.heightTo));
            EXPECT_GE(env.cloudCover2, c.layer2.coverFrom);
            EXPECT_LT(env.cloudCover2, c.layer2.coverTo);
            w.run(200.0f, 0.05f);
            // The low layer's whole range lies in the square round the corners' centre, so only
            // the high layer fills, up to its cover, round the stand.
            EXPECT_TRUE(env.cloudGroups1.empty());
            // The first stand asks for 150 to 499 high groups and is cut to 74; the other two stay
            // below the cap.
            EXPECT_EQ(static_cast<int>(env.cloudGroups2.size()), std::min(env.cloudCover2, 74));
            for (const auto& g : env.cloudGroups2) {
                const Vec3 p = g->transform().position();
                EXPECT_FLOAT_EQ(p.y, env.cloudheight2);
                EXPECT_GT(p.x, c.stand.x - 1500.0f);
                EXPECT_LT(p.x, c.stand.x + 1500.0f);
                EXPECT_GT(p.z, c.stand.y - 600.0f);
                EXPECT_LT(p.z, c.stand.y + 1500.0f);
            }
        }
    }
}

// Grey goes from 0.5 at noon to 0.1 at midnight, and 03:00 is the even mix, 0.25 + 0.05 = 0.3.
// Distance adds to red alone: 0.6 at 800 units, 0.3 at 400, and nothing at noon even at 500 units.
TEST(VkCloudController, TintByTimeOfDayAndDistance) {
    WorldFixture w;
    auto& cloud = w.scene.createObject("Cloud").addComponent<VkCloudController>();
    struct Case {
        int minute;
        float dist;
        engine::Vec4 color;
    };
    const Case cases[] = {{720, 500.0f, {0.5f, 0.5f, 0.5f, 1}},
                          {0, 0.0f, {0.1f, 0.1f, 0.1f, 1}},
                          {0, 800.0f, {0.7f, 0.1f, 0.1f, 1}},
                          {180, 400.0f, {0.25f + 0.05f + 0.3f, 0.3f, 0.3f, 1}}};
    for (const Case& c : cases) {
        const engine::Vec4 got = cloud.colorAt(c.minute, c.dist);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.color[i], 1e-4f) << c.minute << " " << c.dist;
    }
}

// Here the blink hides the object by moving it to x = -1000 and leaves it active, so its old
// position has to be restored when the flash ends.
TEST(VkObjectFlash, BlinksAndStopsAfterItsDurationWithoutLoop) {
    WorldFixture w;
    engine::GameObject& obj = w.scene.createObject("Blinker");
    obj.transform().setPosition(Vec3(1.0f, 2.0f, 3.0f));
    auto& flash = w.scene.createObject("Flash").addComponent<VkObjectFlash>();
    flash.parent = &obj;
    flash.loop = false;
    w.run(0.02f);
    flash.SetEnabled(true);
    bool hidden = false;
    // 250 frames of 0.02 s are 5 seconds, still inside the 6000 ms duration.
    for (int i = 0; i < 250; ++i) {
        w.run(0.02f);
        hidden |= obj.transform().position().x == -1000.0f;
    }
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(flash.IsEnabled());
    w.run(1.2f); // beyond 6000 ms
    EXPECT_FALSE(flash.IsEnabled());
    EXPECT_EQ(obj.transform().position(), Vec3(1.0f, 2.0f, 3.0f));
    w.run(1.0f);
    EXPECT_EQ(obj.transform().position(), Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(obj.activeSelf());
}

// An interface highlight blinks by showing and hiding, stays hidden while off, ends when the
// highlighted control's value changes and starts over when enabled again.
TEST(VkObjectFlash, HighlightShowsOnlyWhileItRunsAndEndsOnTheControlsChange) {
    WorldFixture w;
    engine::GameObject& frame = w.scene.createObject("Highlight");
    frame.transform().setPosition(Vec3(4.0f, 5.0f, 6.0f));
    auto& flash = w.scene.createObject("Flash").addComponent<VkObjectFlash>();
    flash.parent = &frame;
    // With hideWhenOff the object is deactivated instead of moved away, so visibility is read from
    // activeSelf.
    flash.hideWhenOff = true;
    flash.onTime = 400.0f;
    flash.offTime = 200.0f;
    w.run(0.2f);
    EXPECT_FALSE(frame.activeSelf()) << "hidden while the flash is off";
    flash.SetEnabled(true);
    // 60 frames are 1200 ms, two cycles of 400 on and 200 off, so about 40 frames shown and 20
    // hidden; the limits of 30 and 10 leave room for a shift in phase.
    int shown = 0, hidden = 0;
    for (int i = 0; i < 60; ++i) {
        w.run(0.02f);
        (frame.activeSelf() ? shown : hidden) += 1;
    }
    EXPECT_GT(shown, 30);
    EXPECT_GT(hidden, 10);
    EXPECT_EQ(frame.transform().position(), Vec3(4.0f, 5.0f, 6.0f)) << "it blinks in place";
    flash.OnValueChanged();
    EXPECT_FALSE(flash.IsEnabled());
    w.run(0.5f);
    EXPECT_FALSE(frame.activeSelf());
    flash.OnValueChanged();
    EXPECT_FALSE(flash.IsEnabled()) << "a change while off does not start it";
    flash.SetEnabled(true);
    EXPECT_EQ(flash.timeAccumulator, 0.0f) << "enabled again, it starts over";
    // 100 ms lie well within the first on phase of 400 ms.
    w.run(0.1f);
    EXPECT_TRUE(frame.activeSelf());
}
