#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Template.hpp"
#include "flight/VkAircraftDamage.hpp"
#include "flight/VkEventHandler.hpp"
#include "flight/model/VkAircraftModel.hpp"
#include "flight/model/VkAutoPilot.hpp"
#include "flight/model/VkControls.hpp"
#include "flight/model/VkDamageItem.hpp"
#include "flight/model/VkInterpolator.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class GameObject;
class RigidBody;
class SphereCollider;
} // namespace engine

class VkCamera;
class VkAircraftBodyAdapter;
class VkFlightContext;
class VkControlsWriter;

/// One aircraft in a flight scene: the player's own, an AI-flown one or a proxy mirroring a remote
/// player. Owns its VkAircraftModel and drives its rigid body every physics step (the stages are
/// listed in fixedUpdate), does its per-frame work (wheel friction, ground rudder, brake,
/// commands, attitude, autopilot) and its after-update work (kill and explosion, proxy blending,
/// then the presentation, which reads the state the steps left). Events go to `eventListeners` as
/// ("LOG", text), ("AC", text) and ("PL_LANDED", text).
///
/// The controls record (VkControls), the autopilot's targets and outputs (VkAutoPilotState) and
/// the damage bookkeeping (VkAircraftDamage) are base parts, so their fields are the aircraft's
/// own fields (`aileronInput`, `throttleInputAuto`, `totalDamage`, ...).
class VkAircraft : public engine::Component,
                   public VkControls,
                   public VkAutoPilotState,
                   public VkAircraftDamage {
public:
    /// Stick scaling of the AI per aircraft type.
    struct AutoPilotSetting {
        float aileron = 0.1f;
        float elevator = 0.1f;
    };

    static constexpr int STATE_DMG_NONE = 0;
    static constexpr int STATE_DMG_DAMAGED = 1;
    static constexpr int STATE_DMG_KILLED = 2;
    static constexpr int STATE_AIR_UNDEFINED = 0;
    static constexpr int STATE_AIR_ONGROUND = 1;
    static constexpr int STATE_AIR_AIRBORNE = 2;
    static constexpr int STATE_LANDED_NO = 0;
    static constexpr int STATE_LANDED_YES = 1;
    static constexpr int ACPART_PORT_WING = 0;
    static constexpr int ACPART_STARB_WING = 1;
    static constexpr int ACPART_TAIL = 2;
    static constexpr int ACPART_BODY = 3;
    static constexpr int ACPART_ENGINE = 4;
    static constexpr int INPUT_TYPE_PLAYER = 0;
    static constexpr int INPUT_TYPE_AUTO = 1;
    static constexpr int AUTO_LEVEL = 0;
    static constexpr int AUTO_HEADING = 1;
    static constexpr int AUTO_LOITER = 2;
    static constexpr int AUTO_FIGHT = 3;

    /// Engine minutes since maintenance -> engine condition.
    static VkInterpolator serviceLevelInterpolator;

    VkAircraft();
    ~VkAircraft() override;

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    // Operations used by scenes and other aircraft.
    /// INPUT_TYPE_AUTO if `it` is that, otherwise INPUT_TYPE_PLAYER.
    void setInputType(int it);
    /// Selects AUTO_LEVEL, AUTO_HEADING, AUTO_LOITER or AUTO_FIGHT and seeds its targets.
    void setAutoPilot(int ap);
    int getAmmo() const;
    int getFuel() const;
    float getFuelPercent() const;
    int getDamage() const { return totalDamage; }
    bool isExploded() const { return exploded; }
    /// Registers a hit (ignored when amount <= 0, and on the own aircraft within 10 s of the start).
    void setDamage(int from_id, const std::string& from, const std::string& team, const std::string& squadron,
                   int part, int amount);
    /// Repair: totals, smoke and fire, the model's parts; levels a steeply pitched or rolled aircraft.
    void resetDamage();
    /// Proxy only: totalDamageProxy += amount.
    void setDamageSecondaryProxy(int from_id, const std::string& from, const std::string& team,
                                 const std::string& squadron, int part, int amount);
    /// Reads the player's upgrade levels and the server's upgrade percentages into the model.
    void applieUpgrades();
    float oscillate(float time, float speed, float scale) const;
    /// Passes an event to every listener, in registration order.
    void OnMessage(engine::GameObject& sender, const std::string& type, const std::string& msg);
    void OnDamage(const VkDamageItem& damageItem);
    void removeEventListener(VkEventHandler* listener);
    /// The aircraft of the local player (its vkName is VkPlayerSettings' PlayerName).
    bool isOwnAircraft() const;
    /// A pilot's name as the log shows it: AI pilots lose their "SYSTEM." prefix.
    static std::string shooterDisplayName(const std::string& name);
    /// The context of the scene this aircraft flies in (the other aircraft, the airfields, the
    /// game mode and kill count), from its awake on; null before.
    VkFlightContext* flightContext() const { return flightContext_; }

    // Identity (every type subclass sets the four type texts).
    std::string aircraftTag = "PUP";
    std::string aircraftName = "PUP_TRN";
    std::string aircraftNameLong = "Sopwith Pup Trainer";
    std::string aircraftDescription = "Brittish Fighter/Trainer";
    int playerid = -1;
    std::string vkName = "PlayerName";
    std::string vkTeam = "ALPHA";
    std::string vkSquadronTag;
    std::string vkSquadronName;

    // Flags.
    bool useUpgrades = false;
    bool proxy = false;
    /// Hangar display; flying scenes set it false.
    bool staticDisplay = true;
    bool hasSetAutoPilotFighter = false;
    bool isAutoPilotFighter = false;
    bool hangarSoundMode = false;

    // States (currentDmgState comes with the damage part).
    int currentAirState = STATE_AIR_UNDEFINED;
    int currentLandedState = STATE_LANDED_NO;

    // Model and body.
    std::unique_ptr<VkAircraftModel> vkAircraftModel;
    engine::RigidBody* rigidBody = nullptr;

    // Scene references set by the author (or found by child name in awake); all optional.
    engine::GameObject* textHolder = nullptr;
    engine::GameObject* graphicsScale = nullptr;
    /// Bullet template (with a VkBullitControl and a rigid body); no guns fire without it.
    engine::Template bullitPrefab;
    engine::GameObject* smoke = nullptr;
    engine::GameObject* fire = nullptr;
    /// Explosion effect template, created once when the aircraft is killed.
    engine::Template explosion;
    engine::GameObject* pilotPosition = nullptr;
    engine::GameObject* portGear = nullptr;
    engine::GameObject* portGearSmoke = nullptr;
    engine::GameObject* starboardGear = nullptr;
    engine::GameObject* starboardGearSmoke = nullptr;
    engine::GameObject* Lod1 = nullptr;
    engine::GameObject* Lod2 = nullptr;
    engine::GameObject* Lod3 = nullptr;
    engine::GameObject* g_body = nullptr;
    engine::GameObject* g_cockpit = nullptr;
    engine::GameObject* g_prop = nullptr;
    engine::GameObject* g_disc = nullptr;
    engine::GameObject* g_pilot = nullptr;
    engine::GameObject* ElevatorPivot = nullptr;
    engine::GameObject* RudderPivot = nullptr;
    engine::GameObject* UpAileronPivot = nullptr;
    engine::GameObject* LpAileronPivot = nullptr;
    engine::GameObject* UsAileronPivot = nullptr;
    engine::GameObject* LsAileronPivot = nullptr;
    /// Sounds: set by the author, or the AudioSource of the child of the same name.
    engine::AudioSource* engineAudioSource = nullptr;
    engine::AudioSource* gun1AudioSource = nullptr;
    engine::AudioSource* gun2AudioSource = nullptr;
    engine::AudioSource* fireAudioSource = nullptr;
    engine::AudioSource* windAudioSource = nullptr;
    engine::AudioSource* overspeedAudioSource = nullptr;
    engine::AudioSource* hitCanvasAudioSource = nullptr;
    engine::AudioSource* hitMetalAudioSource = nullptr;

    // Derived at set-up.
    engine::SphereCollider* portGearCollider = nullptr;
    engine::SphereCollider* starboardGearCollider = nullptr;
    engine::Vec3 RudderPivotOrig{0.0f}, UpAileronPivotOrig{0.0f}, LpAileronPivotOrig{0.0f},
        UsAileronPivotOrig{0.0f}, LsAileronPivotOrig{0.0f};

    // Contact and brake.
    bool portGearContact = false;
    bool starboardGearContact = false;
    bool wheelBreakOn = false;

    // Outputs: from the model every physics step, attitude every frame, the terrain probe.
    engine::Vec3 pos{0.0f};
    float speed = 0.0f;
    float vspeed = 0.0f;
    float rvelocity = 0.0f;
    float aoa = 0.0f;
    float heading = 0.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float heightAboveTerrain = -1.0f;

    /// Text commands ("engine 1", "engine 0", "autopilot_boost1", "autopilot_boost2"), run next frame.
    std::deque<std::string> commands;

    bool exploded = false;

    // Input: the record's one writer (none: the record is what the scene set), the mix with the
    // autopilot, and what reaches the control surfaces after the speed and roll-rate limits.
    VkControlsWriter* controlsWriter = nullptr;
    int inputType = INPUT_TYPE_PLAYER;
    float finalAileronInput = 0.0f;
    float finalElevatorInput = 0.0f;
    float finalRudderInput = 0.0f;
    int gunsFire = 0;

    std::map<std::string, AutoPilotSetting> autoPilotSettings;
    std::vector<VkEventHandler*> eventListeners;

    VkCamera* vkCamera = nullptr;
    float cameraDistance = 0.0f;
    /// The scene's main camera as last looked up (vkMainCamera).
    engine::Ref<engine::GameObject> mainCamera;
    /// Stamped by other aircraft's AI during a target search.
    float objectDistance = 0.0f;

    /// Corrections for proxies, one applied per frame.
    std::deque<engine::Vec3> positionBlendQueue;
    std::deque<engine::Quat> rotationBlendQueue;

    VkInterpolator engineAudioInterpolator;
    VkInterpolator vkInterpolatorCameraDistScale;
    VkInterpolator vkInterpolatorRollInputFactor;
    VkInterpolator gunsDistanceInterpolator;
    VkInterpolator pitchFactorInterpolator;
    VkInterpolator frictionInterpolator;
    VkInterpolator textSizeInterpolator;
    VkInterpolator textOffsetInterpolator;
    VkInterpolator propInterpolator;
    VkInterpolator controlInterpolator;
    VkInterpolator speedDamageInterpolator;
    VkInterpolator vspeedDamageInterpolator;

    /// Wall-clock milliseconds of creation; hits within 10 s of it are ignored.
    std::int64_t startTime = 0;
    std::int64_t lastTimeBullitsFired1 = 0;
    std::int64_t lastTimeBullitsFired2 = 0;

    float lastscale = 1.0f;
    int damageCounter = 0;
    int wheelDamageCounter = 0;
    int terrainSampleCounter = 0;
    /// Seconds accumulated by the physics step.
    float timer = 0.0f;

protected:
    /// The model step with the given inputs; copies the outputs and limits the angular velocity.
    void physicsStepInternal(float aileron, float elevator, float rudder, float throttle, engine::Vec3 wind);

private:
    /// What reaches the control surfaces in one step.
    struct Surfaces {
        float aileron = 0.0f;
        float elevator = 0.0f;
        float rudder = 0.0f;
    };

    void findReferences();
    void probeTerrain();
    void proxyEffects();
    void burn();
    void updateWheelContact();
    void hardRolling();
    void settle();
    VkControls takeControls();
    Surfaces controlAuthority(const VkControls& controls);
    void fireGuns(int trigger);
    void fireBullet(engine::GameObject& gun, bool firstGun);
    void updateAirState();
    void landed();
    void wheelFriction();
    void groundRudderAndBrake();
    void runCommands();
    void updateAttitude();
    void runAutoPilot();
    void publish(const std::string& type, const std::string& msg);
    float driftRatio(engine::GameObject& wheel) const;
    void setWheelFriction(engine::SphereCollider* collider, float friction);
    float wheelFrictionOf(engine::SphereCollider* collider) const;
    int airKills() const;
    void explode();

    std::unique_ptr<VkAircraftBodyAdapter> _body;
    VkFlightContext* flightContext_ = nullptr;
    /// The type name the model was built for.
    std::string _modelName;
    bool _firstFrame = true;
    bool _loggedBadInput = false;
    /// Steps in a row the aircraft has stood still on its wheels with the engine off.
    int _restingSteps = 0;
};
