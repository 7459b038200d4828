/*
 * Stores only local values and derives each world value on demand by recursing through parent_ up
 * to the root, so moving a parent needs no update in its children. World setters run the other
 * way: they convert the value into the parent's space, store it as local and call touch to take a
 * new stamp. Parent and child links mirror each other, and setParent and the destructor keep both
 * sides in step.
 */
#include "engine/core/Transform.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"

namespace engine {

// touch increments before it stores, so stamp 0 means a transform that has not changed since
// construction.
thread_local std::uint64_t Transform::changes_ = 0;

// Children are not destroyed with their parent: they become roots and keep their local values,
// which from then on read as world values. parent_ is cleared before the refresh so that the child
// is already a root when it runs.
Transform::~Transform() {
    for (Transform* c : children_) {
        c->parent_ = nullptr;
        c->touch();
        c->gameObject().refreshActiveInHierarchy();
    }
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void Transform::setLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    touch();
}

Vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    touch();
}

Quat Transform::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::setRotation(Quat world) {
    world = glm::normalize(world);
    // Undoes the parent's rotation, so that rotation() multiplies back to `world`. With the parent
    // at 90 degrees about y and a world value of 120 about y, the local value is 30.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
    touch();
}

Vec3 Transform::eulerAngles() const {
    return quatToEuler(rotation());
}
void Transform::setEulerAngles(Vec3 degrees) {
    setRotation(eulerToQuat(degrees));
}
Vec3 Transform::localEulerAngles() const {
    return quatToEuler(localRotation_);
}
void Transform::setLocalEulerAngles(Vec3 degrees) {
    localRotation_ = eulerToQuat(degrees);
    touch();
}

Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::forward() const {
    return glm::normalize(rotation() * kForward);
}
Vec3 Transform::right() const {
    return glm::normalize(rotation() * kRight);
}
Vec3 Transform::up() const {
    return glm::normalize(rotation() * kUp);
}

void Transform::setForward(Vec3 dir, Vec3 upDir) {
    setRotation(lookRotation(dir, upDir));
}

Vec3 Transform::transformPoint(Vec3 local) const {
    // Scale, then rotation, then position: with position x = 1, no rotation and scale 2, local x =
    // 1 becomes 1 + 2 * 1 = 3 in the parent's space.
    Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->transformPoint(p) : p;
}

namespace {
// An axis with zero scale yields 0 instead of infinity or NaN, so inverse transforms stay finite
// under a flattened parent.
Vec3 safeDivide(Vec3 v, Vec3 s) {
    auto d = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
} // namespace

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    // Undoes transformPoint from the root downward, so the ancestors go first. At position 1 and
    // scale 2, x = 3 gives (3 - 1) / 2 = 1.
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    return safeDivide(glm::inverse(localRotation_) * (p - localPosition_), localScale_);
}

Vec3 Transform::transformDirection(Vec3 local) const {
    return rotation() * local;
}
Vec3 Transform::inverseTransformDirection(Vec3 world) const {
    return glm::inverse(rotation()) * world;
}

Vec3 Transform::transformVector(Vec3 local) const {
    Vec3 v = localRotation_ * (localScale_ * local);
    return parent_ ? parent_->transformVector(v) : v;
}

Vec3 Transform::inverseTransformVector(Vec3 world) const {
    Vec3 v = parent_ ? parent_->inverseTransformVector(world) : world;
    return safeDivide(glm::inverse(localRotation_) * v, localScale_);
}

Mat4 Transform::localToWorldMatrix() const {
    Mat4 local = trsMatrix(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

void Transform::translate(Vec3 delta, bool relativeToSelf) {
    // transformDirection only rotates, so a local delta of 1 moves one world unit whatever the
    // scale.
    setPosition(position() + (relativeToSelf ? transformDirection(delta) : delta));
}

void Transform::rotate(Vec3 eulerDegrees, bool relativeToSelf) {
    Quat r = eulerToQuat(eulerDegrees);
    if (relativeToSelf) {
        // Multiplying on the right turns about the object's own axes; the world case below
        // multiplies on the left.
        localRotation_ = glm::normalize(localRotation_ * r);
        touch();
    } else
        setRotation(r * rotation());
}

void Transform::lookAt(Vec3 worldTarget, Vec3 worldUp) {
    Vec3 dir = worldTarget - position();
    // A target at the object's own position gives no direction, so the rotation is left as it is.
    if (glm::length(dir) > 1e-9f) setRotation(lookRotation(dir, worldUp));
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent) {
        // A cycle would make every walk up parent_ endless.
        if (newParent == this || newParent->isChildOf(*this)) return;
        if (&newParent->gameObject().scene() != &gameObject().scene()) return;
    }
    // These values are read through the old parent chain, so they must be taken before parent_
    // changes.
    bool wasActive = gameObject().activeInHierarchy();
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    // The world values may move with the new parent even when the local ones stay, so this counts
    // as a change.
    touch();
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        // World scale 6 under a parent of scale 2 becomes local 3; an axis where the parent's
        // scale is 0 becomes 0.
        localScale_ = parent_ ? safeDivide(worldScale, parent_->lossyScale()) : worldScale;
        touch();
    }
    gameObject().onParentChanged(wasActive);
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// For "a/b" it takes the first child named "a", then that child's first child named "b". It does
// not go back to try a second "a" when the first has no "b". An empty path gives null.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_) {
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = parent_; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::detachChildren() {
    // setParent erases each child from children_, which would invalidate a loop over the member
    // itself.
    auto copy = children_;
    for (Transform* c : copy) c->setParent(nullptr, true);
}

} // namespace engine
