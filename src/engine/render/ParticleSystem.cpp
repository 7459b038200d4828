/*
 * Spawns, moves and expires particles on the CPU and works out their current position, size and
 * colour for drawing. start() may call play(), which fires the burst; after that update() feeds
 * the frame time to simulate(), which ages the living particles, drops the expired and emits new
 * ones at the set rate. Size and colour are not stored per particle but blended from the system's
 * settings by age, so changing those settings affects living particles too.
 */
#include "engine/render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

float ParticleSystem::random01() {
    // Xorshift stays at zero forever once there, so the seed, taken from the object's address on
    // first use, has its lowest bit set.
    if (rng_ == 0) rng_ = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this) >> 4) | 1u;
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The upper 24 bits divided by 2^24 fit a float exactly, so the result reaches 0 but never 1.
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::start() {
    if (playOnAwake) play();
}

void ParticleSystem::play() {
    // The burst fires only on the change from stopped to playing; calling play() again while
    // playing adds nothing.
    if (!playing_ && burstCount > 0) emit(burstCount);
    playing_ = true;
}

void ParticleSystem::stop() {
    playing_ = false;
    emitCarry_ = 0;
}

void ParticleSystem::emit(int count) {
    const Vec3 origin = transform().position();
    const Quat rotation = transform().rotation();
    Vec3 dir = rotation * (glm::length(direction) > 0 ? glm::normalize(direction) : Vec3(0, 1, 0));
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // A uniformly random unit vector, blended with the main direction by `spread`.
        float z = random01() * 2 - 1, a = random01() * 6.2831853f, r = std::sqrt(std::max(0.0f, 1 - z * z));
        // A uniform height z with a uniform angle spreads points evenly over the sphere, without
        // crowding at the poles.
        Vec3 any(r * std::cos(a), z, r * std::sin(a));
        Vec3 d = glm::mix(dir, any, std::clamp(spread, 0.0f, 1.0f));
        // Blending opposite directions can cancel to nearly zero, which cannot be normalised; the
        // main direction is used then.
        d = glm::length(d) > 1e-6f ? glm::normalize(d) : dir;
        Vec3 offset(0);
        if (shapeRadius > 0) {
            float z2 = random01() * 2 - 1, a2 = random01() * 6.2831853f;
            float r2 = std::sqrt(std::max(0.0f, 1 - z2 * z2));
            // The cube root spreads births evenly through the ball's volume; a plain random radius
            // would crowd the centre.
            offset = Vec3(r2 * std::cos(a2), z2, r2 * std::sin(a2)) * (shapeRadius * std::cbrt(random01()));
        }
        float sizeFactor = 1 + (random01() * 2 - 1) * sizeVariation;
        particles_.push_back({worldSpace ? origin + offset : offset, d * startSpeed, 0.0f, startLifetime,
                              sizeFactor, random01() * 360});
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go before new ones are emitted, which frees their places under
    // maxParticles.
    std::erase_if(particles_, [](const Particle& p) { return p.lifetime > 0 && p.age >= p.lifetime; });
    if (playing_ && emissionRate > 0) {
        // The fraction carries over to later frames: rate 10 with dt 0.25 gives 2.5, so 2 are
        // emitted and 0.5 is kept. Without it, high frame rates would emit nothing.
        emitCarry_ += emissionRate * dt;
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        if (n > 0) emit(n);
    }
}

void ParticleSystem::update() {
    // Particles are only ever drawn; without a window nothing looks at them. The base version
    // takes this system out of the update passes for good (a process never leaves headless).
    if (Application::headless()) return Component::update();
    simulate(Time::deltaTime());
}

Vec3 ParticleSystem::worldPositionOf(const Particle& p) const {
    // Local particles follow the object's position only; turning the object does not swing them
    // around it.
    return worldSpace ? p.position : transform().position() + p.position;
}

float ParticleSystem::sizeOf(const Particle& p) const {
    // Particles without a lifetime stay at t = 0 and so keep their start size.
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
    return glm::mix(startSize, endSize, t) * p.sizeFactor;
}

Color ParticleSystem::colorOf(const Particle& p) const {
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
    return glm::mix(startColor, endColor, t);
}

} // namespace engine
