#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

class GameObject;

/// Position, rotation and scale of a game object relative to its parent, and the parent/child tree.
/// World values are computed through the parent chain on demand. Units are world units and degrees.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform();

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        touch();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        touch();
    }

    /// World position.
    Vec3 position() const;
    void setPosition(Vec3 world);
    /// World rotation.
    Quat rotation() const;
    void setRotation(Quat world);
    /// World rotation as Euler degrees (z, x, y order), each in [0, 360).
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 degrees);
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(Vec3 degrees);
    /// Product of the scales up the parent chain (ignores skew).
    Vec3 lossyScale() const;

    /// World directions of the local +z, +x and +y axes (unit length).
    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    /// Turns the object so that its forward points along `dir` (world).
    void setForward(Vec3 dir, Vec3 up = kUp);

    /// Local point -> world point (scale, rotation, position of the whole chain).
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    /// Local direction -> world direction (rotation only, length kept).
    Vec3 transformDirection(Vec3 local) const;
    Vec3 inverseTransformDirection(Vec3 world) const;
    /// Local vector -> world vector (rotation and scale).
    Vec3 transformVector(Vec3 local) const;
    Vec3 inverseTransformVector(Vec3 world) const;

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;

    /// Moves by `delta`, in world space, or in local axes when `relativeToSelf`.
    void translate(Vec3 delta, bool relativeToSelf = false);
    /// Rotates by Euler degrees about the local axes, or the world axes when `!relativeToSelf`.
    void rotate(Vec3 eulerDegrees, bool relativeToSelf = true);
    /// Rotates so that forward points at `worldTarget`.
    void lookAt(Vec3 worldTarget, Vec3 worldUp = kUp);

    Transform* parent() const { return parent_; }
    /// Re-parents this transform (nullptr: a root). With `worldPositionStays` the world position,
    /// rotation and scale are kept; otherwise the local values are kept. A parent in another scene,
    /// this transform itself or one of its descendants is refused (nothing changes).
    void setParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    /// Direct child by name, or a path of names separated by '/'.
    Transform* find(std::string_view path) const;
    Transform& root();
    bool isChildOf(const Transform& ancestor) const;
    void detachChildren();

    /// When the local position, rotation, scale or parent last changed, as a count of such changes
    /// on this thread: a later change has a larger stamp (lets a reader see that a chain of
    /// transforms is unchanged without recomputing it).
    std::uint64_t localStamp() const { return stamp_; }

private:
    void touch() { stamp_ = ++changes_; }
    static thread_local std::uint64_t changes_;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    std::uint64_t stamp_ = 0;
};

} // namespace engine
