#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Template.hpp"
#include "flight/VkGroundTarget.hpp"
#include "flight/model/VkDamageItem.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class AudioSource;
class GameObject;
class TextLabel;
} // namespace engine
class VkAircraft;

/// What an anti-aircraft gun and an artillery piece share: label, team and name (set by the
/// airfield's tower), detail levels, damage with smoke and fire, and the burst bookkeeping. The
/// two subclasses add their target search and firing. Times are wall-clock milliseconds.
class VkGunControllerBase : public engine::Component, public VkGroundTarget {
public:
    engine::TextLabel* text = nullptr;
    /// Label colour for the local player's own team (fully transparent) and for other teams.
    engine::Vec4 c_white{1.0f, 1.0f, 1.0f, 0.0f};
    engine::Vec4 c_black{0.0f, 0.0f, 0.0f, 1.0f};
    engine::Template bullitPrefab;
    engine::AudioSource* audioSource = nullptr;
    std::string vkTeam;
    std::string vkName;
    engine::GameObject* barrelPivot = nullptr;
    engine::GameObject* lod1 = nullptr;
    engine::GameObject* lod2 = nullptr;
    engine::GameObject* lod3 = nullptr;
    engine::Ref<engine::GameObject> target;
    engine::GameObject* smoke = nullptr;
    engine::GameObject* fire = nullptr;
    engine::Template hitPrefab;
    engine::Template explosionPrefab;
    bool isSmoking = false;
    bool isOnFire = false;
    int totalDamage = 0;
    int burstCounter = 0;
    int burstCounterMax = 10;
    std::int64_t lastTimeBullitsFired = 0;
    int fireRateDelay = 120;
    std::int64_t lastTimeSearchTarget = 0;
    int timeSearchTargetDelay = 10000;
    bool burstMessageSent = false;

    const std::string& groundTargetTeam() const override { return vkTeam; }
    void setDamage(int from_id, const std::string& from, const std::string& team, const std::string& squadron,
                   int part, int amount) override;
    void resetDamage();
    int getDamage() const { return totalDamage; }

    void start() override;
    void lateUpdate() override;

protected:
    /// The damage item's type (AAA or ARTY).
    virtual int damageType() const = 0;
    /// Total damage above which the gun burns (AAA 74, ARTY 54 on a hit).
    virtual int burnThreshold() const = 0;
    /// The label's visible distance band and the damage above which it is emptied.
    virtual float labelNear() const = 0;
    virtual float labelFar() const = 0;
    virtual int labelDamageLimit() const = 0;
    virtual bool labelShowsDamage() const = 0;
    /// The per-frame smoke and fire rule (differs between the two).
    virtual void updateDamageDisplay() = 0;

    /// Steps 1 and 2 of every frame: the detail levels, then whether the gun takes part (a flight
    /// scene with a player aircraft and a team). Returns the player's aircraft or null.
    VkAircraft* commonUpdate();
    void showEffects();
    /// The aim rotation toward `aimPoint` with world up; the barrel takes it.
    engine::Quat aimAt(engine::Vec3 aimPoint);
    /// Creates a projectile of `bullitPrefab`; null when the gun has none.
    engine::GameObject* spawnProjectile(engine::Vec3 position, engine::Quat rotation);
    /// "AAA_FIRE"/"ARTY_FIRE" payload: name;;x|y|z;;qx|qy|qz|qw.
    std::string firePayload(engine::Vec3 position, engine::Quat rotation) const;
    void publish(const std::string& type, const std::string& payload);
    void playSound(float volume);

    /// The engaged aircraft as one shot sees it.
    struct Shot {
        engine::GameObject& target;
        engine::Vec3 targetPosition;
        engine::Vec3 gunPosition;
        float distance;
    };
    /// The burst loop both guns share: when the gun is ready (its delay plus 10-74 ms), a smoking gun
    /// holds four shots in five and outOfReach() may hold the shot too; otherwise the shot counts
    /// towards the burst, the next delay is 550 ms within a burst and 7000 ms plus pauseSpread() after
    /// its last shot, fireShot() fires, and the burst's first shot is published as fireCommand().
    void burstStep(std::int64_t now, const Shot& shot);
    /// Whether the target is beyond what this gun may shoot at now (drawn after the smoke rule).
    virtual bool outOfReach(const Shot&) { return false; }
    /// The random range added to the 7000 ms pause after a burst.
    virtual int pauseSpreadLow() const = 0;
    virtual int pauseSpreadHigh() const = 0;
    /// Aims, fires one projectile with its sound and returns the payload of its burst report.
    virtual std::string fireShot(const Shot& shot) = 0;
    /// The command a burst is reported as.
    virtual std::string_view fireCommand() const = 0;
};
