#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Ref.hpp"
#include "engine/physics/Collision.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsMaterial.hpp"
#include "engine/physics/detail/BuiltShape.hpp"
#include "engine/physics/detail/BulletMath.hpp"

namespace engine {
class Component;
class Collider;
class RigidBody;
class Scene;
} // namespace engine

namespace engine::physics_detail {

struct BodyNode;
class SteppingWorld;

/// What a btCollisionObject's user index says its user pointer is.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

struct ColliderNode {
    Collider* collider = nullptr;
    std::uint64_t id = 0;
    /// Enabled and in an active object, as of the last topology pass.
    bool active = false;
    BodyNode* owner = nullptr;
    BuiltShape shape;
    bool shapeDirty = true;
    /// Placement of the collider's shape in its owner's object frame (body members only).
    Pose inBody;
    /// Local transform chain up to the owner, used to notice moved children.
    Pose chain;
    /// The newest local stamp on that chain when `chain` was last found current.
    std::uint64_t chainStamp = 0;
    /// Standalone Bullet object: a static collider, or any trigger.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;
    Pose placed; // last world pose given to `object`
    int layer = 0;
    /// A trigger riding on a body, kept out of the broad phase for this step: it pairs with no
    /// static collider's layer and no body it could pair with is near.
    bool parked = false;
};

struct BodyNode {
    RigidBody* body = nullptr;
    std::uint64_t id = 0;
    bool active = false;
    bool inWorld = false;
    bool shapeDirty = true;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    /// Every collider attached to this body, by id.
    std::vector<ColliderNode*> members;
    /// Solid members in the order of the shape's children.
    std::vector<ColliderNode*> solids;
    std::vector<ColliderNode*> triggers;
    /// Centre-of-mass frame relative to the object (centre of mass, principal axes).
    Pose comFrame;
    Pose comFrameInverse;
    Vec3 inertia{1.0f};
    /// Object pose as last written to or read from its transform.
    Pose written;
    /// objectPose() as of `poseEpoch` (the world's count of pose changes), so the many reads
    /// between two steps convert Bullet's transform once.
    mutable Pose cachedPose;
    mutable std::uint64_t poseEpoch = 0;
    float sweepRadius = 0.0f;
    float dampingDt = -1.0f;
    int layer = 0;
    /// The layers of the bodies near enough to touch this one's triggers in the coming step
    /// (found before each step for bodies with triggers that may be parked).
    std::uint32_t nearLayers = 0;
};

/// One touching pair of colliders in one step, seen from the lower-numbered side `a`.
struct Touch {
    ColliderNode* a = nullptr;
    ColliderNode* b = nullptr;
    bool trigger = false;
    std::vector<ContactPoint> points; // on b's surface, normals from b toward a
    Vec3 impulseOnA{0.0f};
    Vec3 relativeVelocity{0.0f}; // velocity of b minus a
};

/// In the order of Component::ContactEvent.
enum class EventKind { CollisionEnter, CollisionStay, CollisionExit, TriggerEnter, TriggerStay, TriggerExit };

struct PendingEvent {
    EventKind kind;
    std::uint64_t a;
    std::uint64_t b;
    Touch touch;
};

struct SweepHit {
    ColliderNode* self;
    ColliderNode* other;
    Vec3 point;
    Vec3 normal; // from other toward self
};

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

/// Everything behind PhysicsWorld: the Bullet world and the bookkeeping of bodies, colliders and
/// contacts. Only physics sources include this.
class WorldImpl {
public:
    explicit WorldImpl(Scene& scene);
    ~WorldImpl();

    Scene& scene() { return scene_; }

    void attach(Collider& c);
    void detach(Collider& c);
    void attach(RigidBody& b);
    void detach(RigidBody& b);
    /// Enabled/active changes: membership is re-resolved before the next step or query.
    void markTopologyDirty() { topologyDirty_ = queryDirty_ = true; }
    void markShapeDirty(ColliderNode& c);
    void markBodyDirty(BodyNode& b) {
        b.shapeDirty = true;
        queryDirty_ = true;
    }

    /// Brings the Bullet world up to date with the scene (membership, shapes, teleports).
    void sync();
    /// The same, only when bodies or colliders were added, removed or reshaped since the last
    /// sync: queries between steps see the world as the last step left it plus such changes.
    void syncIfDirty() {
        if (queryDirty_ && !stepping_) sync();
    }
    void step(float dt);
    void dispatchEvents();

    /// With a `tag`, only colliders of objects so tagged count.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                       TriggerQuery triggers, std::string_view tag = {});

    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const { return (layerMask_[a & 31] >> (b & 31)) & 1u; }
    Vec3 gravity() const;
    void setGravity(Vec3 g);

    // Body operations used by RigidBody once it is in the world.
    /// Between two steps the many reads of a body's pose hit the cached one.
    Pose objectPose(const BodyNode& b) const {
        if (b.poseEpoch == poseEpoch_ && b.inWorld && b.rb) return b.cachedPose;
        return convertPose(b);
    }
    void teleport(BodyNode& b, const Pose& objectPose);
    void sleep(BodyNode& b);
    void applyBodySettings(BodyNode& b);

    int bodyCount() const;
    int colliderCount() const;
    float lastDt() const { return lastDt_; }

    // Used by the stepping world during a step.
    bool pairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
    ColliderNode* colliderOf(const btCollisionObject* o, int childIndex) const;
    BodyNode* ownerOf(const btCollisionObject* o) const;
    /// The id of the body or collider behind a Bullet object (0 for anything else).
    std::uint64_t stableId(const btCollisionObject* o) const;
    const PhysicsMaterial* materialOf(const btCollisionObject* o, int childIndex) const;
    void beforeIntegration(float dt);

private:
    Pose convertPose(const BodyNode& b) const;
    void resolveTopology();
    BodyNode* findOwner(Collider& c) const;
    void moveMember(ColliderNode& c, BodyNode* newOwner);
    void rebuildShape(ColliderNode& c);
    /// Rebuilds a body's Bullet object from its colliders, keeping its pose and motion.
    void rebuildBody(BodyNode& b);
    struct BodyMotion {
        Pose current;    // the transform as it is now
        Pose objectPose; // where the rebuilt body goes
        btVector3 velocity;
        btVector3 angularVelocity;
        btVector3 centerOfMass; // before the rebuild, for the velocity of the material points
    };
    BodyMotion takeMotion(const BodyNode& b) const;
    /// Splits the active members into solids and triggers and places each in the body's frame.
    void sortMembers(BodyNode& b);
    /// Centre of mass, principal axes and moments from the solids (or the body's own settings).
    void computeMassFrame(BodyNode& b);
    /// The body's collision shape in its centre-of-mass frame, and its sweep radius.
    btCollisionShape* buildBodyShape(BodyNode& b);
    void installBody(BodyNode& b, btCollisionShape& shape, const BodyMotion& motion);
    void removeBody(BodyNode& b);
    void syncStandalone(ColliderNode& c);
    /// A trigger riding on a body gets a broad-phase box larger than itself by kRidingBoxSlack and
    /// keeps it while it still fits, so it does not re-enter the broad phase's tree every step.
    /// Only trigger pairs see the larger box (they push nothing); queries test the shape itself.
    void pushRidingBox(ColliderNode& c);
    static constexpr float kRidingBoxSlack = 1.0f;
    void removeStandalone(ColliderNode& c);
    void placeTriggers(BodyNode& b);
    void readTeleport(BodyNode& b);
    void updateDamping(BodyNode& b, float dt);
    bool chainPose(const ColliderNode& c, const BodyNode& owner, Pose& out) const;
    /// The newest local stamp on the chain up to the owner; false when the owner is not above.
    bool chainStampOf(const ColliderNode& c, const BodyNode& owner, std::uint64_t& out) const;
    void writeBack();
    /// A body woken from `sleep()` stays awake: Bullet would let it fall asleep by itself again.
    void holdAwake();
    void collectTouches(std::map<PairKey, Touch>& touches);
    void sweep(BodyNode& b, float dt);
    void addTouch(std::map<PairKey, Touch>& touches, ColliderNode* c0, ColliderNode* c1, Vec3 pointOn1,
                  Vec3 normalFrom1, float separation, float impulse, Vec3 relVel10);
    void diffPairs(std::map<PairKey, Touch>& touches);
    void forgetPairs(std::uint64_t colliderId);
    void deliver(const PendingEvent& e, bool sideA, std::vector<Ref<Component>>& receivers);
    /// The contact as `self` sees it.
    Collision collisionFor(const PendingEvent& e, bool sideA, ColliderNode& self, ColliderNode& other);
    void refreshAabbs();
    /// The same for the bodies with a solid of objects tagged `tag` (the others stay stale).
    void refreshAabbsOfTag(std::string_view tag);
    void placeAttachedTriggers();
    /// Before a step: the layers of the static colliders, and each body's near layers.
    void findNearLayers();
    /// Whether the riding trigger `c` stays out of the broad phase for the coming step.
    bool parks(const ColliderNode& c) const;
    /// Gets a standalone collider's Bullet object ready (shape, flags, layer); false without a shape.
    bool prepareStandalone(ColliderNode& c);
    /// Parked triggers are not in the broad phase: a ray that reports triggers tests them itself.
    void raycastParked(const btVector3& from, const btVector3& to, LayerMask mask,
                       btCollisionWorld::RayResultCallback& collector);

    Scene& scene_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<SteppingWorld> world_;

    std::map<std::uint64_t, std::unique_ptr<ColliderNode>> colliders_;
    std::map<std::uint64_t, std::unique_ptr<BodyNode>> bodies_;
    // The same nodes in id order, for the per-step passes.
    std::vector<ColliderNode*> colliderOrder_;
    std::vector<BodyNode*> bodyOrder_;
    std::map<PairKey, Touch> pairs_;
    std::vector<PendingEvent> events_;
    std::vector<SweepHit> sweepHits_;
    /// Bodies that riding triggers may pair with, as findNearLayers sees them before a step.
    struct Partner {
        const BodyNode* body;
        btVector3 centre;
        float reach;
        std::uint32_t layers;
    };
    std::vector<Partner> partners_;
    std::uint32_t staticLayers_ = 0;
    std::array<std::uint32_t, 32> layerMask_;
    bool topologyDirty_ = true;
    bool queryDirty_ = true;
    bool triggersStale_ = false;
    bool aabbsStale_ = false;
    bool stepping_ = false;
    /// Advances whenever Bullet may have moved bodies; a body's cached pose is valid for one value.
    std::uint64_t poseEpoch_ = 1;
    float lastDt_ = 0.02f;
};

} // namespace engine::physics_detail
