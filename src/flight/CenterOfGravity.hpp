#pragma once

#include "engine/core/Component.hpp"

namespace engine {
class RigidBody;
class Transform;
} // namespace engine

/// Moves the rigid body's centre of mass to a marker object before the first frame.
class CenterOfGravity : public engine::Component {
public:
    void awake() override;
    void start() override;

    /// The rigid body on the same object (looked up in awake).
    engine::RigidBody* rb = nullptr;
    /// Marker set by the scene's author; its local position becomes the centre of mass.
    engine::Transform* centerOfGravity = nullptr;
};
