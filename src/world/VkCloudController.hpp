#pragma once

#include "engine/core/Component.hpp"
#include "flight/model/VkInterpolator.hpp"

#include <vector>

namespace engine {
class ParticleSystem;
}

/// One cloud: tints its particle systems by the time of day (grey by day, dark with reddish
/// distant clouds at night) and, when nearer than 150 units, reports its distance to the camera.
/// Checks come more rarely the farther the cloud is (every 1 to 1500 frames).
class VkCloudController : public engine::Component {
public:
    static constexpr float MINUTES[] = {0, 360, 1080, 1440};
    static constexpr float DAY_YS[] = {0, 1, 1, 0};
    static constexpr float NIGHT_YS[] = {1, 0, 0, 1};
    static constexpr float NIGHT_DIST_XS[] = {0, 400, 800};
    static constexpr float NIGHT_DIST_YS[] = {0, 0.3f, 0.6f};
    static constexpr float CHECK_XS[] = {1, 75, 150, 350, 1000};
    static constexpr float CHECK_YS[] = {1, 3, 25, 150, 1500};

    std::vector<engine::ParticleSystem*> particleSystemList;
    VkInterpolator cloudDayColorInterpolator{MINUTES, DAY_YS};
    VkInterpolator cloudNightColorInterpolator{MINUTES, NIGHT_YS};
    VkInterpolator cloudDistanceNightColorInterpolator{NIGHT_DIST_XS, NIGHT_DIST_YS};
    int distCounterValue = 2000;
    int distCounter = 2000;
    float dist = 400.0f;
    VkInterpolator vkInterpolator{CHECK_XS, CHECK_YS};

    void start() override;
    void update() override;
    /// Distance to the camera (height counted three times), the next check's frame count and the
    /// report to the camera.
    void measure();
    /// The start colour of the particles for `minute` of the day at camera distance `distance`.
    engine::Vec4 colorAt(int minute, float distance);
};
