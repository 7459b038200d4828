#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Template.hpp"
#include "flight/model/VkInterpolator.hpp"

#include <string>

namespace engine {
class AudioSource;
class RigidBody;
class TrailRenderer;
} // namespace engine

/// A bullet or shell in flight. It carries its shooter's identity and damage, sorts what it touches
/// by the tag of the other collider (terrain, water, aircraft hit zones, ground targets), and for
/// anti-aircraft shells bursts at a set height next to the aircraft it was aimed at. Its rigid body
/// is swept every step (continuous collision), so thin hit zones are never skipped at bullet speed.
class VkBullitControl : public engine::Component {
public:
    /// Camera distance -> trail width.
    static constexpr float DIST_XS[] = {0.0f, 200.0f};
    static constexpr float DIST_YS[] = {0.1f, 1.8f};
    /// Burst distance -> push factor and damage factor.
    static constexpr float AIRBLAST_XS[] = {0.0f, 20.0f};
    static constexpr float AIRBLAST_YS[] = {1.0f, 0.0f};
    static constexpr float AIRBLAST_DAMAGE_XS[] = {0.0f, 8.0f};
    static constexpr float AIRBLAST_DAMAGE_YS[] = {6.0f, 0.0f};

    /// Shells burst near aircraft only while this holds.
    static bool useAirblast;
    /// Fog end minus fog start of the running scene; a ground explosion farther from the camera
    /// than 0.75 of it leaves no smoke. Scenes set it from their render settings.
    static float fogRange;

    // The shooter. A proxy's bullet never applies damage.
    bool proxy = false;
    int from_Id = -1;
    std::string from_Name;
    std::string from_Squadron;
    std::string from_Team;
    int damage_amount = 3;
    /// Burst height of a shell; -1 means no air burst.
    float maxAltitude = -1.0f;
    /// The object a shell was aimed at (for the burst).
    engine::Ref<engine::GameObject> intendedTarget;
    bool groundExplosion = false;

    /// Effect templates set by the author; any may be left empty.
    engine::Template indicatorPrefab;
    engine::Template groundHitPrefab;
    engine::Template waterHitPrefab;
    engine::Template airBlastPrefab;
    engine::Template groundExplosionPrefab;
    engine::Template groundSmokePrefab;
    /// Flash at the muzzle when the round starts; may be left empty.
    engine::Template muzzleFlashPrefab;
    /// The tracer's streak; null for rounds without one.
    engine::TrailRenderer* trailRenderer = nullptr;
    /// One round in this many of a shooter's belt is a tracer (0: none).
    static int tracerEvery;
    /// The burst's sound, played at the player's "ArtyVolume" (default 1); may be absent.
    engine::AudioSource* artyAudioSource = nullptr;

    VkInterpolator distInterpolator{DIST_XS, DIST_YS};
    /// Distance to the main camera at the last frame.
    float cameraDist = 0.0f;
    /// Width multiplier for the tracer trail, from the camera distance.
    float trailWidth = 0.1f;
    float airblastStrength = 80000.0f;
    VkInterpolator airBlastInterpolator{AIRBLAST_XS, AIRBLAST_YS};
    VkInterpolator airBlastDamageInterpolator{AIRBLAST_DAMAGE_XS, AIRBLAST_DAMAGE_YS};

    void setDamageAmount(int a) { damage_amount = a; }
    void setMaxAltitude(float a) { maxAltitude = a; }
    float getMaxAltitude() const { return maxAltitude; }
    void setIntendedTarget(engine::GameObject* target) { intendedTarget = target; }
    void setGroundExplosion() { groundExplosion = true; }

    /// True once the bullet has hit something and is on its way out.
    bool spent() const { return spent_; }

    void awake() override;
    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;

    /// Handles the contact with `other` (the object whose collider was touched).
    void hit(engine::GameObject& other);

private:
    void airBurst();
    void effect(const engine::Template& tmpl, float lifeSeconds);
    void spend(float delaySeconds = 0.0f);
    void playArtillerySound();
    void loadBelt();
    void sizeTrail();

    bool spent_ = false;
    engine::Ref<engine::GameObject> camera_;
};

/// Starts a round just made from its template with the muzzle impulse `impulse`: its body gets the
/// velocity that impulse gives (impulse x 1/mass, as the physics world applies one), set before the
/// body has joined the world. An impulse on a body not yet in the world would bring the whole world
/// up to date first, for every round fired.
void vkLaunchBullit(engine::RigidBody& body, engine::Vec3 impulse);
