#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "flight/VkGroundTarget.hpp"
#include "flight/model/VkPidController.hpp"

#include <string>

namespace engine {
class RigidBody;
}
class VkDamageController;
class VkLodController;

/// A tethered observation balloon held at height and heading by two PID controllers. Below 25
/// damage it climbs slowly to 95 units; smoking it sinks, burning it falls and tips over; within 5
/// units of the ground it hides.
class VkObsBallonController : public engine::Component, public VkGroundTarget {
public:
    engine::RigidBody* rigidBody = nullptr;
    float desiredHeight = 0.0f;
    /// Degrees.
    float desiredYaw = 0.0f;
    VkPidController heightPidController{1.0f, 0.0f, 1.0f, 1.0f};
    VkPidController directionPidController{1.0f, 0.0f, 0.3f, 0.01f};
    std::string vkTeam;
    std::string vkName = "OBB";
    VkLodController* vkLodController = nullptr;
    VkDamageController* vkDamageController = nullptr;
    bool checkGroundPosition = false;
    engine::Vec3 groundPosition{0.0f};
    engine::Vec3 originalGroundPosition{0.0f};
    engine::Quat originalRotation{1.0f, 0.0f, 0.0f, 0.0f};

    const std::string& groundTargetTeam() const override { return vkTeam; }
    void setDamage(int from_id, const std::string& from, const std::string& team, const std::string& squadron,
                   int part, int amount) override;
    void resetDamage();

    void start() override;
    void update() override;
};
