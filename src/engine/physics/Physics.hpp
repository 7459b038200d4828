#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

class Collider;
class GameObject;
class RigidBody;
class Scene;

/// Bit i selects GameObject layer i.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

/// Whether a query reports trigger colliders.
enum class TriggerQuery { Collide, Ignore };

/// One ray hit.
struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    /// The body the collider moves with, or null for a static collider.
    RigidBody* rigidbody = nullptr;
    /// World point where the ray meets the surface.
    Vec3 point{0.0f};
    /// Unit surface normal at `point`, facing the ray's origin side.
    Vec3 normal{0.0f};
    /// Distance from the ray origin along the (normalised) direction.
    float distance = 0.0f;
};

/// Queries and settings of a scene's physics world (created on first use).
namespace Physics {

/// Rays are cut to this length (world units); an infinite `maxDistance` means this.
inline constexpr float kMaxRayLength = 100000.0f;

/// Every collider the ray meets, one hit per collider (its nearest), sorted by distance (ties by
/// collider creation order). `direction` need not be normalised; a zero direction hits nothing.
/// Only colliders whose object's layer is in `layerMask` are reported. A ray starting inside a
/// convex collider does not hit it. Queries see bodies where the last step (or setPosition) left
/// them and colliders added or changed since; static colliders moved through their transform are
/// seen after the next step.
std::vector<RaycastHit> raycastAll(Scene& scene, Vec3 origin, Vec3 direction,
                                   float maxDistance = std::numeric_limits<float>::infinity(),
                                   LayerMask layerMask = kAllLayers,
                                   TriggerQuery triggers = TriggerQuery::Collide);

/// raycastAll for the solid colliders of objects tagged `tag` only (triggers are left out): the
/// same hits in the same order, without the narrow tests of everything else on the ray's way.
std::vector<RaycastHit> raycastTagged(Scene& scene, Vec3 origin, Vec3 direction, std::string_view tag,
                                      float maxDistance = std::numeric_limits<float>::infinity());

/// The nearest hit of raycastAll, if any.
std::optional<RaycastHit> raycast(Scene& scene, Vec3 origin, Vec3 direction,
                                  float maxDistance = std::numeric_limits<float>::infinity(),
                                  LayerMask layerMask = kAllLayers,
                                  TriggerQuery triggers = TriggerQuery::Collide);

/// Makes colliders on layers `a` and `b` (0..31) pass through each other (or collide again).
/// Both directions change; all layers collide by default.
void ignoreLayerCollision(Scene& scene, int a, int b, bool ignore = true);
bool layersCollide(Scene& scene, int a, int b);

/// World gravity, (0, -9.81, 0) by default.
Vec3 gravity(Scene& scene);
void setGravity(Scene& scene, Vec3 g);

} // namespace Physics

} // namespace engine
