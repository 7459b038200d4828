#pragma once

#include "flight/model/VkInterpolator.hpp"
#include "flight/model/VkModelBody.hpp"
#include "flight/model/VkPidController.hpp"
#include "flight/model/VkWingSection.hpp"

#include <glm/vec3.hpp>

#include <map>
#include <string>
#include <string_view>

class VkAircraft;

/// The aerodynamic and engine model of one aircraft: five wing sections and an engine pushing
/// along a fixed thrust line with gyroscopic torques. Once per physics step it turns the four
/// control values into forces and torques on the rigid body and reports speed, vertical speed,
/// roll rate, angle of attack and position. Speeds are the model's mph:
/// |velocity| x step length x UNITS_2_FEET x FEETSEC_2_MPH (so they depend on the 0.02 s step).
class VkAircraftModel {
public:
    /// Feet per world unit of height.
    static constexpr float UNITS_2_FEET = 34.8684f;
    /// Completes the speed conversion; a calibration constant of this model.
    static constexpr float FEETSEC_2_MPH = 10.0f;

    /// Builds the model of type `name` ("PUP_TRN", "PUP", "FOKE", "DH2", "ALBD3", "SE5A", "FOKD7",
    /// "CAMEL", "FOKDR1"); any other name builds the trainer. `ac` may be null (no aircraft around).
    VkAircraftModel(std::string_view name, VkAircraft* ac);

    /// One physics step; inputs aileron, elevator, rudder in -1...1, throttle 0...1 (finite: they
    /// come from a VkControls record, cleaned where the aircraft takes it), wind in world units per
    /// second (a non-finite wind is taken as calm, logged once per model).
    void physicsStep(VkModelBody& rigidBody, float aileronInput, float elevatorInput, float rudderInput,
                     float throttleInput, const glm::vec3& wind);
    /// As above with an explicit step length in seconds (the engine's fixed step otherwise).
    void physicsStep(VkModelBody& rigidBody, float aileronInput, float elevatorInput, float rudderInput,
                     float throttleInput, const glm::vec3& wind, float stepSeconds);

    /// Mends the aileron cable and sets all five parts' damage to 0.
    void resetDamage();

    /// The type whose values were taken (the trainer for an unknown name).
    std::string typeName;

    VkWingSection mainWingPort;
    VkWingSection mainWingStarboard;
    VkWingSection stab;
    VkWingSection fin;
    VkWingSection fuselage;
    float aileronFactor = 1.0f;
    float elevatorFactor = 1.0f;
    float rudderFactor = 1.0f;
    bool engineStarted = false;
    float maxThrustHp = 0.0f;
    float currentThrust = 0.0f;
    glm::vec3 thrustVector{0.0f, -0.2f, 0.8f};
    float gyroscopicFactor = 0.0f;
    /// Engine condition 0...1 from the airframe's engine minutes.
    float serviceLevel = 1.0f;
    int maxAmmo = 300;
    int currentAmmo = 300;
    /// Milliseconds between two rounds of one gun.
    int fireRateDelay = 120;
    float maxFuel = 100.0f;
    float currentFuel = 100.0f;
    float minFuelFlow = 0.01f;
    float maxFuelFlow = 0.1f;
    /// Fuel burnt in the last step.
    float currentFuelFlow = 0.0f;
    /// Throttle -> fuel per second.
    VkInterpolator fuelInterpolator;
    float stallAoa = 5.0f;
    float stallSpeed = 35.0f;
    float cornerSpeed = 75.0f;
    float maxSpeed = 120.0f;
    float gunneryPitch = 0.0f;
    VkPidController speedPid{0.15f, 0.1f, 0.1f, 0.3f};
    VkPidController rollPid{0.4f, 0.1f, 0.01f, 0.3f};
    VkPidController pitchPid{0.15f, 0.1f, 0.1f, 0.3f};
    VkPidController heightPid{0.15f, 0.1f, 0.1f, 0.3f};
    VkPidController headingPid{1.0f, 0.0f, 6.0f, 1.0f};
    VkPidController throttlePid{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    /// Speed (mph) -> stick authority, softening the stick at speed.
    VkInterpolator vkInterpolatorSpeedRollInputFactor;
    VkInterpolator vkInterpolatorSpeedElevatorInputFactor;
    VkInterpolator vkInterpolatorOverSpeedVolume;
    /// Part number (VkAircraft::ACPART_*) -> accumulated damage; always holds all five parts.
    std::map<int, int> damageMap;
    /// Cockpit eye point in body coordinates.
    glm::vec3 pilotPosition{0.0f};
    /// Outputs of the last step: mph, mph-scaled vertical speed, roll rate (degrees per second),
    /// mean main-wing angle of attack (degrees), world position.
    float speed = 0.0f;
    float vspeed = 0.0f;
    float rvelocity = 0.0f;
    float aoa = 0.0f;
    glm::vec3 pos{0.0f};
    bool aileronCableDamage = false;
    /// -1 or +1: replaces the aileron input once the cable is shot through.
    int aileronCableDamageInput = 1;
    VkInterpolator vkDamageInterpolatorWing;
    VkInterpolator vkDamageInterpolatorBody;
    VkInterpolator vkDamageInterpolatorEngine;
    int fireRateTraining = 190;
    int fireRateEarly = 180;
    int fireRateMid = 170;
    int fireRateLate = 160;
    VkAircraft* vkAircraft = nullptr;
    /// The owner is a hangar display: no gyroscopic torques. VkAircraft mirrors its own flag here
    /// before every step, so the model needs nothing else of it.
    bool staticDisplay = false;
    float lastThrottle = 0.0f;

private:
    float finiteWind(float v);

    bool _loggedBadInput = false;
};
