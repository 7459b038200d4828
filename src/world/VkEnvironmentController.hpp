#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Template.hpp"
#include "flight/model/VkInterpolator.hpp"
#include "world/VkTimeOfDay.hpp"

#include <vector>

namespace engine {
class GameObject;
class Light;
class TextLabel;
class UiText;
} // namespace engine

/// Half-open ranges of whole numbers a cloud layer's height and cover are drawn from.
struct VkCloudLayerRanges {
    int heightFrom = 0, heightTo = 1;
    int coverFrom = 0, coverTo = 1;
};

/// The flight's environment: a game clock that continues from the previous scene's time of day,
/// the sun's elevation and azimuth from it, the sun's intensity and the fog colour by the minute of
/// the day, the far clip and fog end adapted to the frame rate, and two layers of cloud groups
/// scattered over the map (at most 74 in all).
class VkEnvironmentController : public engine::Component, public VkTimeOfDay {
public:
    static constexpr float CLIP_XS[] = {25, 35, 55};
    static constexpr float CLIP_YS[] = {800, 1500, 2500};
    static constexpr float INTENSITY_XS[] = {0, 180, 360, 540, 720, 900, 1080, 1260, 1440};
    static constexpr float INTENSITY_YS[] = {0, 0.2f, 0.8f, 0.95f, 1.0f, 0.95f, 0.8f, 0.2f, 0};
    static constexpr float DAYNIGHT_XS[] = {0, 360, 1080, 1440};
    static constexpr float DAY_YS[] = {0, 1, 1, 0};
    static constexpr float NIGHT_YS[] = {1, 0, 0, 1};
    static constexpr float NIGHT_ROT_XS[] = {0, 0.1f, 0.5f, 0.9f, 1.0f};
    static constexpr float NIGHT_ROT_YS[] = {0, -2, -5, -2, 0};

    float sunriseHour = 6.0f;
    float sunsetHour = 20.0f;
    /// Game seconds per real second.
    float timeMultiplier = 1.0f;
    /// The game clock: seconds since midnight of the day the scene started (may run past 86400).
    double currentTime = 0.0;
    /// Seconds since midnight.
    double sunriseTime = 0.0;
    double sunsetTime = 0.0;
    engine::Vec4 dayFogColor{0.7019608f, 0.69803923f, 0.89411765f, 1.0f};
    engine::Vec4 nightFogColor{0.5176471f, 0.3882353f, 0.050980393f, 1.0f};
    engine::Vec4 dayAmbientLight{0.5f, 0.5f, 0.5f, 1.0f};
    engine::Vec4 dayDirectionalLight{1.0f, 0.96f, 0.88f, 1.0f};
    engine::Vec4 nightDirectionalLight{0.3f, 0.3f, 0.5f, 1.0f};
    engine::Light* sunLight = nullptr;
    engine::UiText* timeText = nullptr;
    engine::Template cloudGroupPrefab;
    /// The map's upper-left and lower-right corners (world x, z).
    engine::Vec2 sceneUL{-3765.9f, 3765.9f};
    engine::Vec2 sceneLR{3765.9f, -3765.9f};

    int cloudCover1 = 70;
    float cloudheight1 = 100.0f;
    std::vector<engine::Ref<engine::GameObject>> cloudGroups1;
    int cloudGeneratorCount1 = 10;
    int cloudGeneratorCounter1 = 10;
    int cloudCover2 = 30;
    float cloudheight2 = 300.0f;
    std::vector<engine::Ref<engine::GameObject>> cloudGroups2;
    int cloudGeneratorCount2 = 10;
    int cloudGeneratorCounter2 = 10;
    int numberOfClouds = 0;

    VkInterpolator clipDistInterpolator{CLIP_XS, CLIP_YS};
    VkInterpolator directionalIntensityInterpolator{INTENSITY_XS, INTENSITY_YS};
    VkInterpolator directionalDayColorInterpolator{DAYNIGHT_XS, DAY_YS};
    VkInterpolator directionalNightColorInterpolator{DAYNIGHT_XS, NIGHT_YS};
    VkInterpolator nightRotationInterpolator{NIGHT_ROT_XS, NIGHT_ROT_YS};

    /// The clock becomes today + t hours / + t minutes.
    void SetCurrentTimeHours(int t) override;
    void SetCurrentTimeMinutes(int t) override;
    /// toTime - fromTime in seconds (times of day), plus 24 hours when negative.
    static double CalculateTimeDifference(double fromTime, double toTime);

    /// The sky round a menu scene's stand at `stand`: the corners from the stand's x and y (the
    /// upper-left 1000 units out, the lower-right 1000 to the right and 100 below), and each layer's
    /// height and cover drawn from its ranges (layer 1 first, height before cover).
    void surroundStand(engine::Vec3 stand, const VkCloudLayerRanges& layer1,
                       const VkCloudLayerRanges& layer2);

    void UpdateTimeOfDay();
    void RotateSun();
    void UpdateLightSettings();
    /// Sun elevation and azimuth (degrees) at `timeOfDay` seconds since midnight.
    engine::Vec2 sunAngles(double timeOfDay);
    /// Fog colour at the current minute of the day.
    engine::Vec4 fogColorAt(int minute);
    /// Seconds since midnight of the clock.
    double timeOfDay() const;

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void generateClouds();
    void addCloudGroup(std::vector<engine::Ref<engine::GameObject>>& layer, engine::Vec3 position);
};
