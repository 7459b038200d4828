/*
 * Implements rotation, angle and interpolation helpers on top of glm. Angles enter and leave in
 * degrees and are converted to radians only around the trigonometric calls. Degenerate input such
 * as a zero axis or direction is caught before any division and yields identity or zero. The Euler
 * conversions form a pair that shares one rotation order, so a change to one needs the matching
 * change in the other.
 */
#include "engine/core/Math.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Quat identityQuat() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

Quat angleAxis(float degrees, Vec3 axis) {
    float len = glm::length(axis);
    if (len < 1e-12f) return identityQuat();
    return glm::angleAxis(degrees * kDegToRad, axis / len);
}

Quat eulerToQuat(Vec3 degrees) {
    // The rightmost factor acts first, giving roll, then pitch, then yaw.
    return angleAxis(degrees.y, kUp) * angleAxis(degrees.x, kRight) * angleAxis(degrees.z, kForward);
}

Vec3 quatToEuler(Quat q) {
    // With M = Ry * Rx * Rz: m12 = -sin x, m10 = cos x sin z, m11 = cos x cos z,
    // m02 = cos x sin y, m22 = cos x cos y (row, column).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes matrices by column first; this restores the row, column order of the formulas
    // above.
    auto at = [&](int row, int col) { return m[col][row]; };
    // Rounding can push the term slightly past 1, where asin would return NaN.
    float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y;
    float z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: roll and yaw turn about the same axis; give it all to yaw.
        z = 0.0f;
        // With roll fixed at 0, the first column is (cos y, 0, -sin y). For example, pitch 90, yaw
        // 50, roll 20 comes back as pitch 90, yaw 30, roll 0.
        y = std::atan2(-at(2, 0), at(0, 0));
    }
    return {wrapDegrees360(x * kRadToDeg), wrapDegrees360(y * kRadToDeg), wrapDegrees360(z * kRadToDeg)};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len < 1e-12f) return identityQuat();
    Vec3 z = forward / len;
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Forward is parallel to up: any perpendicular up will do; prefer world forward, then right.
        Vec3 alt = std::abs(z.z) < 0.9f ? kForward : kRight;
        // For a forward of (0, 1, 0) with the default up, x becomes (-1, 0, 0) and the resulting
        // up is world forward.
        x = glm::cross(alt, z);
    }
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quat slerpUnclamped(Quat a, Quat b, float t) {
    float d = glm::dot(a, b);
    // q and -q are the same rotation; negating one picks the shorter way round.
    if (d < 0.0f) {
        b = -b;
        d = -d;
    }
    // For nearly equal rotations sin(theta) approaches 0 and the division below would lose
    // precision, so blend linearly and renormalise.
    if (d > 0.9995f) return glm::normalize(a + t * (b - a));
    float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    return glm::normalize((std::sin((1.0f - t) * theta) / s) * a + (std::sin(t * theta) / s) * b);
}

Quat slerp(Quat a, Quat b, float t) {
    return slerpUnclamped(a, b, clamp01(t));
}

float angleBetween(Quat a, Quat b) {
    // The absolute value treats q and -q as equal. The dot product is the cosine of half the
    // angle, hence the doubling below.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRadToDeg;
}

float angleBetween(Vec3 a, Vec3 b) {
    float la = glm::length(a);
    float lb = glm::length(b);
    if (la < 1e-12f || lb < 1e-12f) return 0.0f;
    float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * kRadToDeg;
}

Quat fromToRotation(Vec3 from, Vec3 to) {
    Vec3 f = safeNormalize(from);
    Vec3 t = safeNormalize(to);
    if (glm::length(f) == 0.0f || glm::length(t) == 0.0f) return identityQuat();
    float d = glm::dot(f, t);
    // For opposite directions both 1 + d and the cross product vanish, so turn 180 degrees about
    // some perpendicular axis instead.
    if (d < -0.999999f) {
        Vec3 axis = glm::cross(kRight, f);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(kUp, f);
        return angleAxis(180.0f, axis);
    }
    Vec3 c = glm::cross(f, t);
    // (1 + cos, sin * axis) normalises to the half-angle quaternion without trigonometry. Forward
    // to right gives (1, 0, 1, 0) before scaling: 90 degrees about y.
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

float headingDeg(Vec3 delta) {
    return std::atan2(delta.x, delta.z) * kRadToDeg;
}

float wrapDegrees360(float degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 and then becomes 330.
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360.
    if (r >= 360.0f) r -= 360.0f;
    // Values within rounding of a full turn read as 0.
    if (r > 359.9995f) r = 0.0f;
    return r;
}

float wrapDegrees180(float degrees) {
    float r = wrapDegrees360(degrees);
    return r > 180.0f ? r - 360.0f : r;
}

float deltaAngle(float current, float target) {
    // From 350 to 10 the raw difference is -340, which wraps to 20.
    return wrapDegrees180(target - current);
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * clamp01(t);
}

float moveTowards(float current, float target, float maxDelta) {
    // Checked first so that a step never overshoots: from 0 to 10 by 3 gives 3, 6, 9, 10.
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 clampMagnitude(Vec3 v, float maxLength) {
    float len = glm::length(v);
    if (len > maxLength && len > 0.0f) return v * (maxLength / len);
    return v;
}

Vec3 safeNormalize(Vec3 v) {
    float len = glm::length(v);
    return len < 1e-12f ? Vec3(0.0f) : v / len;
}

Mat4 trsMatrix(Vec3 position, Quat rotation, Vec3 scale) {
    // Multiplied so that a point is scaled first, then rotated, then moved.
    Mat4 m = glm::translate(Mat4(1.0f), position);
    m *= glm::mat4_cast(rotation);
    return glm::scale(m, scale);
}

} // namespace engine
