/*
 * Looks up the body in awake, then start sets its centre of mass once, if body and marker both
 * exist.
 */
#include "flight/CenterOfGravity.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"

void CenterOfGravity::awake() {
    rb = gameObject().getComponent<engine::RigidBody>();
}

void CenterOfGravity::start() {
    if (rb && centerOfGravity) rb->setCenterOfMass(centerOfGravity->localPosition());
}
