#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

/// World space: x right (east), y up, z forward (north), left-handed. A positive rotation about an
/// axis turns clockwise seen looking along that axis, so +90 degrees about y takes forward to right.
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};

/// The identity rotation.
Quat identityQuat();

/// Rotation from Euler angles in degrees, applied z first, then x, then y (roll, pitch, yaw).
/// Positive x pitches the nose down, positive y turns right, positive z rolls left (left wing down).
Quat eulerToQuat(Vec3 degrees);

/// The Euler angles (degrees, each in [0, 360)) that eulerToQuat turns back into `q`.
/// At +-90 degrees of pitch the roll is reported as 0 and the yaw carries the whole turn.
Vec3 quatToEuler(Quat q);

/// Rotation of `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quat angleAxis(float degrees, Vec3 axis);

/// Rotation whose forward (+z) points along `forward` and whose up is as close to `up` as possible.
/// A zero forward gives identity; a forward parallel to `up` picks another up.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);

/// Shortest-path spherical interpolation, t clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);
/// Same, without clamping t.
Quat slerpUnclamped(Quat a, Quat b, float t);

/// Angle between two rotations in degrees, in [0, 180].
float angleBetween(Quat a, Quat b);
/// Angle between two vectors in degrees, in [0, 180]; 0 if either is zero.
float angleBetween(Vec3 a, Vec3 b);

/// Rotation that turns direction `from` onto direction `to`.
Quat fromToRotation(Vec3 from, Vec3 to);

/// Heading of a horizontal displacement in degrees: atan2(dx, dz), in (-180, 180]; 0 is north (+z),
/// 90 is east (+x).
float headingDeg(Vec3 delta);

/// Normalises an angle in degrees into [0, 360).
float wrapDegrees360(float degrees);
/// Normalises an angle in degrees into (-180, 180].
float wrapDegrees180(float degrees);
/// Signed smallest difference target - current in degrees, in (-180, 180].
float deltaAngle(float current, float target);

/// Linear interpolation with t clamped to [0, 1].
float lerp(float a, float b, float t);
Vec3 lerp(Vec3 a, Vec3 b, float t);
float clamp01(float v);
/// Moves `current` toward `target` by at most `maxDelta`.
float moveTowards(float current, float target, float maxDelta);

/// Vector of length at most `maxLength` in the direction of `v`.
Vec3 clampMagnitude(Vec3 v, float maxLength);
/// `v` normalised, or zero when `v` is (nearly) zero.
Vec3 safeNormalize(Vec3 v);

/// Translation * rotation * scale.
Mat4 trsMatrix(Vec3 position, Quat rotation, Vec3 scale);

} // namespace engine
