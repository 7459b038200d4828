#pragma once

#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/physics/Collision.hpp"
#include "engine/physics/PhysicsMaterial.hpp"

namespace engine {

class RigidBody;

namespace physics_detail {
struct BuiltShape;
struct ColliderNode;
class WorldImpl;
} // namespace physics_detail

/// Base of every collider. A collider belongs to the rigid body on its own object or, failing
/// that, on the nearest ancestor (the body then carries all of them as one compound); a collider
/// without any body above it is static. A trigger reports onTriggerEnter/Exit and never pushes.
///
/// The collider joins the physics world of its scene in `awake` (subclasses that override awake,
/// onEnable, onDisable or onDestroy call the base). Sizes are in the object's local units and
/// follow its world scale at the time the shape is (re)built.
///
/// Layers: a body and its solid colliders collide as one, by the layer of the body's object;
/// triggers and static colliders use their own object's layer; ray casts test every collider's
/// own layer.
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);

    /// Offset of the shape's centre from the object's origin, in local units.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 localCenter);

    /// The material of this collider; edit it in place, it is read again at every step.
    PhysicsMaterial& material() { return material_; }
    const PhysicsMaterial& material() const { return material_; }
    void setMaterial(const PhysicsMaterial& m) { material_ = m; }

    /// The rigid body this collider moves with, or null for a static collider (known once the
    /// collider has joined the world in awake).
    RigidBody* attachedRigidbody() const;

    /// Creation number, unique within the process; orders contact callbacks deterministically.
    std::uint64_t colliderId() const { return id_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Builds the shape (internal to the physics layer). `scale` is the object's world scale;
    /// `onBody` when it will move with a rigid body.
    virtual void buildShape(physics_detail::BuiltShape& out, Vec3 scale, bool onBody) const = 0;
    /// Whether the shape can only be static (triangle meshes and heightfields).
    virtual bool concaveOnly() const { return false; }

protected:
    Collider();
    /// Subclasses call this when a size changes so the shape is rebuilt before the next step.
    void shapeChanged();

private:
    friend class physics_detail::WorldImpl;
    void detach();

    physics_detail::ColliderNode* node_ = nullptr;
    physics_detail::WorldImpl* world_ = nullptr;
    std::uint64_t id_;
    bool isTrigger_ = false;
    Vec3 center_{0.0f};
    PhysicsMaterial material_;
};

} // namespace engine
