/*
 * Converts vectors, quaternions and rigid placements between the engine's types and Bullet's, and
 * composes and inverts those placements.
 */
#pragma once

#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.hpp"

namespace engine::physics_detail {

inline btVector3 toBt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 toVec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat toQuat(const btQuaternion& q) {
    // Quat takes w first while Bullet's constructor takes it last, so the components are reordered
    // here.
    return Quat(q.w(), q.x(), q.y(), q.z());
}

/// A rigid placement (no scale).
struct Pose {
    Vec3 p{0.0f};
    Quat q{1.0f, 0.0f, 0.0f, 0.0f};

    // Applies b first: with p (1,0,0), no rotation and b.p (0,2,0), the result sits at (1,2,0).
    Pose operator*(const Pose& b) const { return Pose{p + q * b.p, q * b.q}; }
    Pose inverse() const {
        Quat iq = glm::inverse(q);
        return Pose{iq * -p, iq};
    }
    // Exact, so q and -q count as different.
    bool operator==(const Pose& o) const { return p == o.p && q == o.q; }
    bool operator!=(const Pose& o) const { return !(*this == o); }
};

inline btTransform toBt(const Pose& pose) {
    return btTransform(toBt(pose.q), toBt(pose.p));
}
inline Pose toPose(const btTransform& t) {
    return Pose{toVec(t.getOrigin()), toQuat(t.getRotation())};
}

} // namespace engine::physics_detail
