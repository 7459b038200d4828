/*
 * Builds effects from templates for the other flight code and leaves their timed removal to the
 * scene.
 */
#include "flight/VkEffect.hpp"

#include "engine/core/Scene.hpp"

engine::GameObject* vkSpawnEffect(engine::Scene& scene, const engine::Template& effect, engine::Vec3 position,
                                  engine::Quat rotation, float lifeSeconds, float scale) {
    if (!effect.build) return nullptr;
    engine::GameObject& object = scene.instantiate(effect, position, rotation);
    // Multiplies the scale the template built, so 0.5 halves it.
    if (scale != 1.0f) object.transform().setLocalScale(object.transform().localScale() * scale);
    if (lifeSeconds > 0.0f) scene.destroy(object, lifeSeconds);
    return &object;
}
