#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Template.hpp"

namespace engine {
class Scene;
}

/// Creates a presentation effect (hit, splash, smoke, explosion) from `effect` at a world pose and
/// removes it after `lifeSeconds` (0 keeps it). A template without a builder is authored content
/// that is absent: nothing is created and null is returned.
engine::GameObject* vkSpawnEffect(engine::Scene& scene, const engine::Template& effect, engine::Vec3 position,
                                  engine::Quat rotation, float lifeSeconds, float scale = 1.0f);
