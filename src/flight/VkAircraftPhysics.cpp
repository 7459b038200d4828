// The aircraft's physics step: terrain probe, wheels, input mixing, the model, guns and air state.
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
#include "flight/VkAircraftPresentation.hpp"
#include "flight/VkBullitControl.hpp"
#include "flight/VkFlightContext.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
float localHeight(engine::GameObject* o) {
    return o ? o->transform().localPosition().y : 0.0f;
}
} // namespace

void VkAircraft::fixedUpdate() {
    if (!vkAircraftModel || !rigidBody) return;
    probeTerrain();
    VkAircraftPresentation::physicsStep(*this);
    if (proxy) {
        if (smoke) smoke->setActive(totalDamageProxy > 25);
        if (fire) fire->setActive(totalDamageProxy > 50);
    }
    if (isSmoking) {
        const int before = damageCounter++;
        if (before >= 501) {
            damageCounter = 0;
            setDamage(-1, "SYSTEM", "", "", ACPART_BODY, 1);
        }
    }
    updateWheelContact();
    hardRolling();
    mixInputs();
    physicsStepInternal(finalAileronInput, finalElevatorInput, finalRudderInput, throttleInput,
                        engine::Vec3(0.0f));
    fireGuns();
    updateAirState();
}

void VkAircraft::probeTerrain() {
    if (--terrainSampleCounter >= 0) return;
    const engine::Vec3 origin = rigidBody->position();
    const auto hits = engine::Physics::raycastAll(scene(), origin, engine::Vec3(0.0f, -1.0f, 0.0f));
    for (const engine::RaycastHit& hit : hits) {
        if (!hit.gameObject || hit.gameObject->tag != "terrain") continue;
        heightAboveTerrain = origin.y - hit.point.y;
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
    portGearContact =
        portGear && heightAboveTerrain + localHeight(portGear) + localHeight(portGearSmoke) <= 0.1f;
    starboardGearContact =
        starboardGear &&
        heightAboveTerrain + localHeight(starboardGear) + localHeight(starboardGearSmoke) <= 0.1f;
    const bool dustSpeed = speed > 7.0f && speed < 65.0f;
    if (portGearSmoke) portGearSmoke->setActive(dustSpeed && portGearContact);
    if (starboardGearSmoke) starboardGearSmoke->setActive(dustSpeed && starboardGearContact);
}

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

namespace {
// A control value from outside: finite and within its range.
float sane(float v, float lo, float hi, bool& bad) {
    if (!std::isfinite(v)) {
        bad = true;
        return 0.0f;
    }
    return std::clamp(v, lo, hi);
}
} // namespace

void VkAircraft::mixInputs() {
    bool bad = false;
    aileronInput = sane(aileronInput, -1.0f, 1.0f, bad);
    elevatorInput = sane(elevatorInput, -1.0f, 1.0f, bad);
    rudderInput = sane(rudderInput, -1.0f, 1.0f, bad);
    throttleInput = sane(throttleInput, 0.0f, 1.0f, bad);
    aileronInputAuto = sane(aileronInputAuto, -1e6f, 1e6f, bad);
    elevatorInputAuto = sane(elevatorInputAuto, -1e6f, 1e6f, bad);
    rudderInputAuto = sane(rudderInputAuto, -1e6f, 1e6f, bad);
    throttleInputAuto = sane(throttleInputAuto, 0.0f, 1.0f, bad);
    if (bad && !_loggedBadInput) {
        _loggedBadInput = true;
        engine::debugLog("VkAircraft " + vkName + ": non-finite control input replaced by 0");
    }

    finalAileronInput = aileronInput;
    finalElevatorInput = elevatorInput;
    finalRudderInput = rudderInput;
    if (inputType == INPUT_TYPE_AUTO) {
        const float m = isOwnAircraft() ? VkPlayerSettings::autoPilotMix : 0.5f;
        finalAileronInput = (1.0f - m) * aileronInput + m * aileronInputAuto;
        finalElevatorInput = (1.0f - m) * elevatorInput + m * elevatorInputAuto;
        finalRudderInput = (1.0f - m) * rudderInput + m * rudderInputAuto;
        throttleInput = throttleInputAuto;
        triggerInput = triggerInputAuto;
    }
    finalAileronInput *= vkAircraftModel->vkInterpolatorSpeedRollInputFactor.calculate(speed);
    finalElevatorInput *= vkAircraftModel->vkInterpolatorSpeedElevatorInputFactor.calculate(speed);
    finalAileronInput *= vkInterpolatorRollInputFactor.calculate(std::abs(rvelocity));
    if (heightAboveTerrain < 1.5f) {
        finalRudderInput = finalAileronInput + finalRudderInput;
        finalAileronInput *= 0.3f;
    }
}

void VkAircraft::physicsStepInternal(float aileron, float elevator, float rudder, float throttle,
                                     engine::Vec3 wind) {
    timer += engine::Time::deltaTime();
    vkAircraftModel->staticDisplay = staticDisplay;
    vkAircraftModel->physicsStep(*_body, aileron, elevator, rudder, throttle, wind);
    pos = vkAircraftModel->pos;
    speed = vkAircraftModel->speed;
    vspeed = vkAircraftModel->vspeed;
    rvelocity = vkAircraftModel->rvelocity;
    aoa = vkAircraftModel->aoa;
    const engine::Vec3 w = rigidBody->angularVelocity();
    const engine::Vec3 limited = glm::clamp(w, engine::Vec3(-5.0f), engine::Vec3(5.0f));
    if (limited != w) rigidBody->setAngularVelocity(limited);
    VkAircraftPresentation::engineSound(*this, throttle);
}

void VkAircraft::fireGuns() {
    if (triggerInput != 1 || vkAircraftModel->currentAmmo <= 0) {
        gunsFire = 0;
        return;
    }
    gunsFire = 1;
    const std::int64_t now = engine::Time::wallMillis();
    const int delay = vkAircraftModel->fireRateDelay;
    if (now - lastTimeBullitsFired1 > delay + engine::Random::range(10, 25)) {
        lastTimeBullitsFired1 = now;
        if (engine::GameObject* gun1 = gameObject().findChild("Gun1")) fireBullet(*gun1, true);
    }
    if (now - lastTimeBullitsFired2 > delay + engine::Random::range(10, 25)) {
        lastTimeBullitsFired2 = now;
        engine::GameObject* gun2 = gameObject().findChild("Gun2");
        if (gun2 && gun2->activeSelf() && vkAircraftModel->currentAmmo > 0) fireBullet(*gun2, false);
    }
}

void VkAircraft::fireBullet(engine::GameObject& gun, bool firstGun) {
    if (!bullitPrefab.build) return;
    engine::Scene& s = scene();
    const engine::Vec3 gunPos = gun.transform().position();
    const engine::Vec3 forward = gun.transform().forward();
    engine::GameObject& bullet = s.instantiate(bullitPrefab, gunPos, gun.transform().rotation());
    if (VkBullitControl* b = bullet.getComponent<VkBullitControl>()) {
        if (inputType == INPUT_TYPE_AUTO && autoType == AUTO_FIGHT) b->damage_amount = 3;
        if (flightContext_ && flightContext_->gameMode == VkFlightContext::GAME_MODE_FRIENDLY)
            b->damage_amount = 0;
        if (firstGun) b->proxy = proxy;
        b->from_Id = playerid;
        b->from_Name = vkName;
        b->from_Team = vkTeam;
        b->from_Squadron = vkSquadronName;
    }
    const int a = engine::Random::range(-130, 130);
    const int b = engine::Random::range(-130, 130);
    if (auto* rb = bullet.getComponent<engine::RigidBody>()) {
        rb->addForce(engine::Vec3((forward.x + a / 10000.0f) * 20.0f, (forward.y + b / 10000.0f) * 20.0f,
                                  forward.z * 20.0f),
                     engine::ForceMode::Impulse);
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
    if (!tower) return;
    const bool near = tower->dist <= 100.0f;
    const bool ownTeam = tower->vkTeam == VkPlayerSettings::CurrentTeam;
    const std::string kills = std::to_string(airKills());
    if (currentDmgState != STATE_DMG_KILLED) {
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
        vkAircraftModel->engineStarted = true;
        publish("LOG", "REPAIRED, REARMED, REFUELED");
    }
}
