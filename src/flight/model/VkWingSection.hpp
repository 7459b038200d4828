#pragma once

#include "flight/model/VkAirfoil.hpp"
#include "flight/model/VkModelBody.hpp"

#include <glm/vec3.hpp>

/// One flat lifting surface of the aircraft: lift and drag from its airfoil, applied at
/// `localPosition` (body coordinates). Only the forward component of the airflow makes lift.
class VkWingSection {
public:
    /// pos in body coordinates; inc and dih in degrees (dihedral 90 is a vertical surface).
    VkWingSection(glm::vec3 pos, float inc, float dih, float are, int airfoiltype);

    /// Applies this section's lift (scaled by invDamageFactor) and drag for one step.
    /// rho is the air density, wind a world velocity, flap the control deflection in degrees.
    void calculate(VkModelBody& rigidBody, float rho, const glm::vec3& wind, float flap,
                   float invDamageFactor);
    /// The same with the body's pose read once for the whole step.
    void calculate(VkModelBody& rigidBody, const VkBodyPose& pose, float rho, const glm::vec3& wind,
                   float flap, float invDamageFactor);

    float calculateLift(float aoa, const glm::vec3& projectedLocalVelocity, float rho, float flap);
    float calculateDrag(float aoa, const glm::vec3& projectedLocalVelocity, float rho, float flap);

    glm::vec3 localPosition{0.0f, 0.0f, 1.5f};
    float incidence = 0.0f;
    float dihedral = 0.0f;
    float area = 12.0f;
    VkAirfoil vkAirFoil;
    bool init = false;
    glm::vec3 localFront{0.0f, 0.0f, 1.0f};
    glm::vec3 localRight{1.0f, 0.0f, 0.0f};
    glm::vec3 localUp{0.0f, 1.0f, 0.0f};
    glm::vec3 localVelocity{0.0f};
    /// Smoothed angle of attack, degrees.
    float lastAoa = 0.0f;
    float lastLift = 0.0f;
    glm::vec3 lastDirectedLift{0.0f};

private:
    void setUpAxes();

    glm::vec3 unitFront_{0.0f, 0.0f, 1.0f};
};
