#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/RenderComponent.hpp"

namespace engine {

/// Camera-facing soft round particles: smoke, fire, dust, explosions and the puffs of clouds.
/// Particles are emitted at the object's position (within `shapeRadius`), move with their start
/// velocity plus gravity, grow from startSize to endSize and fade from startColor to endColor
/// over their lifetime. Simulated in world space in update(); visual only, so it draws from its own
/// random sequence and never disturbs the game's.
class ParticleSystem : public RenderComponent {
public:
    enum class Blend { Alpha, Additive };

    ParticleSystem() : RenderComponent(RenderKind::Particles) {}

    Blend blend = Blend::Alpha;
    /// Start emitting when the component starts.
    bool playOnAwake = true;
    /// Particles per second while playing.
    float emissionRate = 10;
    /// Seconds a particle lives; 0 or less: it lives until cleared (cloud puffs).
    float startLifetime = 2;
    /// World units per second, along `direction` spread by `spread`.
    float startSpeed = 1;
    /// Local direction of emission (turned with the object).
    Vec3 direction{0, 1, 0};
    /// 0 emits exactly along `direction`; 1 in any direction.
    float spread = 0.2f;
    /// Half widths in world units at birth and at death; each particle is scaled by a random factor
    /// in 1 ± sizeVariation.
    float startSize = 0.5f;
    float endSize = 1.0f;
    float sizeVariation = 0.2f;
    /// Colour over life: startColor at birth to endColor at death (alpha included). Changing
    /// startColor tints the living particles too.
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    /// World units per second squared.
    Vec3 gravity{0, 0, 0};
    /// Birth positions lie within this distance of the object.
    float shapeRadius = 0;
    /// Particles emitted at once when play starts (an explosion's burst, a cloud's puffs).
    int burstCount = 0;
    int maxParticles = 1000;
    /// False keeps the particles with the moving object (a drifting cloud); true leaves them where
    /// they were born (smoke trails).
    bool worldSpace = true;

    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    /// Emits `count` particles now, playing or not.
    void emit(int count);
    /// Removes every living particle.
    void clear() { particles_.clear(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        float lifetime;
        float sizeFactor;
        float rotationDeg;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    /// World position of a particle now.
    Vec3 worldPositionOf(const Particle& p) const;
    /// Advances the particles by `dt` seconds (update() calls it with the frame time).
    void simulate(float dt);
    /// Size and colour of a particle now.
    float sizeOf(const Particle& p) const;
    Color colorOf(const Particle& p) const;

    void start() override;
    void update() override;

private:
    float random01();

    std::vector<Particle> particles_;
    bool playing_ = false;
    float emitCarry_ = 0;
    std::uint32_t rng_ = 0;
};

} // namespace engine
