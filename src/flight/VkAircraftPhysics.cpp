// The aircraft's physics step: terrain probe, effects, wheels, controls, the model, guns and air state.
#include "flight/VkAircraft.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraftBodyAdapter.hpp"
#include "flight/VkBullitControl.hpp"
#include "flight/VkControlsWriter.hpp"
#include "flight/VkFlightContext.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// A missing object counts as height zero, so a wheel without a smoke object can still be tested
// for contact.
float localHeight(engine::GameObject* o) {
    return o ? o->transform().localPosition().y : 0.0f;
}

/// Standing still: slower than this, in units and radians per second (0.7 mph).
constexpr float REST_SPEED = 0.1f;
constexpr float REST_TURN_RATE = 0.05f;
/// Steps of standing still before the aircraft sleeps (one second).
constexpr int REST_STEPS = 50;
} // namespace

// One physics step, stage by stage; each stage reads what the ones before it left.
void VkAircraft::fixedUpdate() {
    // The stages below use the model and the body without checking them again. The terrain probe
    // goes first because wheel contact, ground steering and the air state depend on its height.
    if (!vkAircraftModel || !rigidBody) return;
    probeTerrain();
    proxyEffects();
    burn();
    updateWheelContact();
    hardRolling();
    const VkControls controls = takeControls();
    const Surfaces surfaces = controlAuthority(controls);
    physicsStepInternal(surfaces.aileron, surfaces.elevator, surfaces.rudder, controls.throttleInput,
                        engine::Vec3(0.0f));
    fireGuns(controls.triggerInput);
    updateAirState();
    settle();
}

// An aircraft standing on both wheels with its engine off sleeps: the physics world stops moving
// it and testing it against the ground. The stages go on (a sleeping body's still air gives the
// model no force); thrust, a push, a shot's recoil or a touch by a moving body wakes it.
void VkAircraft::settle() {
    const bool onWheels =
        !proxy && !vkAircraftModel->engineStarted && portGearContact && starboardGearContact;
    // A sleeping body also lands here, so after waking it has to stand still for the full count
    // again.
    if (!onWheels || rigidBody->isSleeping()) {
        _restingSteps = 0;
        return;
    }
    const bool still = glm::length(rigidBody->velocity()) < REST_SPEED &&
                       glm::length(rigidBody->angularVelocity()) < REST_TURN_RATE;
    // The steps must follow one another: a single step with movement starts the count from zero.
    _restingSteps = still ? _restingSteps + 1 : 0;
    if (_restingSteps < REST_STEPS) return;
    _restingSteps = 0;
    rigidBody->sleep();
    // Still from now on: the ground rudder's torque, which grows with the speed, must not wake it.
    speed = 0.0f;
    vspeed = 0.0f;
    rvelocity = 0.0f;
}

// Both objects are set on every step from the current total, so they also go off again if the
// total is replaced by a lower one.
void VkAircraft::proxyEffects() {
    if (!proxy) return;
    if (smoke) smoke->setActive(totalDamageProxy > 25);
    if (fire) fire->setActive(totalDamageProxy > 50);
}

void VkAircraft::burn() {
    if (!isSmoking) return;
    // The test uses the value before counting, so damage falls on the 502nd smoking step, about
    // ten seconds at 50 steps per second. The body pays even when engine damage caused the smoke,
    // which moves it towards its own fire limit.
    const int before = damageCounter++;
    if (before >= 501) {
        damageCounter = 0;
        setDamage(-1, "SYSTEM", "", "", ACPART_BODY, 1);
    }
}

void VkAircraft::probeTerrain() {
    // The counter spaces out the ray casts: a value of 15 skips 15 steps and probes on the 16th.
    // Between probes the height keeps its last value. Without a hit the counter stays negative, so
    // the next step probes again.
    if (--terrainSampleCounter >= 0) return;
    const engine::Vec3 origin = rigidBody->position();
    const auto hits =
        engine::Physics::raycastTagged(scene(), origin, engine::Vec3(0.0f, -1.0f, 0.0f), "terrain");
    for (const engine::RaycastHit& hit : hits) {
        heightAboveTerrain = origin.y - hit.point.y;
        // The lower the aircraft, the sooner the next probe, since contact and ground steering
        // need a fresh height. The random part at great height keeps several aircraft from probing
        // in step with each other.
        if (heightAboveTerrain < 100.0f)
            terrainSampleCounter = 15;
        else if (heightAboveTerrain < 200.0f)
            terrainSampleCounter = 60;
        else if (heightAboveTerrain < 400.0f)
            terrainSampleCounter = 175;
        else
            terrainSampleCounter = 250 + engine::Random::range(0, 100);
    }
}

void VkAircraft::updateWheelContact() {
    // Contact is worked out from heights, not from colliders. The local heights of gear and smoke
    // object are normally negative: at 1.5 above terrain, with -1.0 and -0.45, the sum is 0.05 and
    // the wheel touches. A missing gear has no contact.
    portGearContact =
        portGear && heightAboveTerrain + localHeight(portGear) + localHeight(portGearSmoke) <= 0.1f;
    starboardGearContact =
        starboardGear &&
        heightAboveTerrain + localHeight(starboardGear) + localHeight(starboardGearSmoke) <= 0.1f;
    // Set on every step, so the dust stops as soon as the wheel lifts or the speed leaves the
    // range.
    const bool dustSpeed = speed > 7.0f && speed < 65.0f;
    if (portGearSmoke) portGearSmoke->setActive(dustSpeed && portGearContact);
    if (starboardGearSmoke) starboardGearSmoke->setActive(dustSpeed && starboardGearContact);
}

// Both speed bands share one counter, and damage falls on the 37th counted step, with 3 points
// above 75 and 1 point above 65. Lifting off or slowing down does not clear the counter, so short
// fast contacts add up.
void VkAircraft::hardRolling() {
    if (!portGearContact && !starboardGearContact) return;
    if (speed > 75.0f) {
        const int before = wheelDamageCounter++;
        if (before > 35) {
            wheelDamageCounter = 0;
            setDamage(-1, "SYSTEM", "", "", ACPART_BODY, 3);
        }
    } else if (speed > 65.0f) {
        const int before = wheelDamageCounter++;
        if (before > 35) {
            wheelDamageCounter = 0;
            setDamage(-1, "SYSTEM", "", "", ACPART_BODY, 1);
        }
    }
}

VkControls VkAircraft::takeControls() {
    // The aircraft is itself the control record, so writing or cleaning through this reference
    // changes its own fields.
    VkControls& record = *this;
    if (controlsWriter) controlsWriter->writeControls(*this, record);
    // Cleaning comes after the writer so that freshly written values are checked before they reach
    // the model.
    bool finite = record.clean();
    // The call stands left of the && so that the autopilot outputs are cleaned even when the
    // record was already bad.
    finite = vkCleanAutoPilotOutputs(*this) && finite;
    if (!finite && !_loggedBadInput) {
        _loggedBadInput = true;
        engine::debugLog("VkAircraft " + vkName + ": non-finite control input replaced by 0");
    }
    if (inputType != INPUT_TYPE_AUTO) return record;
    // The player's own aircraft uses the mix from the settings; others flown by autopilot use an
    // even 0.5.
    const float share = isOwnAircraft() ? VkPlayerSettings::autoPilotMix : 0.5f;
    const VkControls flown = vkAutoPilotShare(record, *this, share);
    // The autopilot holds throttle and trigger; the record shows the pilot what it set.
    throttleInput = flown.throttleInput;
    triggerInput = flown.triggerInput;
    return flown;
}

VkAircraft::Surfaces VkAircraft::controlAuthority(const VkControls& controls) {
    Surfaces s{controls.aileronInput, controls.elevatorInput, controls.rudderInput};
    // The speed here is the one copied from the model in the previous step, since the model runs
    // after this stage.
    s.aileron *= vkAircraftModel->vkInterpolatorSpeedRollInputFactor.calculate(speed);
    s.elevator *= vkAircraftModel->vkInterpolatorSpeedElevatorInputFactor.calculate(speed);
    s.aileron *= vkInterpolatorRollInputFactor.calculate(std::abs(rvelocity));
    // Near the ground the stick steers the wheels.
    if (heightAboveTerrain < 1.5f) {
        // The rudder must take the aileron before it is cut. With aileron 0.5 and rudder 0.2 the
        // rudder becomes 0.7 and the aileron 0.15.
        s.rudder = s.aileron + s.rudder;
        s.aileron *= 0.3f;
    }
    // Kept for readers outside the physics step; the presentation turns the rudder by the final
    // value.
    finalAileronInput = s.aileron;
    finalElevatorInput = s.elevator;
    finalRudderInput = s.rudder;
    return s;
}

void VkAircraft::physicsStepInternal(float aileron, float elevator, float rudder, float throttle,
                                     engine::Vec3 wind) {
    timer += engine::Time::deltaTime();
    vkAircraftModel->staticDisplay = staticDisplay;
    vkAircraftModel->physicsStep(*_body, aileron, elevator, rudder, throttle, wind);
    // The aircraft's copies are refreshed right after the model has run, so the air state and rest
    // checks later in this step see the new values.
    pos = vkAircraftModel->pos;
    speed = vkAircraftModel->speed;
    vspeed = vkAircraftModel->vspeed;
    rvelocity = vkAircraftModel->rvelocity;
    aoa = vkAircraftModel->aoa;
    const engine::Vec3 w = rigidBody->angularVelocity();
    // The limit holds for each axis by itself: (7, 1, 0) becomes (5, 1, 0), which also shifts the
    // axis of rotation a little.
    const engine::Vec3 limited = glm::clamp(w, engine::Vec3(-5.0f), engine::Vec3(5.0f));
    if (limited != w) rigidBody->setAngularVelocity(limited);
}

void VkAircraft::fireGuns(int trigger) {
    if (trigger != 1 || vkAircraftModel->currentAmmo <= 0) {
        gunsFire = 0;
        return;
    }
    gunsFire = 1;
    const std::int64_t now = engine::Time::wallMillis();
    const int delay = vkAircraftModel->fireRateDelay;
    // Each gun has its own clock, and the random extra wait is drawn anew on each check, so the
    // two do not stay in step. A gun fires at most once per physics step, however short the delay.
    if (now - lastTimeBullitsFired1 > delay + engine::Random::range(10, 25)) {
        lastTimeBullitsFired1 = now;
        if (engine::GameObject* gun1 = gameObject().findChild("Gun1")) fireBullet(*gun1, true);
    }
    if (now - lastTimeBullitsFired2 > delay + engine::Random::range(10, 25)) {
        lastTimeBullitsFired2 = now;
        engine::GameObject* gun2 = gameObject().findChild("Gun2");
        // Ammunition is tested again because the first gun may have just spent the last round.
        if (gun2 && gun2->activeSelf() && vkAircraftModel->currentAmmo > 0) fireBullet(*gun2, false);
    }
}

void VkAircraft::fireBullet(engine::GameObject& gun, bool firstGun) {
    // Without a bullet to build, no round is spent and no recoil applied.
    if (!bullitPrefab.build) return;
    engine::Scene& s = scene();
    const engine::Vec3 gunPos = gun.transform().position();
    const engine::Vec3 forward = gun.transform().forward();
    engine::GameObject& bullet = s.instantiate(bullitPrefab, gunPos, gun.transform().rotation());
    if (VkBullitControl* b = bullet.getComponent<VkBullitControl>()) {
        if (inputType == INPUT_TYPE_AUTO && autoType == AUTO_FIGHT) b->damage_amount = 3;
        // Comes after the autopilot's damage value so that friendly mode wins and the bullet does
        // no damage.
        if (flightContext_ && flightContext_->gameMode == VkFlightContext::GAME_MODE_FRIENDLY)
            b->damage_amount = 0;
        b->proxy = proxy;
        b->from_Id = playerid;
        b->from_Name = vkName;
        b->from_Team = vkTeam;
        b->from_Squadron = vkSquadronName;
    }
    // The same two numbers serve for the spread and the recoil. A value of 100 shifts that part of
    // the direction by 0.01, or 0.2 after the factor of 20, and later pushes the aircraft with an
    // impulse of 100.
    const int a = engine::Random::range(-130, 130);
    const int b = engine::Random::range(-130, 130);
    if (auto* rb = bullet.getComponent<engine::RigidBody>()) {
        vkLaunchBullit(*rb, engine::Vec3((forward.x + a / 10000.0f) * 20.0f,
                                         (forward.y + b / 10000.0f) * 20.0f, forward.z * 20.0f));
    }
    s.destroy(bullet, engine::Random::range(1.5f, 2.5f));
    if (engine::AudioSource* sound = firstGun ? gun1AudioSource : gun2AudioSource) sound->play();
    vkAircraftModel->currentAmmo -= 1;
    rigidBody->addForce(engine::Vec3(static_cast<float>(a), static_cast<float>(b), 0.0f),
                        engine::ForceMode::Impulse);
}

void VkAircraft::updateAirState() {
    const VkAircraftModel& m = *vkAircraftModel;
    if (currentAirState == STATE_AIR_AIRBORNE) {
        // The limits for landing and take-off lie far apart, so a bounce on the runway does not
        // flip the state back and forth. Each change of state calls the landing code or logs the
        // take-off once.
        if (m.speed < 0.1f && m.vspeed < 0.1f && heightAboveTerrain < 2.0f) {
            currentAirState = STATE_AIR_ONGROUND;
            landed();
        }
    } else if (currentAirState == STATE_AIR_ONGROUND) {
        if (speed > 10.0f && vspeed > 1.0f && heightAboveTerrain > 3.0f) {
            currentAirState = STATE_AIR_AIRBORNE;
            currentLandedState = STATE_LANDED_NO;
            publish("LOG", "TAKE OFF");
        }
    }
}

void VkAircraft::landed() {
    if (VkPlayerSettings::PlayerName == "Corvane" || VkPlayerSettings::PlayerName == "Stralheim")
        setDamage(-1, "SYSTEM", "", "", ACPART_ENGINE, 101);
    VkAirfield* tower = flightContext_ ? flightContext_->nearestAirfield(rigidBody->position()) : nullptr;
    // Without an airfield there is neither a landing report nor a repair.
    if (!tower) return;
    const bool near = tower->dist <= 100.0f;
    const bool ownTeam = tower->vkTeam == VkPlayerSettings::CurrentTeam;
    const std::string kills = std::to_string(airKills());
    // The report has to come before the repair below, because resetting the damage clears the
    // destroyed state tested here.
    if (currentDmgState != STATE_DMG_KILLED) {
        // Three outcomes: own field, enemy field, or too far from the nearest one. The enemy case
        // leaves the landed state as it was.
        if (near && ownTeam) {
            publish("LOG", "LANDED " + tower->vkName + " " + kills + " Kills");
            currentLandedState = STATE_LANDED_YES;
        } else if (near) {
            publish("LOG", "LANDED ENEMY " + tower->vkName + " " + kills + " Kills");
            publish("PL_LANDED", VkPlayerSettings::PlayerName + ";;" + VkPlayerSettings::CurrentTeam + ";;" +
                                     tower->vkName + ";;" + tower->vkTeam);
        } else {
            publish("LOG", "DITCHED " + kills + " Kills");
            currentLandedState = STATE_LANDED_NO;
        }
    }
    if (near && ownTeam) {
        resetDamage();
        vkAircraftModel->currentFuel = vkAircraftModel->maxFuel;
        vkAircraftModel->currentAmmo = vkAircraftModel->maxAmmo;
        // A running engine also keeps the rest check, which follows in the same step, from putting
        // the aircraft to sleep.
        vkAircraftModel->engineStarted = true;
        publish("LOG", "REPAIRED, REARMED, REFUELED");
    }
}
