/*
 * Looks up one row of constants by type name, copies it into the model, and from then on advances
 * that model one physics step at a time. Each step reads the damage map, turns damage into factors
 * between 1 and 0, lets the five wing sections push on the body, then burns fuel and adds thrust
 * and gyroscopic torque. The outputs are written last, so the engine part of a step still sees the
 * speed of the step before. Damage, fuel, the broken-cable flag and the last throttle are what the
 * model carries from step to step.
 */
#include "flight/model/VkAircraftModel.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "flight/model/VkEngineResponce.hpp"
#include "flight/model/VkRho.hpp"

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cmath>

namespace {

// These numbers are both the keys of damageMap and the indexes of the local damage array in
// physicsStep. They must stay contiguous from 0 with the engine last, because the loops run from
// PART_PORT_WING to PART_ENGINE and the array has PART_ENGINE + 1 entries.
constexpr int PART_PORT_WING = 0;
constexpr int PART_STARB_WING = 1;
constexpr int PART_TAIL = 2;
constexpr int PART_BODY = 3;
constexpr int PART_ENGINE = 4;

// Throttle against fuel per second: 0.01 at idle and 0.1 at full throttle. A tank of 50 therefore
// lasts 500 seconds at full throttle and 5000 at idle.
const float FUEL_X[2] = {0, 1};
const float FUEL_Y[2] = {0.01f, 0.1f};
// One curve serves both the roll and the elevator authority interpolators. physicsStep does not
// apply it; the inputs it receives are used as they come.
const float SPEED_INPUT_X[3] = {70, 120, 200};
const float SPEED_INPUT_Y[3] = {1.0f, 0.7f, 0.01f};
const float OVERSPEED_X[2] = {110, 150};
const float OVERSPEED_Y[2] = {0, 1};
// The second value of each pair is the damage at which the part stops working: 35 for a wing, 20
// for the body, 15 for the engine. The tail has no curve of its own and uses the wing's.
const float DAMAGE_WING_X[2] = {0, 35};
const float DAMAGE_BODY_X[2] = {0, 20};
const float DAMAGE_ENGINE_X[2] = {0, 15};
const float DAMAGE_FACTOR_Y[2] = {1, 0};

// Plain numbers, so that the presets below can be constexpr and shared between rows; the
// constructor turns them into controllers.
struct Pid {
    float p, i, d, gain;
};

// Names one of the model's own delay members instead of holding a number, and the constructor
// resolves it. The order here is not the order of the delays: LateMinus10 gives 150 ms and Late
// gives 160.
enum class FireRate { Training, Early, Mid, LateMinus10, Late };

/// Every per-type value of the nine aircraft types.
struct TypeValues {
    const char* name;
    float wingIncidence;
    // Dihedral of the port wing in its own sign; the starboard wing gets the negated value.
    float portDihedral;
    float wingArea;
    float stabArea;
    float finArea;
    // Used directly as the size of the force along the thrust line, before the factors for damage,
    // engine condition, height and throttle.
    float maxThrustHp;
    // Zero switches the gyroscopic torques off for the type, as for ALBD3, SE5A and FOKD7.
    float gyroscopicFactor;
    float aileronFactor;
    float elevatorFactor;
    float rudderFactor;
    int ammo;
    float fuel;
    FireRate fireRate;
    float stallAoa;
    float stallSpeed;
    float cornerSpeed;
    float maxSpeed;
    float gunneryPitch;
    glm::vec3 pilotPosition;
    Pid speedPid, rollPid, pitchPid, heightPid, headingPid;
};

// The _TRN presets are used by the PUP_TRN row alone, which shares PITCH_08 with other rows. The
// pitch presets are numbered after their first value: 0.8, 1.2 and 1.4.
constexpr Pid SPEED_TRN{1.5f, 0, 0, 1}, SPEED{0.5f, 0, 0, 1};
constexpr Pid ROLL_TRN{1.6f, 0.1f, 0.01f, 0.3f}, ROLL{1.6f, 0.1f, 0.01f, 1};
constexpr Pid PITCH_08{0.8f, 0, 5, 1}, PITCH_12{1.2f, 0, 5, 1}, PITCH_14{1.4f, 0, 5, 1};
constexpr Pid HEIGHT_TRN{0.1f, 0, 0, 1}, HEIGHT{1.2f, 0.1f, 5, 1};
constexpr Pid HEADING_TRN{1.5f, 0, 12, 1}, HEADING{0.5f, 0, 6, 1};

// One row per type. Designated initializers follow the struct's order, so a figure in the wrong place
// does not compile.
// clang-format off
const std::array<TypeValues, 9> TYPES = {{
    {.name = "PUP_TRN",
     .wingIncidence = 3.2f, .portDihedral = 6, .wingArea = 5, .stabArea = 8, .finArea = 4,
     .maxThrustHp = 2400, .gyroscopicFactor = 0.2f, .aileronFactor = 0.8f, .elevatorFactor = 0.8f, .rudderFactor = 0.5f,
     .ammo = 150, .fuel = 30, .fireRate = FireRate::Training,
     .stallAoa = 6, .stallSpeed = 35, .cornerSpeed = 95, .maxSpeed = 120, .gunneryPitch = 0,
     .pilotPosition = {0, 0.241f, -0.327f},
     .speedPid = SPEED_TRN, .rollPid = ROLL_TRN, .pitchPid = PITCH_08, .heightPid = HEIGHT_TRN, .headingPid = HEADING_TRN},
    {.name = "PUP",
     .wingIncidence = 1.8f, .portDihedral = 3, .wingArea = 5, .stabArea = 8, .finArea = 4,
     .maxThrustHp = 3600, .gyroscopicFactor = 0.4f, .aileronFactor = 1.4f, .elevatorFactor = 1.4f, .rudderFactor = 0.7f,
     .ammo = 300, .fuel = 50, .fireRate = FireRate::Mid,
     .stallAoa = 6, .stallSpeed = 45, .cornerSpeed = 105, .maxSpeed = 130, .gunneryPitch = 0,
     .pilotPosition = {0, 0.241f, -0.327f},
     .speedPid = SPEED, .rollPid = ROLL, .pitchPid = PITCH_08, .heightPid = HEIGHT, .headingPid = HEADING},
    {.name = "FOKE",
     .wingIncidence = 3.2f, .portDihedral = 2, .wingArea = 5, .stabArea = 8, .finArea = 4,
     .maxThrustHp = 3100, .gyroscopicFactor = 0.3f, .aileronFactor = 1.4f, .elevatorFactor = 1.4f, .rudderFactor = 0.7f,
     .ammo = 250, .fuel = 40, .fireRate = FireRate::Early,
     .stallAoa = 6, .stallSpeed = 45, .cornerSpeed = 105, .maxSpeed = 130, .gunneryPitch = 0,
     .pilotPosition = {0, 0.152f, -0.327f},
     .speedPid = SPEED, .rollPid = ROLL, .pitchPid = PITCH_08, .heightPid = HEIGHT, .headingPid = HEADING},
    {.name = "DH2",
     .wingIncidence = 1.2f, .portDihedral = 3, .wingArea = 6, .stabArea = 8, .finArea = 4,
     .maxThrustHp = 3100, .gyroscopicFactor = 0.4f, .aileronFactor = 1.4f, .elevatorFactor = 1.4f, .rudderFactor = 0.7f,
     .ammo = 250, .fuel = 40, .fireRate = FireRate::Early,
     .stallAoa = 6, .stallSpeed = 45, .cornerSpeed = 105, .maxSpeed = 130, .gunneryPitch = 0,
     .pilotPosition = {0, 0.163f, 0.376f},
     .speedPid = SPEED, .rollPid = ROLL, .pitchPid = PITCH_08, .heightPid = HEIGHT, .headingPid = HEADING},
    {.name = "ALBD3",
     .wingIncidence = 3.2f, .portDihedral = 3, .wingArea = 5, .stabArea = 8, .finArea = 4,
     .maxThrustHp = 3600, .gyroscopicFactor = 0, .aileronFactor = 1.4f, .elevatorFactor = 1.4f, .rudderFactor = 0.7f,
     .ammo = 300, .fuel = 50, .fireRate = FireRate::Mid,
     .stallAoa = 6, .stallSpeed = 45, .cornerSpeed = 105, .maxSpeed = 130, .gunneryPitch = 0,
     .pilotPosition = {0, 0.2f, -0.3f},
     .speedPid = SPEED, .rollPid = ROLL, .pitchPid = PITCH_12, .heightPid = HEIGHT, .headingPid = HEADING},
    {.name = "SE5A",
     .wingIncidence = 2.8f, .portDihedral = 3, .wingArea = 5, .stabArea = 8, .finArea = 4,
     .maxThrustHp = 4800, .gyroscopicFactor = 0, .aileronFactor = 1.4f, .elevatorFactor = 1.4f, .rudderFactor = 0.7f,
     .ammo = 450, .fuel = 70, .fireRate = FireRate::Late,
     .stallAoa = 6, .stallSpeed = 45, .cornerSpeed = 105, .maxSpeed = 130, .gunneryPitch = 3,
     .pilotPosition = {0, 0.24f, -0.45f},
     .speedPid = SPEED, .rollPid = ROLL, .pitchPid = PITCH_08, .heightPid = HEIGHT, .headingPid = HEADING},
    {.name = "FOKD7",
     .wingIncidence = 2.2f, .portDihedral = 1, .wingArea = 5, .stabArea = 8, .finArea = 4,
     .maxThrustHp = 4200, .gyroscopicFactor = 0, .aileronFactor = 1.4f, .elevatorFactor = 1.4f, .rudderFactor = 0.7f,
     .ammo = 400, .fuel = 70, .fireRate = FireRate::Late,
     .stallAoa = 6, .stallSpeed = 45, .cornerSpeed = 105, .maxSpeed = 130, .gunneryPitch = 3,
     .pilotPosition = {0, 0.31f, -0.49f},
     .speedPid = SPEED, .rollPid = ROLL, .pitchPid = PITCH_14, .heightPid = HEIGHT, .headingPid = HEADING},
    {.name = "CAMEL",
     .wingIncidence = 1.2f, .portDihedral = 0, .wingArea = 7, .stabArea = 8, .finArea = 4,
     .maxThrustHp = 4400, .gyroscopicFactor = 0.6f, .aileronFactor = 1.8f, .elevatorFactor = 3.2f, .rudderFactor = 2.7f,
     .ammo = 400, .fuel = 60, .fireRate = FireRate::LateMinus10,
     .stallAoa = 6, .stallSpeed = 45, .cornerSpeed = 105, .maxSpeed = 130, .gunneryPitch = 3,
     .pilotPosition = {0, 0.24f, -0.28f},
     .speedPid = SPEED, .rollPid = ROLL, .pitchPid = PITCH_14, .heightPid = HEIGHT, .headingPid = HEADING},
    {.name = "FOKDR1",
     .wingIncidence = 1.8f, .portDihedral = 0, .wingArea = 7, .stabArea = 7, .finArea = 3,
     .maxThrustHp = 3900, .gyroscopicFactor = 0.6f, .aileronFactor = 1.4f, .elevatorFactor = 2.8f, .rudderFactor = 2.7f,
     .ammo = 350, .fuel = 60, .fireRate = FireRate::LateMinus10,
     .stallAoa = 6, .stallSpeed = 45, .cornerSpeed = 105, .maxSpeed = 130, .gunneryPitch = 3,
     .pilotPosition = {0, 0.24f, -0.28f},
     .speedPid = SPEED, .rollPid = ROLL, .pitchPid = PITCH_14, .heightPid = HEIGHT, .headingPid = HEADING},
}};
// clang-format on

const TypeValues& typeValues(std::string_view name) {
    // A linear search is enough for nine rows and runs only while a model is being built. The
    // result refers to the static table, so it stays valid after the call.
    for (const TypeValues& t : TYPES)
        if (name == t.name) return t;
    // An unknown name gets the first row, so PUP_TRN has to stay first in the table.
    return TYPES[0];
}

// Passes four values and leaves the controller's remaining arguments at their defaults.
VkPidController makePid(const Pid& p) {
    return VkPidController(p.p, p.i, p.d, p.gain);
}

} // namespace

// The wing sections are built straight from the table row, because they need its values in the
// initializer list. The two main wings mirror each other: x is -1 and +1 and the dihedral changes
// sign, while incidence and area are equal. typeName comes from the row and not from the argument,
// so an unknown name reads "PUP_TRN" afterwards.
VkAircraftModel::VkAircraftModel(std::string_view name, VkAircraft* ac)
    : typeName(typeValues(name).name),
      mainWingPort({-1.0f, 0.0f, -0.3f}, typeValues(name).wingIncidence, typeValues(name).portDihedral,
                   typeValues(name).wingArea, VkAirfoil::AIRFOIL_TYPE_RAF15),
      mainWingStarboard({1.0f, 0.0f, -0.3f}, typeValues(name).wingIncidence, -typeValues(name).portDihedral,
                        typeValues(name).wingArea, VkAirfoil::AIRFOIL_TYPE_RAF15),
      stab({0.0f, 0.0f, -4.0f}, 0.0f, 0.0f, typeValues(name).stabArea, VkAirfoil::AIRFOIL_TYPE_TAIL),
      fin({0.0f, 0.0f, -3.0f}, 0.0f, 90.0f, typeValues(name).finArea, VkAirfoil::AIRFOIL_TYPE_TAIL),
      fuselage({0.0f, 0.0f, -0.3f}, 0.0f, 90.0f, 8.0f, VkAirfoil::AIRFOIL_TYPE_SYMMETRIC),
      fuelInterpolator(FUEL_X, FUEL_Y), vkInterpolatorSpeedRollInputFactor(SPEED_INPUT_X, SPEED_INPUT_Y),
      vkInterpolatorSpeedElevatorInputFactor(SPEED_INPUT_X, SPEED_INPUT_Y),
      vkInterpolatorOverSpeedVolume(OVERSPEED_X, OVERSPEED_Y),
      vkDamageInterpolatorWing(DAMAGE_WING_X, DAMAGE_FACTOR_Y),
      vkDamageInterpolatorBody(DAMAGE_BODY_X, DAMAGE_FACTOR_Y),
      vkDamageInterpolatorEngine(DAMAGE_ENGINE_X, DAMAGE_FACTOR_Y), vkAircraft(ac) {
    const TypeValues& t = typeValues(name);
    // A unit vector (0.1961² + 0.9806² = 1), so the thrust figure is the full size of the force.
    // It points 1 down for every 5 forward, about 11 degrees below the nose.
    thrustVector = {0.0f, -0.1961161f, 0.9805807f};
    maxThrustHp = t.maxThrustHp;
    gyroscopicFactor = t.gyroscopicFactor;
    aileronFactor = t.aileronFactor;
    elevatorFactor = t.elevatorFactor;
    rudderFactor = t.rudderFactor;
    // A new model starts with full guns and a full tank.
    maxAmmo = currentAmmo = t.ammo;
    maxFuel = currentFuel = t.fuel;
    // The delays are members of the model, so the row can only name one and the number is read
    // here.
    switch (t.fireRate) {
    case FireRate::Training:
        fireRateDelay = fireRateTraining;
        break;
    case FireRate::Early:
        fireRateDelay = fireRateEarly;
        break;
    case FireRate::Mid:
        fireRateDelay = fireRateMid;
        break;
    case FireRate::Late:
        fireRateDelay = fireRateLate;
        break;
    case FireRate::LateMinus10:
        // 160 - 10 = 150 ms, the shortest delay of the five.
        fireRateDelay = fireRateLate - 10;
        break;
    }
    stallAoa = t.stallAoa;
    stallSpeed = t.stallSpeed;
    cornerSpeed = t.cornerSpeed;
    maxSpeed = t.maxSpeed;
    gunneryPitch = t.gunneryPitch;
    pilotPosition = t.pilotPosition;
    speedPid = makePid(t.speedPid);
    rollPid = makePid(t.rollPid);
    pitchPid = makePid(t.pitchPid);
    heightPid = makePid(t.heightPid);
    // Built directly because it takes two more arguments, -65 and 65, which makePid does not pass.
    headingPid =
        VkPidController(t.headingPid.p, t.headingPid.i, t.headingPid.d, t.headingPid.gain, -65.0f, 65.0f);
    // Also creates the five keys of damageMap, which is empty until now.
    resetDamage();
}

// Fuel, ammunition and engine state are left alone. The stuck aileron direction keeps its old
// value, which has no effect while the cable is whole and is drawn again at the next break.
void VkAircraftModel::resetDamage() {
    aileronCableDamage = false;
    for (int part = PART_PORT_WING; part <= PART_ENGINE; ++part) damageMap[part] = 0;
}

float VkAircraftModel::finiteWind(float v) {
    if (std::isfinite(v)) return v;
    // The flag is shared by the three wind components, so a wind with three bad values still logs
    // one line.
    if (!_loggedBadInput) {
        _loggedBadInput = true;
        engine::debugLog("VkAircraftModel: non-finite wind replaced by calm (" + typeName + ")");
    }
    return 0.0f;
}

void VkAircraftModel::physicsStep(VkModelBody& rigidBody, float aileronInput, float elevatorInput,
                                  float rudderInput, float throttleInput, const glm::vec3& wind) {
    physicsStep(rigidBody, aileronInput, elevatorInput, rudderInput, throttleInput, wind,
                engine::Time::fixedDeltaTime());
}

// Advances the model by one step. The order matters: the pose is read once and shared, the wing
// sections run before their angles of attack are averaged, and speed is overwritten only after the
// engine part has used its old value. There is no early return, so endStep() follows each
// beginStep().
void VkAircraftModel::physicsStep(VkModelBody& rigidBody, float aileronInput, float elevatorInput,
                                  float rudderInput, float throttleInput, const glm::vec3& wind,
                                  float stepSeconds) {
    float aileron = aileronInput;
    const float elevator = elevatorInput;
    const float rudder = rudderInput;
    const float throttle = throttleInput;
    const glm::vec3 w(finiteWind(wind.x), finiteWind(wind.y), finiteWind(wind.z));

    rigidBody.beginStep();
    const VkBodyPose pose(rigidBody);
    const float h = pose.position.y;
    // The density is looked up by height in feet: 100 units give 3486.84.
    const float rho = VkRho::Instance().calculate(h * UNITS_2_FEET);

    // One pass over the map instead of a lookup per use; a missing part has no damage.
    int damage[PART_ENGINE + 1] = {};
    // Keys outside 0 to 4 are skipped, since they would write past the array.
    for (const auto& [part, amount] : damageMap)
        if (part >= PART_PORT_WING && part <= PART_ENGINE) damage[part] = amount;

    // The cable goes at body damage 16 or more, before the body's own factor reaches 0 at 20. The
    // flag latches, so the direction is drawn once and the aileron stays stuck until
    // resetDamage().
    if (damage[PART_BODY] > 15 && !aileronCableDamage) {
        aileronCableDamage = true;
        aileronCableDamageInput = engine::Random::range(0, 2) == 0 ? -1 : 1;
    }
    // The pilot's aileron is replaced, not added to, and the stuck value is a full deflection.
    if (aileronCableDamage) aileron = static_cast<float>(aileronCableDamageInput);

    // The ailerons move in opposite directions, which makes the roll. With input 0.5 and factor
    // 1.4 the port surface gets 31.5 degrees and the starboard one -31.5.
    mainWingPort.calculate(rigidBody, pose, rho, w, aileron * aileronFactor * 45.0f,
                           vkDamageInterpolatorWing.calculate(static_cast<float>(damage[PART_PORT_WING])));
    mainWingStarboard.calculate(
        rigidBody, pose, rho, w, aileron * aileronFactor * -45.0f,
        vkDamageInterpolatorWing.calculate(static_cast<float>(damage[PART_STARB_WING])));
    // Stabilizer and fin are one damage part, so a hit on the tail weakens pitch and yaw together.
    const float tailFactor = vkDamageInterpolatorWing.calculate(static_cast<float>(damage[PART_TAIL]));
    stab.calculate(rigidBody, pose, rho, w, elevatorFactor * elevator * 45.0f, tailFactor);
    fin.calculate(rigidBody, pose, rho, w, rudderFactor * rudder * -45.0f, tailFactor);
    fuselage.calculate(rigidBody, pose, rho, w, 0.0f,
                       vkDamageInterpolatorBody.calculate(static_cast<float>(damage[PART_BODY])));

    // Angular velocity in body coordinates: the gyroscopic torques and the roll rate.
    const glm::vec3 omega = pose.inverse * rigidBody.angularVelocity();
    if (engineStarted) {
        // The rate is per second, so it is scaled by the step: full throttle burns 0.1 × 0.02 =
        // 0.002 per step of 0.02 s.
        const float burn = fuelInterpolator.calculate(throttle) * stepSeconds;
        currentFuelFlow = burn;
        currentFuel -= burn;
        // The step that empties the tank gives no thrust. Clamping to 0 keeps the fuel from going
        // negative, and the engine stays off until something else sets engineStarted.
        if (currentFuel <= 0.0f) {
            engineStarted = false;
            currentFuel = 0.0f;
        } else {
            const float thrust =
                vkDamageInterpolatorEngine.calculate(static_cast<float>(damage[PART_ENGINE])) * maxThrustHp *
                serviceLevel * VkEngineResponce::Instance().calculate(h * 50.0f);
            // Holds the thrust available at full throttle; the throttle is applied only to the
            // force on the next line.
            currentThrust = thrust;
            rigidBody.addRelativeForce(thrustVector * thrust * throttle);
            // The old throttle has to be saved before it is overwritten, because the torque below
            // depends on the change between two steps.
            const float previousThrottle = lastThrottle;
            lastThrottle = throttle;

            if (gyroscopicFactor > 0.0f && !staticDisplay) {
                // Opening or closing the throttle twists the aircraft about its long axis. Going
                // from 0.5 to 0.6 in one step with factor 0.4 gives 0.1 × 140000 × 0.4 = 5600; a
                // steady throttle gives none.
                glm::vec3 torque(0.0f, 0.0f, (throttle - previousThrottle) * 140000.0f * gyroscopicFactor);
                float k1 = 0.0f;
                float k2 = 0.0f;
                // This speed is from the previous step. At 12 or below both coefficients stay 0,
                // so only the throttle torque remains.
                if (speed > 55.0f) {
                    k1 = 8000.0f;
                    k2 = 6000.0f;
                } else if (speed > 35.0f) {
                    k1 = 4000.0f;
                    k2 = 3000.0f;
                } else if (speed > 12.0f) {
                    k1 = 2000.0f;
                    k2 = 1000.0f;
                }
                // The axes are crossed as in a spinning rotor: a pitch rate yields a yaw torque
                // and a yaw rate yields a pitch torque. At 60 mph, factor 0.4 and a pitch rate of
                // 0.5, the yaw torque is -0.5 × 0.4 × 8000 = -1600.
                torque.y = -omega.x * gyroscopicFactor * k1;
                torque.x = omega.y * gyroscopicFactor * k2;
                rigidBody.addRelativeTorque(torque);
            }
        }
    }

    // The position from the pose taken at the start of the step.
    pos = pose.position;
    // lastAoa was refreshed by the calculate calls of this step, so the mean must be taken after
    // them.
    aoa = (mainWingPort.lastAoa + mainWingStarboard.lastAoa) * 0.5f;
    const glm::vec3 velocity = rigidBody.velocity();
    // With a step of 0.02 s one unit per second counts as 0.02 × 34.8684 × 10 = 6.97 mph, so a
    // velocity of 15 reads about 105.
    const float mphPerUnit = stepSeconds * UNITS_2_FEET * FEETSEC_2_MPH;
    speed = glm::length(velocity) * mphPerUnit;
    vspeed = velocity.y * mphPerUnit;
    rvelocity = omega.z * 57.29578f;
    rigidBody.endStep();
}
