// Which triggers riding on bodies the coming step needs in the broad phase. A trigger whose layer
// pairs with no static collider can only ever touch other bodies; while none of those that could
// pair with it is near, it stays out of the broad phase (no box pushes, no pair tests, no tree
// moves). The hit zones of aircraft, which only bullets touch, are out most of the time.
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/detail/SteppingWorld.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

namespace engine::physics_detail {

namespace {

/// Added to every reach: contact thresholds, the trigger boxes' margins, and then some.
constexpr float kNearSlack = 2.0f;

int layerOf(const ColliderNode& c) {
    return c.collider->gameObject().layer & 31;
}

} // namespace

void WorldImpl::findNearLayers() {
    staticLayers_ = 0;
    for (const ColliderNode* c : colliderOrder_)
        if (c->active && !c->owner) staticLayers_ |= 1u << layerOf(*c);

    // The layers a trigger may park with: those of triggers that pair with no static layer.
    std::uint32_t parkable = 0;
    partners_.clear();
    const btVector3 gravity = world_->getGravity();
    for (BodyNode* b : bodyOrder_) {
        b->nearLayers = 0;
        if (!b->active || !b->inWorld) continue;
        std::uint32_t layers = 1u << b->layer;
        for (const ColliderNode* t : b->triggers) {
            const int layer = layerOf(*t);
            layers |= 1u << layer;
            if (!(layerMask_[layer] & staticLayers_)) parkable |= layerMask_[layer];
        }
        // How far the body may get in one step: its speed, and what forces and gravity add to it.
        const btRigidBody& rb = *b->rb;
        const float accel = rb.getTotalForce().length() * rb.getInvMass() + gravity.length();
        const float travel = (rb.getLinearVelocity().length() + accel * lastDt_) * lastDt_;
        partners_.push_back(Partner{b, rb.getCenterOfMassPosition(), b->sweepRadius + travel, layers});
    }
    if (!parkable) return;
    std::erase_if(partners_, [parkable](const Partner& p) { return !(p.layers & parkable); });
    for (BodyNode* b : bodyOrder_) {
        if (!b->active || !b->inWorld || b->triggers.empty()) continue;
        const btVector3 centre = b->rb->getCenterOfMassPosition();
        const float reach = b->sweepRadius + kNearSlack;
        for (const Partner& p : partners_) {
            if (p.body == b || (b->nearLayers & p.layers) == p.layers) continue;
            const float within = reach + p.reach;
            if ((p.centre - centre).length2() <= within * within) b->nearLayers |= p.layers;
        }
    }
}

bool WorldImpl::parks(const ColliderNode& c) const {
    const std::uint32_t pairsWith = layerMask_[layerOf(c)];
    return !(pairsWith & staticLayers_) && !(pairsWith & c.owner->nearLayers);
}

} // namespace engine::physics_detail
