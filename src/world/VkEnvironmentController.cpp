/*
 * Runs the game clock and derives the sky from it. start() takes the time from the session; each
 * update() advances the clock, writes the minute back to the session, then turns the sun and sets
 * light and fog. lateUpdate() eases the far clip plane towards a value for the current frame rate,
 * publishes it as the session's far distance, and lets generateClouds() add cloud groups
 * gradually. The groups belong to this component, and onDestroy() removes them.
 */
#include "world/VkEnvironmentController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/ui/UiText.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

using engine::Random;

namespace {
constexpr double DAY = 86400.0;

std::string twoDigits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}
} // namespace

void VkEnvironmentController::SetCurrentTimeHours(int t) {
    currentTime = t * 3600.0;
}

void VkEnvironmentController::SetCurrentTimeMinutes(int t) {
    currentTime = t * 60.0;
}

double VkEnvironmentController::CalculateTimeDifference(double fromTime, double toTime) {
    // From 20:00 to 06:00 the difference is 21600 - 72000 = -50400, which becomes 36000 seconds,
    // or ten hours. One day is added at most, so both arguments must be times within a day.
    double d = toTime - fromTime;
    if (d < 0.0) d += DAY;
    return d;
}

double VkEnvironmentController::timeOfDay() const {
    // fmod keeps the sign of the clock, so -3600 stays negative and needs a day added to become
    // 82800, or 23:00.
    double t = std::fmod(currentTime, DAY);
    return t < 0.0 ? t + DAY : t;
}

void VkEnvironmentController::surroundStand(engine::Vec3 stand, const VkCloudLayerRanges& layer1,
                                            const VkCloudLayerRanges& layer2) {
    sceneUL = engine::Vec2(stand.x - 1000.0f, stand.y + 1000.0f);
    sceneLR = engine::Vec2(stand.x + 1000.0f, stand.y - 100.0f);
    cloudheight1 = static_cast<float>(Random::range(layer1.heightFrom, layer1.heightTo));
    cloudCover1 = Random::range(layer1.coverFrom, layer1.coverTo);
    cloudheight2 = static_cast<float>(Random::range(layer2.heightFrom, layer2.heightTo));
    cloudCover2 = Random::range(layer2.coverFrom, layer2.coverTo);
}

void VkEnvironmentController::start() {
    if (engine::Camera* cam = engine::Camera::main(scene())) {
        // The far plane set here is also the starting point for the easing in lateUpdate().
        cam->nearClipPlane = 0.05f;
        cam->farClipPlane = 1000.0f;
    }
    engine::RenderSettings& rs = engine::RenderSettings::current();
    rs.fog = true;
    rs.fogColor = dayFogColor;
    rs.fogStart = 600.0f;
    rs.fogEnd = 2400.0f;
    currentTime = VkSessionState::currentTimeMinutes * 60.0;
    // sunAngles() depends on both times. While they are still 0 it takes the night branch and
    // divides by a night of zero length.
    sunriseTime = sunriseHour * 3600.0;
    sunsetTime = sunsetHour * 3600.0;
}

void VkEnvironmentController::update() {
    // The clock goes first so that the sun, the light and the fog all use this frame's time.
    UpdateTimeOfDay();
    RotateSun();
    UpdateLightSettings();
}

void VkEnvironmentController::UpdateTimeOfDay() {
    currentTime += static_cast<double>(engine::Time::deltaTime()) * timeMultiplier;
    // VkCloudController leaves its particles untinted until this flag is set.
    VkSessionState::useCurrentTime = true;
    const int minutes = static_cast<int>(timeOfDay() / 60.0);
    VkSessionState::currentTimeMinutes = minutes;
    if (timeText) timeText->setText(twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60));
}

engine::Vec2 VkEnvironmentController::sunAngles(double t) {
    // By day the sun climbs to 55 degrees at the midpoint and sinks again while the azimuth runs
    // from -90 to 90. With sunrise at 6 and sunset at 20, 13:00 gives elevation 55 and azimuth 0.
    // Both limits are exclusive, so the exact sunrise and sunset seconds fall to the night branch.
    if (t > sunriseTime && t < sunsetTime) {
        const double length = sunsetTime - sunriseTime;
        const double noon = sunriseTime + length / 2.0;
        double elevation;
        if (t <= noon)
            elevation = std::min((t - sunriseTime) / (noon - sunriseTime), 1.0) * 55.0;
        else
            elevation = 55.0 - std::min((t - noon) / (sunsetTime - noon), 1.0) * 55.0;
        const double azimuth = std::min((t - sunriseTime) / length, 1.0) * 180.0 - 90.0;
        return {static_cast<float>(elevation), static_cast<float>(azimuth)};
    }
    // The night is measured from sunset across midnight. With a night from 20:00 to 06:00,
    // midnight is 14400 of 36000 seconds, so f is 0.4 and the azimuth 162. The azimuth starts at
    // 90, where the day ended, and finishes at 270, the same direction as the day's -90.
    const double night = CalculateTimeDifference(sunsetTime, sunriseTime);
    const float f = static_cast<float>(CalculateTimeDifference(sunsetTime, t) / night);
    return {nightRotationInterpolator.calculate(f), std::min(f, 1.0f) * 180.0f + 90.0f};
}

void VkEnvironmentController::RotateSun() {
    if (!sunLight) return;
    const engine::Vec2 a = sunAngles(timeOfDay());
    sunLight->transform().setRotation(engine::eulerToQuat(engine::Vec3(a.x, a.y, 0.0f)));
}

engine::Vec4 VkEnvironmentController::fogColorAt(int minute) {
    const float m = static_cast<float>(minute);
    const float dw = directionalDayColorInterpolator.calculate(m);
    const float nw = directionalNightColorInterpolator.calculate(m);
    engine::Vec4 c = dayFogColor * dw + nightFogColor * nw;
    // Rounds each colour channel down to a step of 1/255, so 0.5 becomes 127/255. Alpha is left
    // out and set to 1 below, whatever the two weights add up to.
    for (int i = 0; i < 3; ++i) c[i] = std::floor(c[i] * 255.0f) / 255.0f;
    c.a = 1.0f;
    return c;
}

void VkEnvironmentController::UpdateLightSettings() {
    const int minute = static_cast<int>(timeOfDay() / 60.0);
    if (sunLight)
        sunLight->intensity = directionalIntensityInterpolator.calculate(static_cast<float>(minute));
    engine::RenderSettings::current().fogColor = fogColorAt(minute);
}

void VkEnvironmentController::lateUpdate() {
    if (engine::Camera* cam = engine::Camera::main(scene())) {
        // Each frame covers a thousandth of the gap, so a target of 2500 moves a far plane of 1000
        // to 1001.5. A jump in the frame rate therefore does not make the view distance jump.
        const float far =
            0.001f * clipDistInterpolator.calculate(static_cast<float>(VkSessionState::currentFps)) +
            0.999f * cam->farClipPlane;
        cam->farClipPlane = far;
        // Fog is complete 200 units before the clip plane, which hides the edge where geometry is
        // cut off.
        engine::RenderSettings::current().fogEnd = far - 200.0f;
        VkSessionState::currentFarDist = far;
    }
    generateClouds();
}

void VkEnvironmentController::addCloudGroup(std::vector<engine::Ref<engine::GameObject>>& layer,
                                            engine::Vec3 position) {
    // Without a template nothing is stored or counted, so neither the layer nor the total grows.
    if (!cloudGroupPrefab.build) return;
    const engine::Quat r = engine::angleAxis(static_cast<float>(Random::range(0, 180)), engine::kUp);
    layer.emplace_back(&scene().instantiate(cloudGroupPrefab, position, r));
    ++numberOfClouds;
}

void VkEnvironmentController::generateClouds() {
    // The total is shared by both layers: at 73 one more group may be added, making 74. The
    // default covers of 70 and 30 exceed this, so the layers compete for the last places.
    if (numberOfClouds <= 73 && static_cast<int>(cloudGroups1.size()) < cloudCover1) {
        if (cloudGeneratorCounter1++ > cloudGeneratorCount1) {
            cloudGeneratorCounter1 = 0;
            cloudGeneratorCount1 = Random::range(5, 15);
            const float x = Random::range(sceneUL.x + 500.0f, sceneLR.x - 500.0f);
            const float z = Random::range(sceneLR.y + 500.0f, sceneUL.y - 500.0f);
            const engine::Vec2 c = (sceneUL + sceneLR) * 0.5f;
            // Layer 1 keeps a square of 500 units to each side of the map's centre free. A draw
            // inside it adds nothing, and as the counter is already reset, the next try waits for
            // a full interval.
            if (std::abs(x - c.x) > 500.0f || std::abs(z - c.y) > 500.0f)
                addCloudGroup(cloudGroups1,
                              engine::Vec3(x, cloudheight1 + static_cast<float>(Random::range(-10, 10)), z));
        }
    }
    if (numberOfClouds <= 73 && static_cast<int>(cloudGroups2.size()) < cloudCover2) {
        if (cloudGeneratorCounter2++ > cloudGeneratorCount2) {
            cloudGeneratorCounter2 = 0;
            cloudGeneratorCount2 = Random::range(10, 20);
            // Layer 2 reaches 500 units past the map's corners, has no free centre and places its
            // groups at one exact height.
            const float x = Random::range(sceneUL.x - 500.0f, sceneLR.x + 500.0f);
            const float z = Random::range(sceneLR.y - 500.0f, sceneUL.y + 500.0f);
            addCloudGroup(cloudGroups2, engine::Vec3(x, cloudheight2, z));
        }
    }
}

void VkEnvironmentController::onDestroy() {
    for (auto* layer : {&cloudGroups1, &cloudGroups2}) {
        // A stored reference can come back null, so each one is tested before its object is
        // destroyed.
        for (auto& g : *layer)
            if (engine::GameObject* o = g.get()) scene().destroy(*o);
        layer->clear();
    }
}
