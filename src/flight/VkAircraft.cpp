/*
 * Ties one aircraft together: it finds the child objects, sounds and wheels, owns the flight model
 * and runs the per-frame work around it. awake registers with the flight context and builds a
 * model, and start builds another if the type name has changed since. update then handles wheel
 * friction, queued commands, attitude angles and the autopilot, while lateUpdate deals with
 * destruction, applies queued pose corrections to the body and finally runs the presentation. The
 * model, body and gear may each be absent, and the steps that need them are then skipped.
 */
#include "flight/VkAircraft.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "flight/VkAircraftAutoPilot.hpp"
#include "flight/VkAircraftBodyAdapter.hpp"
#include "flight/VkAircraftPresentation.hpp"
#include "flight/VkFlightContext.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Tables come in pairs: each X array holds input points and the Y array the outputs at the same
// index, so a point added to one needs a partner in the other. In the friction pair, input 0 goes
// with 0.00001 and input 10 with 0.15.
const float SERVICE_X[6] = {0, 300, 900, 1200, 1600, 3000};
const float SERVICE_Y[6] = {1.0f, 1.0f, 0.8f, 0.65f, 0.55f, 0.45f};
const float ENGINE_AUDIO_X[2] = {0, 1};
const float ENGINE_AUDIO_Y[2] = {0.8f, 1.15f};
const float CAMERA_SCALE_X[2] = {250, 1000};
const float CAMERA_SCALE_Y[2] = {1, 4.5f};
const float ROLL_INPUT_X[2] = {45, 245};
const float ROLL_INPUT_Y[2] = {1, 0};
const float GUNS_DIST_X[4] = {5, 15, 40, 120};
const float GUNS_DIST_Y[4] = {20, 0.6f, 0.08f, 0.03f};
const float PITCH_FACTOR_X[2] = {30, 80};
const float PITCH_FACTOR_Y[2] = {1, 0.3f};
const float FRICTION_X[2] = {0, 10};
const float FRICTION_Y[2] = {0.00001f, 0.15f};
const float TEXT_SIZE_X[2] = {10, 500};
const float TEXT_SIZE_Y[2] = {5, 50};
const float TEXT_OFFSET_X[2] = {10, 500};
const float TEXT_OFFSET_Y[2] = {0, 10};
const float PROP_X[2] = {0, 1};
const float PROP_Y[2] = {1000, 10000};
const float CONTROL_X[2] = {-1, 1};
const float CONTROL_Y[2] = {-20, 20};
const float SPEED_DAMAGE_X[3] = {20, 65, 100};
const float SPEED_DAMAGE_Y[3] = {0, 0, 100};
const float VSPEED_DAMAGE_X[3] = {-50, -10, -5};
const float VSPEED_DAMAGE_Y[3] = {100, 0, 0};

const char* const TYPE_NAMES[] = {"PUP_TRN", "PUP",   "FOKE",  "DH2",   "SE5A",
                                  "FOKD7",   "ALBD3", "CAMEL", "FOKDR1"};

// A reference that is already set wins; the search by name runs only for an empty one and may
// leave it null.
engine::GameObject* childOrKeep(engine::GameObject& root, engine::GameObject* current, const char* name) {
    return current ? current : root.findChild(name);
}

// The result is null both when the child is missing and when it carries no AudioSource, so users
// of these pointers have to check them.
engine::AudioSource* soundOrKeep(engine::GameObject& root, engine::AudioSource* current, const char* name) {
    if (current) return current;
    engine::GameObject* o = root.findChild(name);
    return o ? o->getComponent<engine::AudioSource>() : nullptr;
}

engine::Vec3 localEulerOf(engine::GameObject* o) {
    return o ? o->transform().localEulerAngles() : engine::Vec3(0.0f);
}

/// Above this height over the terrain the wheels' friction is left as it is (units; a steep dive
/// falls about 9 units between two terrain probes).
constexpr float WHEEL_FRICTION_HEIGHT = 20.0f;

} // namespace

// A static member, so one table is shared by all aircraft, unlike the interpolators each instance
// builds in its constructor.
VkInterpolator VkAircraft::serviceLevelInterpolator(SERVICE_X, SERVICE_Y);

VkAircraft::VkAircraft()
    : engineAudioInterpolator(ENGINE_AUDIO_X, ENGINE_AUDIO_Y),
      vkInterpolatorCameraDistScale(CAMERA_SCALE_X, CAMERA_SCALE_Y),
      vkInterpolatorRollInputFactor(ROLL_INPUT_X, ROLL_INPUT_Y),
      gunsDistanceInterpolator(GUNS_DIST_X, GUNS_DIST_Y),
      pitchFactorInterpolator(PITCH_FACTOR_X, PITCH_FACTOR_Y), frictionInterpolator(FRICTION_X, FRICTION_Y),
      textSizeInterpolator(TEXT_SIZE_X, TEXT_SIZE_Y), textOffsetInterpolator(TEXT_OFFSET_X, TEXT_OFFSET_Y),
      propInterpolator(PROP_X, PROP_Y), controlInterpolator(CONTROL_X, CONTROL_Y),
      speedDamageInterpolator(SPEED_DAMAGE_X, SPEED_DAMAGE_Y),
      vspeedDamageInterpolator(VSPEED_DAMAGE_X, VSPEED_DAMAGE_Y) {
    // start sets this again; until then the creation time stands.
    startTime = engine::Time::wallMillis();
}

VkAircraft::~VkAircraft() {
    // The scene deletes its objects before its services, so the context is still there.
    if (flightContext_) flightContext_->removeAircraft(*this);
}

void VkAircraft::awake() {
    flightContext_ = &VkFlightContext::of(scene());
    flightContext_->addAircraft(*this);
    rigidBody = gameObject().getComponentInChildren<engine::RigidBody>(true);
    if (rigidBody) {
        rigidBody->resetInertiaTensor();
        // Built only when there is a body, so code that uses the adapter has to allow for its
        // absence.
        _body = std::make_unique<VkAircraftBodyAdapter>(*rigidBody);
    } else {
        engine::debugLog("VkAircraft " + gameObject().name + ": no rigid body, the aircraft cannot fly");
    }
    // Done here so that the pivots, sounds and wheels are already resolved when start reads them.
    findReferences();
    // The type's model exists from creation so that scenes may adjust it right after spawning.
    vkAircraftModel = std::make_unique<VkAircraftModel>(aircraftName, this);
    // Remembers which type the model was built for; start compares it with aircraftName to notice
    // a change.
    _modelName = aircraftName;
}

// Fills the references that are still null from children of the same name, so links set beforehand
// are kept. Names without a matching child stay null, which the rest of the class checks for.
void VkAircraft::findReferences() {
    engine::GameObject& root = gameObject();
    textHolder = childOrKeep(root, textHolder, "textHolder");
    graphicsScale = childOrKeep(root, graphicsScale, "graphicsScale");
    smoke = childOrKeep(root, smoke, "smoke");
    fire = childOrKeep(root, fire, "fire");
    pilotPosition = childOrKeep(root, pilotPosition, "pilotPosition");
    portGear = childOrKeep(root, portGear, "portGear");
    portGearSmoke = childOrKeep(root, portGearSmoke, "portGearSmoke");
    starboardGear = childOrKeep(root, starboardGear, "starboardGear");
    starboardGearSmoke = childOrKeep(root, starboardGearSmoke, "starboardGearSmoke");
    Lod1 = childOrKeep(root, Lod1, "Lod1");
    Lod2 = childOrKeep(root, Lod2, "Lod2");
    Lod3 = childOrKeep(root, Lod3, "Lod3");
    g_body = childOrKeep(root, g_body, "g_body");
    g_cockpit = childOrKeep(root, g_cockpit, "g_cockpit");
    g_prop = childOrKeep(root, g_prop, "g_prop");
    g_disc = childOrKeep(root, g_disc, "g_disc");
    g_pilot = childOrKeep(root, g_pilot, "g_pilot");
    ElevatorPivot = childOrKeep(root, ElevatorPivot, "ElevatorPivot");
    RudderPivot = childOrKeep(root, RudderPivot, "RudderPivot");
    UpAileronPivot = childOrKeep(root, UpAileronPivot, "UpAileronPivot");
    LpAileronPivot = childOrKeep(root, LpAileronPivot, "LpAileronPivot");
    UsAileronPivot = childOrKeep(root, UsAileronPivot, "UsAileronPivot");
    LsAileronPivot = childOrKeep(root, LsAileronPivot, "LsAileronPivot");
    engineAudioSource = soundOrKeep(root, engineAudioSource, "engineAudioSource");
    gun1AudioSource = soundOrKeep(root, gun1AudioSource, "gun1AudioSource");
    gun2AudioSource = soundOrKeep(root, gun2AudioSource, "gun2AudioSource");
    fireAudioSource = soundOrKeep(root, fireAudioSource, "fireAudioSource");
    windAudioSource = soundOrKeep(root, windAudioSource, "windAudioSource");
    overspeedAudioSource = soundOrKeep(root, overspeedAudioSource, "overspeedAudioSource");
    hitCanvasAudioSource = soundOrKeep(root, hitCanvasAudioSource, "hitCanvasAudioSource");
    hitMetalAudioSource = soundOrKeep(root, hitMetalAudioSource, "hitMetalAudioSource");
    // The colliders sit on the gear objects themselves, so this has to follow the gear lookup
    // above. Unlike the other references they are replaced even if already set.
    if (portGear) portGearCollider = portGear->getComponent<engine::SphereCollider>();
    if (starboardGear) starboardGearCollider = starboardGear->getComponent<engine::SphereCollider>();
}

void VkAircraft::start() {
    startTime = engine::Time::wallMillis();
    exploded = false;
    // A type set after creation (a plain VkAircraft given its name by a scene) gets its own model.
    if (!vkAircraftModel || _modelName != aircraftName) {
        // The old model is discarded with any changes made to it, so adjustments made right after
        // spawning last only if aircraftName stays the same.
        vkAircraftModel = std::make_unique<VkAircraftModel>(aircraftName, this);
        _modelName = aircraftName;
    }
    // Comes after the model swap, so whatever it changes on the model is not thrown away with the
    // old one.
    if (useUpgrades && !VkPlayerSettings::AircraftUpgrades.empty() && !VkSessionState::gameSettings.empty())
        applieUpgrades();
    // Gives all the listed types the same pair of values, overwriting entries they already had.
    for (const char* type : TYPE_NAMES) autoPilotSettings[type] = AutoPilotSetting{0.1f, 0.15f};
    if (rigidBody) rigidBody->setMaxAngularVelocity(8.5f);
    for (engine::AudioSource* quiet : {fireAudioSource, windAudioSource, overspeedAudioSource})
        if (quiet) quiet->setVolume(0.0f);
    // Records the local angles the pivots have at this moment; a missing pivot records zeros.
    RudderPivotOrig = localEulerOf(RudderPivot);
    UpAileronPivotOrig = localEulerOf(UpAileronPivot);
    LpAileronPivotOrig = localEulerOf(LpAileronPivot);
    UsAileronPivotOrig = localEulerOf(UsAileronPivot);
    LsAileronPivotOrig = localEulerOf(LsAileronPivot);
    // Starting values only for the dynamic friction: near the ground wheelFriction replaces it
    // each frame. The static friction and bounciness set here are kept by the code below.
    for (engine::SphereCollider* wheel : {portGearCollider, starboardGearCollider}) {
        if (!wheel) continue;
        wheel->material().dynamicFriction = 0.0001f;
        wheel->material().staticFriction = 0.001f;
        wheel->material().bounciness = 0.8f;
    }
}

// The destructor makes the same call, so removeAircraft has to accept an aircraft that is already
// gone from the list.
void VkAircraft::onDestroy() {
    if (flightContext_) flightContext_->removeAircraft(*this);
}

// Ownership is decided by name alone, so a renamed aircraft or player changes the answer at once.
bool VkAircraft::isOwnAircraft() const {
    return vkName == VkPlayerSettings::PlayerName;
}

// Every value other than INPUT_TYPE_AUTO becomes INPUT_TYPE_PLAYER, so an unknown number cannot
// get into inputType this way.
void VkAircraft::setInputType(int it) {
    inputType = it == INPUT_TYPE_AUTO ? INPUT_TYPE_AUTO : INPUT_TYPE_PLAYER;
}

void VkAircraft::setAutoPilot(int ap) {
    vkSetAutoPilot(*this, ap);
}

int VkAircraft::getAmmo() const {
    return vkAircraftModel ? vkAircraftModel->currentAmmo : 0;
}

// The cast drops the fraction: 12.9 reads as 12, and 0.4 reads as 0 although some fuel remains.
int VkAircraft::getFuel() const {
    return vkAircraftModel ? static_cast<int>(vkAircraftModel->currentFuel) : 0;
}

float VkAircraft::getFuelPercent() const {
    // A missing model or a capacity of zero reads as empty instead of dividing by zero; 30 of 120
    // gives 25.
    if (!vkAircraftModel || vkAircraftModel->maxFuel <= 0.0f) return 0.0f;
    return vkAircraftModel->currentFuel / vkAircraftModel->maxFuel * 100.0f;
}

// A cosine, so time 0 gives the full scale. Because of the division by pi, one cycle takes time *
// speedValue = 2 * pi * pi, about 19.7, rather than 2 * pi.
float VkAircraft::oscillate(float time, float speedValue, float scale) const {
    return std::cos(time * speedValue / 3.14159265f) * scale;
}

void VkAircraft::OnMessage(engine::GameObject& sender, const std::string& type, const std::string& msg) {
    // A listener may remove itself while it is told; index the list afresh each time.
    for (std::size_t i = 0; i < eventListeners.size(); ++i)
        if (eventListeners[i]) eventListeners[i]->OnMessage(sender, type, msg);
}

void VkAircraft::OnDamage(const VkDamageItem& damageItem) {
    for (std::size_t i = 0; i < eventListeners.size(); ++i)
        if (eventListeners[i]) eventListeners[i]->OnDamage(damageItem);
}

// Removes all entries equal to the pointer, so a listener added twice is gone after one call, and
// an unknown one changes nothing.
void VkAircraft::removeEventListener(VkEventHandler* listener) {
    std::erase(eventListeners, listener);
}

void VkAircraft::publish(const std::string& type, const std::string& msg) {
    OnMessage(gameObject(), type, msg);
}

int VkAircraft::airKills() const {
    return flightContext_ ? flightContext_->airKills() : 0;
}

// ---- every frame -------------------------------------------------------------------------------

void VkAircraft::update() {
    // This check has to come first, because runCommands writes through the model pointer without
    // testing it.
    if (!vkAircraftModel) return;
    // Must run before groundRudderAndBrake. With both gears present it recomputes the friction
    // near the ground, so the brake adds its 0.15 to a fresh value each frame, for example 0.05 to
    // 0.20, instead of piling up.
    wheelFriction();
    groundRudderAndBrake();
    if (_firstFrame) {
        _firstFrame = false;
        // Decided once, in the first update: a vkName or list changed later no longer affects it.
        const auto& furball = VkSessionState::autoStartFurballNames;
        const auto& team = VkSessionState::autoStartTeamFurballNames;
        isAutoPilotFighter = std::find(furball.begin(), furball.end(), vkName) != furball.end() ||
                             std::find(team.begin(), team.end(), vkName) != team.end();
    }
    // Commands and angles come before the autopilot, so it works with this frame's engine state
    // and attitude.
    runCommands();
    updateAttitude();
    if (inputType == INPUT_TYPE_AUTO) runAutoPilot();
}

// Divides the size of the local x part of the wheel point's velocity by that of the local y part,
// so a direction with x 0.6 and y 0.2 gives 3. The caller must have checked rigidBody.
float VkAircraft::driftRatio(engine::GameObject& wheel) const {
    const engine::Vec3 v = rigidBody->velocityAtPoint(wheel.transform().position());
    const float len = glm::length(v);
    const engine::Vec3 local =
        transform().inverseTransformDirection(len > 1e-5f ? v / len : engine::Vec3(0.0f));
    // A wheel at rest also ends here, since its direction is the zero vector; the fixed 0.1 avoids
    // dividing by zero.
    if (local.y == 0.0f) return 0.1f;
    return std::abs(local.x) / std::abs(local.y);
}

void VkAircraft::setWheelFriction(engine::SphereCollider* collider, float friction) {
    if (collider) collider->material().dynamicFriction = friction;
}

float VkAircraft::wheelFrictionOf(engine::SphereCollider* collider) const {
    return collider ? collider->material().dynamicFriction : 0.0f;
}

void VkAircraft::wheelFriction() {
    if (!portGear || !starboardGear || !rigidBody) return;
    // The friction only matters where the wheels can touch the ground: well above it (by the last
    // terrain probe, at most 15 steps old down there) it keeps its last value.
    if (heightAboveTerrain > WHEEL_FRICTION_HEIGHT) return;
    // The limits repeat the two ends of FRICTION_Y, so a change to that table has to be carried
    // over here and to groundRudderAndBrake.
    setWheelFriction(portGearCollider,
                     frictionInterpolator.calculate_clamp(driftRatio(*portGear), 0.00001f, 0.15f));
    setWheelFriction(starboardGearCollider,
                     frictionInterpolator.calculate_clamp(driftRatio(*starboardGear), 0.00001f, 0.15f));
}

void VkAircraft::groundRudderAndBrake() {
    if (!rigidBody) return;
    // The torque is scaled by speed, so the rudder does not turn a standing aircraft: input 0.5
    // gives 100 at speed 10 and nothing at speed 0.
    if (heightAboveTerrain < 1.0f)
        rigidBody->addRelativeTorque(engine::Vec3(0.0f, finalRudderInput * speed * 20.0f, 0.0f));

    // The brake works only near the ground with the throttle almost closed. All aircraft get the
    // extra friction, but only the player's own logs it, and wheelBreakOn keeps that message from
    // repeating every frame.
    if (throttleInput < 0.05f && heightAboveTerrain < 1.0f && wheel_brake_input) {
        if (isOwnAircraft() && !wheelBreakOn) {
            publish("LOG", "WHEEL BRAKE ON");
            wheelBreakOn = true;
        }
        setWheelFriction(portGearCollider, wheelFrictionOf(portGearCollider) + 0.15f);
        setWheelFriction(starboardGearCollider, wheelFrictionOf(starboardGearCollider) + 0.15f);
    }
    // Letting go of the brake input does not clear the flag; opening the throttle past 0.05 does.
    // Tapping the brake at idle therefore logs a single message.
    if (wheelBreakOn && throttleInput > 0.05f) {
        if (isOwnAircraft()) publish("LOG", "WHEEL BRAKE OFF");
        wheelBreakOn = false;
        if (starboardGear) {
            // Both wheels take the starboard ratio for this frame; the next wheelFriction call
            // near the ground treats them separately again.
            const float f = frictionInterpolator.calculate_clamp(driftRatio(*starboardGear), 0.00001f, 0.15f);
            setWheelFriction(portGearCollider, f);
            setWheelFriction(starboardGearCollider, f);
        }
    }
}

void VkAircraft::runCommands() {
    while (!commands.empty()) {
        // Moved out before pop_front, which destroys the front element.
        const std::string cmd = std::move(commands.front());
        commands.pop_front();
        if (cmd == "engine 1")
            vkAircraftModel->engineStarted = true;
        else if (cmd == "engine 0")
            vkAircraftModel->engineStarted = false;
        else if (cmd == "autopilot_boost1")
            vkAircraftModel->maxThrustHp *= 1.15f;
        else if (cmd == "autopilot_boost2")
            vkAircraftModel->maxThrustHp *= 1.25f;
        else
            engine::debugLog("VkAircraft: unknown command '" + cmd + "'");
    }
}

// Wraps angles above 180 to the negative side, so 350 becomes -10, while heading keeps the
// unwrapped value. Pitch also changes sign: an x angle of 350 gives a pitch of 10.
void VkAircraft::updateAttitude() {
    const engine::Vec3 e = transform().eulerAngles();
    heading = e.y;
    yaw = e.y > 180.0f ? e.y - 360.0f : e.y;
    pitch = -(e.x > 180.0f ? e.x - 360.0f : e.x);
    roll = e.z > 180.0f ? e.z - 360.0f : e.z;
}

void VkAircraft::runAutoPilot() {
    vkRunAutoPilot(*this);
}

// ---- after all frame updates -------------------------------------------------------------------

void VkAircraft::lateUpdate() {
    // A proxy explodes when its owner reports it shot down; the owner's client publishes the kill.
    if (proxy && totalDamageProxy >= 100 && !exploded) {
        // Setting the flag here also keeps the totalDamage branch below from exploding the
        // aircraft a second time.
        exploded = true;
        explode();
    }
    if (totalDamage >= 100) {
        // The flag guards only the explosion; the state and the message follow on each frame that
        // totalDamage stands at 100 or more.
        currentDmgState = STATE_DMG_KILLED;
        if (!exploded) {
            exploded = true;
            explode();
        }
        publish("AC", "KILLED");
    }
    if (rigidBody) {
        // One entry is used per frame, so a correction split into ten entries is spread over ten
        // frames. Position entries are offsets added to wherever the body is now, which keeps its
        // own motion.
        if (!positionBlendQueue.empty()) {
            const engine::Vec3 offset = positionBlendQueue.front();
            positionBlendQueue.pop_front();
            rigidBody->setPosition(rigidBody->position() + offset);
        }
        if (!rotationBlendQueue.empty()) {
            // Rotation entries are absolute, unlike the position offsets, and replace the body's
            // rotation outright.
            const engine::Quat r = rotationBlendQueue.front();
            rotationBlendQueue.pop_front();
            rigidBody->setRotation(r);
        }
    }
    // The presentation reads the state the frame's physics steps left.
    VkAircraftPresentation::distanceAndScale(*this);
    VkAircraftPresentation::engineSound(*this, throttleInput);
    VkAircraftPresentation::afterUpdate(*this);
}

void VkAircraft::explode() {
    // A template without a build function is skipped. Only the effect is handled here: the
    // aircraft object itself stays in the scene.
    if (!explosion.build) return;
    engine::GameObject& fx = scene().instantiate(explosion, transform().position(), transform().rotation());
    scene().destroy(fx, 2.0f);
}
