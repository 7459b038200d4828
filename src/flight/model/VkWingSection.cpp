/*
 * Turns the airflow at one wing section into a lift and a drag force on the body. Each step takes
 * the velocity at the section's world point, rotates it into body coordinates, measures its angle
 * to the section's front axis and passes that angle to the airfoil. The axes are built on the
 * first calculate() and then kept, while the smoothed angle carries over from step to step.
 */
#include "flight/model/VkWingSection.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace {
constexpr float RAD2DEG = 57.29578f;

glm::quat degreesAbout(float degrees, const glm::vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), axis);
}

// A vector shorter than 1e-5 normalises to zero.
glm::vec3 safeNormalize(const glm::vec3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : glm::vec3(0.0f);
}

// Signed angle in degrees from unit vector `from` to unit vector `to`, measured about `axis`.
float signedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    const float c = std::clamp(glm::dot(from, to), -1.0f, 1.0f);
    const float angle = std::acos(c) * RAD2DEG;
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}
} // namespace

VkWingSection::VkWingSection(glm::vec3 pos, float inc, float dih, float are, int airfoiltype)
    : localPosition(pos), incidence(inc), dihedral(dih), area(are), vkAirFoil(airfoiltype) {}

void VkWingSection::setUpAxes() {
    localFront = {0.0f, 0.0f, 1.0f};
    localRight = {1.0f, 0.0f, 0.0f};
    localUp = {0.0f, 1.0f, 0.0f};
    // Dihedral comes first, so that incidence then pitches about the tilted right axis. With
    // dihedral 90 the right axis becomes (0, -1, 0) and the up axis (1, 0, 0).
    localRight = degreesAbout(-dihedral, glm::vec3(0.0f, 0.0f, 1.0f)) * localRight;
    localUp = degreesAbout(-dihedral, localFront) * localUp;
    const glm::quat pitch = degreesAbout(-incidence, glm::normalize(localRight));
    localFront = pitch * localFront;
    localUp = pitch * localUp;
    unitFront_ = glm::normalize(localFront);
    // From here on a change to incidence or dihedral has no effect unless init is cleared.
    init = true;
}

float VkWingSection::calculateLift(float aoa, const glm::vec3& projectedLocalVelocity, float rho,
                                   float flap) {
    return glm::dot(projectedLocalVelocity, projectedLocalVelocity) * vkAirFoil.lift(aoa, flap) * area * rho;
}

float VkWingSection::calculateDrag(float aoa, const glm::vec3& projectedLocalVelocity, float rho,
                                   float flap) {
    return glm::dot(projectedLocalVelocity, projectedLocalVelocity) * vkAirFoil.drag(aoa, flap) * area * rho;
}

void VkWingSection::calculate(VkModelBody& rigidBody, float rho, const glm::vec3& wind, float flap,
                              float invDamageFactor) {
    calculate(rigidBody, VkBodyPose(rigidBody), rho, wind, flap, invDamageFactor);
}

void VkWingSection::calculate(VkModelBody& rigidBody, const VkBodyPose& pose, float rho,
                              const glm::vec3& wind, float flap, float invDamageFactor) {
    if (!init) setUpAxes();
    const glm::quat& rot = pose.rotation;
    const glm::vec3 worldPoint = pose.position + rot * localPosition;
    const glm::vec3 v = rigidBody.velocityAtPoint(worldPoint) + wind;
    localVelocity = pose.inverse * v;

    // The airflow's direction serves the angle and the drag; it is normalised once.
    const float speedSquared = glm::dot(v, v);
    const glm::vec3 flowDirection =
        speedSquared > 1e-10f ? localVelocity / std::sqrt(speedSquared) : glm::vec3(0.0f);
    float a = 0.0f;
    // Below a speed of 0.1 the angle counts as 0, because the flow has no useful direction.
    if (speedSquared > 0.01f) a = signedAngle(unitFront_, flowDirection, localRight);
    // Lift follows the angle with a lag: from 0, a steady 10 degrees gives 3, then 5.1. Drag below
    // takes the unsmoothed angle.
    const float s = 0.3f * a + 0.7f * lastAoa;
    lastAoa = s;

    const glm::vec3 forwardFlow(0.0f, 0.0f, localVelocity.z);
    const float lift = calculateLift(s, forwardFlow, rho, flap);
    lastLift = lift;
    // Lift stands at right angles to the flow and to the right axis: flow (0, 0, 1) crossed with
    // (1, 0, 0) gives (0, 1, 0), straight up. Without flow it is the zero vector.
    const glm::vec3 d = safeNormalize(
        glm::cross(safeNormalize(glm::vec3(0.0f, localVelocity.y, localVelocity.z)), localRight));
    lastDirectedLift = d;

    const float drag = calculateDrag(a, forwardFlow, rho, flap);
    // Lift and drag act at the same point; one combined force is the same push.
    const glm::vec3 localForce = d * (lift * invDamageFactor) - flowDirection * drag;
    // The force acts at the section and not at the centre of mass, which is how a section can turn
    // the aircraft.
    rigidBody.addForceAtPosition(rot * localForce, worldPoint);
}
