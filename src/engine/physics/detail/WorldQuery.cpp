/*
 * Answers ray queries against the Bullet world. raycastAll first applies pending scene changes,
 * unless a step is running, and refreshes the boxes the broad phase searches. It then casts the
 * ray with a RayCollector that filters colliders and holds one hit for each. Parked riding
 * triggers are not in the broad phase, so raycastParked feeds them to the same collector. The
 * gathered fractions finally become world-space hits sorted by distance.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/detail/SteppingWorld.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

namespace engine::physics_detail {

namespace {

/// Keeps the nearest hit of every collider the ray meets.
class RayCollector : public btCollisionWorld::RayResultCallback {
public:
    RayCollector(const WorldImpl& world, LayerMask mask, TriggerQuery triggers, std::string_view tag)
        : world_(world), mask_(mask), triggers_(triggers), tag_(tag) {}

    bool accepts(const ColliderNode* c) const {
        if (!c) return false;
        if (triggers_ == TriggerQuery::Ignore && c->collider->isTrigger()) return false;
        const GameObject& o = c->collider->gameObject();
        if (!tag_.empty() && o.tag != tag_) return false;
        const int layer = o.layer & 31;
        return (mask_ >> layer) & 1u;
    }

    // Replaces Bullet's group and mask test. A body may hold solids on different layers, so
    // without a tag it passes here and addSingleResult judges the child that was hit. With a tag,
    // one acceptable solid is enough to let the body through.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kColliderObject)
            return accepts(static_cast<const ColliderNode*>(o->getUserPointer()));
        if (o->getUserIndex() != kBodyObject) return false;
        if (tag_.empty()) return true;
        const auto* body = static_cast<const BodyNode*>(o->getUserPointer());
        return std::any_of(body->solids.begin(), body->solids.end(),
                           [this](const ColliderNode* c) { return accepts(c); });
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet puts the child index in m_triangleIndex; -1 means the hit
        // carries no shape info.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderNode* c = world_.colliderOf(r.m_collisionObject, child);
        if (!accepts(c)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Several children or faces may report the same collider, in no fixed order, so a later
        // hit replaces the stored one only when its fraction is smaller.
        auto it = std::find_if(hits.begin(), hits.end(), [c](const Hit& h) { return h.collider == c; });
        if (it == hits.end()) {
            hits.push_back(Hit{c, r.m_hitFraction, n});
        } else if (r.m_hitFraction < it->fraction) {
            *it = Hit{c, r.m_hitFraction, n};
        }
        // The closest fraction is never lowered from its initial 1, so Bullet does not shorten the
        // ray and colliders behind the first hit are still reported.
        return m_closestHitFraction;
    }

    struct Hit {
        ColliderNode* collider;
        float fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;

private:
    const WorldImpl& world_;
    LayerMask mask_;
    TriggerQuery triggers_;
    std::string_view tag_;
};

} // namespace

void WorldImpl::refreshAabbs() {
    if (!aabbsStale_) return;
    world_->updateAabbs(); // the bodies: triggers were placed with their boxes
    aabbsStale_ = false;
}

// Leaves aabbsStale_ set, because bodies without the tag keep their old boxes and a later untagged
// ray must still refresh them. Inactive bodies are skipped.
void WorldImpl::refreshAabbsOfTag(std::string_view tag) {
    if (!aabbsStale_) return;
    for (BodyNode* b : bodyOrder_) {
        if (!b->inWorld || !b->rb->isActive()) continue;
        const bool tagged = std::any_of(b->solids.begin(), b->solids.end(), [tag](const ColliderNode* c) {
            return c->collider->gameObject().tag == tag;
        });
        if (tagged) world_->updateSingleAabb(b->rb.get());
    }
}

void WorldImpl::raycastParked(const btVector3& from, const btVector3& to, LayerMask mask,
                              btCollisionWorld::RayResultCallback& collector) {
    const btTransform fromT(btQuaternion::getIdentity(), from);
    const btTransform toT(btQuaternion::getIdentity(), to);
    for (ColliderNode* c : colliderOrder_) {
        // A trigger whose object is in the world is met by the ordinary ray test, so testing it
        // here as well would be repeated work.
        if (!c->parked || !c->active || !c->owner || c->objectInWorld || !c->object) continue;
        if (!((mask >> (c->collider->gameObject().layer & 31)) & 1u)) continue;
        // Where the step would have placed it.
        const btTransform placed = toBt(objectPose(*c->owner) * c->inBody);
        const btCollisionShape& shape = *c->object->getCollisionShape();
        btVector3 lo, hi;
        shape.getAabb(placed, lo, hi);
        // btRayAabb reads this as the far limit of the segment, so it must start at 1 on each pass
        // to cover the whole ray.
        btScalar param = 1.0f;
        btVector3 normal;
        if (!btRayAabb(from, to, lo, hi, param, normal)) continue;
        // This call bypasses needsCollision; the tag is checked when the collector's
        // addSingleResult calls accepts.
        btCollisionWorld::rayTestSingle(fromT, toT, c->object.get(), &shape, placed, collector);
    }
}

std::vector<RaycastHit> WorldImpl::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                              TriggerQuery triggers, std::string_view tag) {
    std::vector<RaycastHit> out;
    const float len = glm::length(direction);
    // The negated comparisons also reject NaN, for which every ordered comparison is false. An
    // infinite direction is caught by isfinite, since it could not be normalised.
    if (!(len > 1e-12f) || !(maxDistance > 0.0f) || !std::isfinite(len)) return out;
    // During a step the world must not be rebuilt under Bullet, so a query made then sees it as it
    // stands.
    if (!stepping_) {
        syncIfDirty();
        // Triggers ride on bodies and are placed for the step; a query that sees them places them now.
        if (triggersStale_ && triggers == TriggerQuery::Collide) placeAttachedTriggers();
    }
    if (tag.empty()) {
        refreshAabbs();
    } else {
        refreshAabbsOfTag(tag);
    }
    const Vec3 dir = direction / len;
    // The cap keeps the end point finite even for an infinite maxDistance. Hit fractions are
    // relative to this reach: with a reach of 20, a fraction of 0.25 is a distance of 5.
    const float reach = std::min(maxDistance, Physics::kMaxRayLength);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + dir * reach);
    RayCollector collector(*this, mask, triggers, tag);
    world_->rayTest(from, to, collector);
    if (triggers == TriggerQuery::Collide) raycastParked(from, to, mask, collector);
    for (const auto& h : collector.hits) {
        RaycastHit hit;
        hit.collider = h.collider->collider;
        hit.gameObject = &hit.collider->gameObject();
        hit.rigidbody = h.collider->owner ? h.collider->owner->body : nullptr;
        hit.distance = h.fraction * reach;
        hit.point = origin + dir * hit.distance;
        Vec3 n = toVec(h.normal);
        const float nl = glm::length(n);
        // A zero normal falls back to facing the ray's origin, and one pointing along the ray is
        // flipped, so the reported normal does not point away from the caller.
        n = nl > 0.0f ? n / nl : -dir;
        if (glm::dot(n, dir) > 0.0f) n = -n;
        hit.normal = n;
        out.push_back(hit);
    }
    // Equal distances are ordered by collider id, so the result does not depend on the order in
    // which Bullet reported the hits.
    std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->colliderId() < y.collider->colliderId();
    });
    return out;
}

} // namespace engine::physics_detail
