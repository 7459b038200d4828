#pragma once

#include "engine/core/Component.hpp"
#include "flight/model/VkInterpolator.hpp"

#include <array>
#include <memory>

namespace engine {
class ParticleSystem;
}

/// Smoke whose emission rate follows the camera distance (`nearRate` at `nearDist` to `farRate` at
/// `farDist`); on a device at 24 frames per second or less the smoke is cleared and stops.
class VkSmokeDynamic : public engine::Component {
public:
    engine::ParticleSystem* particleSystem = nullptr;
    float nearDist = 1.0f;
    float farDist = 200.0f;
    float nearRate = 2.0f;
    float farRate = 10.0f;
    std::unique_ptr<VkInterpolator> vkInterpolatorRate;

    void start() override;
    void update() override;

private:
    std::array<float, 2> xs_{};
    std::array<float, 2> ys_{};
};
