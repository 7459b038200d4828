#pragma once
// Flying an aircraft through the AF04 course's gates in a test, as a scripted pilot would.

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace friendlytest {

inline const std::vector<std::string> kLap = {"RaceGate1", "RaceGate2", "RaceGate3",
                                              "RaceGate4", "RaceGate5", "RaceGateStart"};

/// Flies `ac` (kinematic) through the gates in `order`, each straight through its centre in 11 frames,
/// with `framesBetween` frames on to the next gate.
inline void flyThrough(engine::Scene& scene, VkAircraft& ac, const std::vector<std::string>& order,
                       const std::function<void(int)>& tick, int framesBetween = 100) {
    for (const std::string& gate : order) {
        engine::GameObject* g = scene.find(gate);
        ASSERT_NE(g, nullptr) << gate;
        // The gate's object stands on its pylons' feet, 15 units below the gate's centre.
        const engine::Vec3 centre = g->transform().position() + engine::Vec3(0, 15, 0);
        const engine::Vec3 along = g->transform().forward();
        for (float d = -30.0f; d <= 30.0f; d += 6.0f) {
            ac.rigidBody->setPosition(centre + along * d);
            ac.rigidBody->setVelocity(along * 20.0f);
            tick(1);
        }
        tick(framesBetween);
    }
}

/// The start, three laps, the finish passed last.
inline void flyRace(engine::Scene& scene, VkAircraft& ac, const std::function<void(int)>& tick,
                    int framesBetween) {
    flyThrough(scene, ac, {"RaceGateStart"}, tick, framesBetween);
    for (int lap = 1; lap <= 2; ++lap) flyThrough(scene, ac, kLap, tick, framesBetween);
    flyThrough(scene, ac, {kLap.begin(), kLap.end() - 1}, tick, framesBetween);
    flyThrough(scene, ac, {kLap.back()}, tick, 0);
}

} // namespace friendlytest
