/*
 * Builds the short particle effects of gunfire: one for a round striking, one for the muzzle. Both
 * templates are function-local statics, made on first use and shared afterwards. Their layers come
 * from a common helper that fills in a one-shot burst, after which the caller overrides what
 * differs, such as blend, gravity or spread.
 */
#include "authoring/VkGunEffects.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/ParticleSystem.hpp"

namespace {

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;

// Returns the new system by reference so that callers can adjust it after these shared settings.
ParticleSystem& burst(GameObject& o, Color start, Color end, int count, float life, float speed, float size0,
                      float size1) {
    auto& ps = o.addComponent<ParticleSystem>();
    ps.startColor = start;
    ps.endColor = end;
    // No steady emission: the particles come only from the burst.
    ps.emissionRate = 0;
    ps.burstCount = count;
    ps.startLifetime = life;
    ps.startSpeed = speed;
    ps.spread = 1;
    ps.startSize = size0;
    ps.endSize = size1;
    ps.sizeVariation = 0.4f;
    // The cap equals the burst, so a caller that raises burstCount later must raise this too.
    ps.maxParticles = count;
    return ps;
}

} // namespace

const engine::Template& vkBulletHitTemplate() {
    static const engine::Template t{
        "BulletHit", [](GameObject& root) {
            // At 9 units/s for 0.35 s a spark flies about 3 units before fading out.
            auto& sparks = burst(root, Color(1.0f, 0.85f, 0.45f, 1), Color(1.0f, 0.35f, 0.05f, 0), 14, 0.35f,
                                 9.0f, 0.45f, 0.1f);
            sparks.blend = ParticleSystem::Blend::Additive;
            sparks.gravity = engine::Vec3(0, -6, 0);
            // Scraps of doped fabric and wood: darker, slower, falling.
            GameObject& scraps = root.scene().createObject("Scraps", &root.transform());
            // Sits on a child object, as each layer needs a particle system with its own colours,
            // life and gravity.
            auto& debris = burst(scraps, Color(0.55f, 0.5f, 0.38f, 1), Color(0.35f, 0.32f, 0.25f, 0), 8, 1.4f,
                                 3.0f, 0.25f, 0.2f);
            debris.gravity = engine::Vec3(0, -4, 0);
            // A short white-hot flash that reads from a few hundred units away.
            GameObject& flash = root.scene().createObject("Flash", &root.transform());
            // A single particle with no speed: it stays on the hit point, shrinking from 1.4 to
            // 0.6.
            burst(flash, Color(1.0f, 0.95f, 0.8f, 1), Color(1.0f, 0.6f, 0.2f, 0), 1, 0.12f, 0.0f, 1.4f, 0.6f)
                .blend = ParticleSystem::Blend::Additive;
            GameObject& puff = root.scene().createObject("Puff", &root.transform());
            // Unlike the other layers this one grows, from 0.25 to 0.9, as it fades.
            burst(puff, Color(0.6f, 0.58f, 0.52f, 0.7f), Color(0.7f, 0.7f, 0.68f, 0), 4, 0.8f, 0.6f, 0.25f,
                  0.9f);
            auto& tick = root.addComponent<engine::AudioSource>("hit_metal", false, 0.6f);
            // The sound starts with the effect, so whoever spawns it need not play it.
            tick.playOnAwake = true;
        }};
    return t;
}

const engine::Template& vkMuzzleFlashTemplate() {
    static const engine::Template t{"MuzzleFlash", [](GameObject& root) {
                                        auto& flash =
                                            burst(root, Color(1.0f, 0.9f, 0.55f, 1),
                                                  Color(1.0f, 0.55f, 0.1f, 0), 3, 0.09f, 1.5f, 0.32f, 0.12f);
                                        flash.blend = ParticleSystem::Blend::Additive;
                                        flash.direction = engine::Vec3(0, 0, 1);
                                        // Replaces the helper's spread of 1 to keep the flash a
                                        // narrow jet along +Z; it travels only about 0.14 units in
                                        // its 0.09 s.
                                        flash.spread = 0.15f;
                                    }};
    return t;
}
