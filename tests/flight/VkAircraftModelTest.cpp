/*
 * Tests the flight model from its parts upwards: airfoil tables, air density and engine response
 * by height, single wing sections, then whole aircraft types. Sections and models push forces and
 * torques into a VkTestBody, so a test sets position and velocity, runs calculate or physicsStep
 * and reads the sums. Those sums grow until clearForces is called. Speed, throttle and smoothed
 * angles carry over from step to step, which is why several tests run one step as a baseline,
 * clear the forces and measure the next.
 */
#include "flight/model/VkAircraftModel.hpp"
#include "flight/model/VkControls.hpp"
#include "flight/model/VkAirfoil.hpp"
#include "flight/model/VkEngineResponce.hpp"
#include "flight/model/VkRho.hpp"
#include "flight/model/VkWingSection.hpp"
#include "tests/flight/VkTestBody.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr float DT = 0.02f;
// |velocity| in units per second for a model speed in mph at the 0.02 s step.
float unitsPerSecond(float mph) {
    // The inverse of mph = units per second * DT * UNITS_2_FEET * FEETSEC_2_MPH. The result fits
    // only steps of length DT.
    return mph / (DT * VkAircraftModel::UNITS_2_FEET * VkAircraftModel::FEETSEC_2_MPH);
}

TEST(VkAirfoil, LiftAndDragWithFlapAndBeyondTheTables) {
    VkAirfoil raf(VkAirfoil::AIRFOIL_TYPE_RAF15);
    // 20.5 degrees is beyond the lift table: only the flap term remains.
    EXPECT_FLOAT_EQ(raf.lift(20.5f, 0.0f), 0.0f);
    // The flap term is scaled twice by 0.8: 1.1 * 0.64 = 0.704. Drag takes the 0.8 only once.
    EXPECT_NEAR(raf.lift(20.5f, 45.0f), 1.1f * 0.8f * 0.8f, 1e-6f);
    EXPECT_NEAR(raf.drag(20.5f, 0.0f), 0.0836f * 0.8f, 1e-6f);
    // 63 degrees of flap is treated as the tables' end value of 45.
    EXPECT_FLOAT_EQ(raf.lift(0.0f, 63.0f), raf.lift(0.0f, 45.0f));
    EXPECT_FLOAT_EQ(raf.drag(0.0f, 63.0f), raf.drag(0.0f, 45.0f));

    // The tail replaces one of the two 0.8 factors with 0.4, so full flap gives 1.1 * 0.4 * 0.8 =
    // 0.352, half the value of the RAF15 wing.
    VkAirfoil tail(VkAirfoil::AIRFOIL_TYPE_TAIL);
    EXPECT_NEAR(tail.lift(9.219f, 0.0f), 0.34f * 0.4f * 0.8f, 1e-6f);
    EXPECT_NEAR(tail.lift(0.0f, 45.0f), 1.1f * 0.4f * 0.8f, 1e-6f);

    VkAirfoil sym(7);
    // Comparing addresses shows that the airfoil refers to the static tables instead of copying
    // them. Type 7 pairs the symmetric lift table with the RAF15 drag table.
    EXPECT_EQ(sym.clxs.data(), VkAirfoil::sym_clxs);
    EXPECT_EQ(sym.cdxs.data(), VkAirfoil::raf15_cdxs);
    EXPECT_NEAR(sym.lift(-10.0f, 0.0f), -0.96f * 0.64f, 1e-6f);
}

TEST(VkDensityAndEngine, TablesByHeight) {
    EXPECT_FLOAT_EQ(VkRho::Instance().calculate(0), 23.77f);
    // 2500 gives the mean of two table values, (23.77 + 20.48) / 2 = 22.125, so heights between
    // entries are interpolated linearly.
    EXPECT_NEAR(VkRho::Instance().calculate(2500), (23.77f + 20.48f) / 2, 1e-4f);
    EXPECT_FLOAT_EQ(VkRho::Instance().calculate(60000), 4.62f);
    EXPECT_FLOAT_EQ(VkEngineResponce::Instance().calculate(12500), 0.675f);
    EXPECT_FLOAT_EQ(VkEngineResponce::Instance().calculate(30000), 0.2f);
}

TEST(VkWingSection, AxesFromDihedralAndIncidence) {
    VkTestBody body;
    // A dihedral of 90 turns the section on its side: its right axis points down and its up axis
    // points to the right, so its lift acts sideways.
    VkWingSection fin({0, 0, -3}, 0, 90, 4, VkAirfoil::AIRFOIL_TYPE_TAIL);
    fin.calculate(body, 23.77f, glm::vec3(0), 0, 1);
    EXPECT_NEAR(fin.localRight.y, -1.0f, 1e-6f);
    EXPECT_NEAR(fin.localUp.x, 1.0f, 1e-6f);

    VkWingSection wing({-1, 0, -0.3f}, 3.2f, 6, 5, VkAirfoil::AIRFOIL_TYPE_RAF15);
    wing.calculate(body, 23.77f, glm::vec3(0), 0, 1);
    // -sin(6 degrees) is about -0.105. The right axis of the port wing slopes down towards the
    // fuselage, which means the outer tip is raised.
    EXPECT_NEAR(wing.localRight.y, -std::sin(glm::radians(6.0f)), 1e-6f);
    EXPECT_GT(wing.localFront.y, 0.0f) << "positive incidence raises the leading edge";
    EXPECT_NEAR(glm::length(wing.localFront), 1.0f, 1e-5f);
}

TEST(VkWingSection, AtRestNoLiftAndTheSmoothedAngleDecays) {
    VkTestBody body;
    VkWingSection wing({1, 0, -0.3f}, 0, 0, 5, VkAirfoil::AIRFOIL_TYPE_RAF15);
    // The smoothed angle keeps 70 percent of its old value per call and takes 30 percent of the
    // new one. With a new angle of 0 it goes 10, 7, 4.9.
    wing.lastAoa = 10.0f;
    body.vel = {0, 0.05f, 0.05f}; // |v|^2 = 0.005: below the 0.01 threshold, the angle counts as 0
    wing.calculate(body, 23.77f, glm::vec3(0), 0, 1);
    EXPECT_FLOAT_EQ(wing.lastAoa, 7.0f);
    // Lift is small but need not be zero, because the smoothed angle is still 7. The forward
    // airflow squared is 0.0025, and times area 5 and density 23.77 that leaves about 0.3 times
    // the lift coefficient.
    EXPECT_LT(wing.lastLift, 0.5f);
    wing.calculate(body, 23.77f, glm::vec3(0), 0, 1);
    EXPECT_FLOAT_EQ(wing.lastAoa, 4.9f);
}

TEST(VkWingSection, AngleOfAttackSignAndLiftDirection) {
    VkTestBody body;
    VkWingSection wing({1, 0, -0.3f}, 0, 0, 5, VkAirfoil::AIRFOIL_TYPE_RAF15);
    // Air coming from below (the body sinks while flying forward): positive angle, lift up.
    body.vel = {0, -1, 10};
    // 60 rounds let the smoothed angle settle: the starting error shrinks by 0.7 each time, and
    // 0.7^60 is below 1e-9.
    for (int i = 0; i < 60; ++i) {
        // Without this the body would hold the sum of all 60 rounds instead of the last one.
        body.clearForces();
        wing.calculate(body, 23.77f, glm::vec3(0), 0, 1);
    }
    EXPECT_NEAR(wing.lastAoa, glm::degrees(std::atan(0.1f)), 1e-3f);
    EXPECT_GT(body.force.y, 0.0f);
    // Perpendicular to the velocity (0, -1, 10) is about (0, 0.995, 0.0995), so the lift leans
    // slightly forward and y stays just above 0.99.
    EXPECT_GT(wing.lastDirectedLift.y, 0.99f);
    // Lift is perpendicular to the airflow; along it only the drag remains (at the raw angle).
    const float drag = 100.0f * wing.vkAirFoil.drag(glm::degrees(std::atan(0.1f)), 0) * 5 * 23.77f;
    // The factor 100 in the drag is the forward speed squared. Counting the sink speed as well
    // would give 101, which the tolerance of 0.1 percent rejects.
    EXPECT_NEAR(glm::dot(body.force, glm::normalize(body.vel)), -drag, drag * 1e-3f);
    // Lift uses only the forward airflow: |vz|^2 * lift * area * rho.
    EXPECT_NEAR(wing.lastLift, 100.0f * wing.vkAirFoil.lift(wing.lastAoa, 0) * 5 * 23.77f, 1.0f);
}

// Expected settings of one aircraft type. The rows below are filled by position, so a field added
// or moved here has to be matched in each row.
struct TypeRow {
    const char* name;
    float incidence, dihedral, wingArea, stabArea, finArea, thrust, gyro, ail, elev, rud;
    int ammo;
    float fuel;
    int fireRate;
    float stallSpeed, cornerSpeed, maxSpeed, gunneryPitch;
    glm::vec3 pilot;
    float rollGain, pitchP, headingP, headingD, heightP, speedP;
};

// clang-format off
const TypeRow TYPE_ROWS[] = {
    {"PUP_TRN", 3.2f, 6, 5, 8, 4, 2400, 0.2f, 0.8f, 0.8f, 0.5f, 150, 30, 190, 35, 95, 120, 0, {0, 0.241f, -0.327f}, 0.3f, 0.8f, 1.5f, 12, 0.1f, 1.5f},
    {"PUP",     1.8f, 3, 5, 8, 4, 3600, 0.4f, 1.4f, 1.4f, 0.7f, 300, 50, 170, 45, 105, 130, 0, {0, 0.241f, -0.327f}, 1, 0.8f, 0.5f, 6, 1.2f, 0.5f},
    {"FOKE",    3.2f, 2, 5, 8, 4, 3100, 0.3f, 1.4f, 1.4f, 0.7f, 250, 40, 180, 45, 105, 130, 0, {0, 0.152f, -0.327f}, 1, 0.8f, 0.5f, 6, 1.2f, 0.5f},
    {"DH2",     1.2f, 3, 6, 8, 4, 3100, 0.4f, 1.4f, 1.4f, 0.7f, 250, 40, 180, 45, 105, 130, 0, {0, 0.163f, 0.376f}, 1, 0.8f, 0.5f, 6, 1.2f, 0.5f},
    {"ALBD3",   3.2f, 3, 5, 8, 4, 3600, 0,    1.4f, 1.4f, 0.7f, 300, 50, 170, 45, 105, 130, 0, {0, 0.2f, -0.3f}, 1, 1.2f, 0.5f, 6, 1.2f, 0.5f},
    {"SE5A",    2.8f, 3, 5, 8, 4, 4800, 0,    1.4f, 1.4f, 0.7f, 450, 70, 160, 45, 105, 130, 3, {0, 0.24f, -0.45f}, 1, 0.8f, 0.5f, 6, 1.2f, 0.5f},
    {"FOKD7",   2.2f, 1, 5, 8, 4, 4200, 0,    1.4f, 1.4f, 0.7f, 400, 70, 160, 45, 105, 130, 3, {0, 0.31f, -0.49f}, 1, 1.4f, 0.5f, 6, 1.2f, 0.5f},
    {"CAMEL",   1.2f, 0, 7, 8, 4, 4400, 0.6f, 1.8f, 3.2f, 2.7f, 400, 60, 150, 45, 105, 130, 3, {0, 0.24f, -0.28f}, 1, 1.4f, 0.5f, 6, 1.2f, 0.5f},
    {"FOKDR1",  1.8f, 0, 7, 7, 3, 3900, 0.6f, 1.4f, 2.8f, 2.7f, 350, 60, 150, 45, 105, 130, 3, {0, 0.24f, -0.28f}, 1, 1.4f, 0.5f, 6, 1.2f, 0.5f},
};
// clang-format on

void expectType(const VkAircraftModel& m, const TypeRow& r) {
    // All types run through the same checks, so the trace is what tells which type failed.
    SCOPED_TRACE(r.name);
    EXPECT_EQ(m.typeName, r.name);
    EXPECT_FLOAT_EQ(m.mainWingPort.incidence, r.incidence);
    EXPECT_FLOAT_EQ(m.mainWingStarboard.incidence, r.incidence);
    EXPECT_FLOAT_EQ(m.mainWingPort.dihedral, r.dihedral);
    // The sign is mirrored between the sides, so that one positive table value raises both wing
    // tips.
    EXPECT_FLOAT_EQ(m.mainWingStarboard.dihedral, -r.dihedral);
    EXPECT_FLOAT_EQ(m.mainWingPort.area, r.wingArea);
    EXPECT_FLOAT_EQ(m.stab.area, r.stabArea);
    EXPECT_FLOAT_EQ(m.fin.area, r.finArea);
    // Literal numbers from here on are shared by all types, while values read from the row differ
    // by type.
    EXPECT_FLOAT_EQ(m.fuselage.area, 8);
    EXPECT_EQ(m.mainWingPort.localPosition, glm::vec3(-1, 0, -0.3f));
    EXPECT_EQ(m.mainWingStarboard.localPosition, glm::vec3(1, 0, -0.3f));
    EXPECT_EQ(m.stab.localPosition, glm::vec3(0, 0, -4));
    EXPECT_EQ(m.fin.localPosition, glm::vec3(0, 0, -3));
    // Fin and fuselage stand upright, so their lift acts sideways.
    EXPECT_FLOAT_EQ(m.fin.dihedral, 90);
    EXPECT_FLOAT_EQ(m.fuselage.dihedral, 90);
    EXPECT_FLOAT_EQ(m.maxThrustHp, r.thrust);
    EXPECT_FLOAT_EQ(m.gyroscopicFactor, r.gyro);
    EXPECT_FLOAT_EQ(m.aileronFactor, r.ail);
    EXPECT_FLOAT_EQ(m.elevatorFactor, r.elev);
    EXPECT_FLOAT_EQ(m.rudderFactor, r.rud);
    EXPECT_EQ(m.maxAmmo, r.ammo);
    // A new aircraft starts with full ammunition and a full tank.
    EXPECT_EQ(m.currentAmmo, r.ammo);
    EXPECT_FLOAT_EQ(m.maxFuel, r.fuel);
    EXPECT_FLOAT_EQ(m.currentFuel, r.fuel);
    EXPECT_EQ(m.fireRateDelay, r.fireRate);
    EXPECT_FLOAT_EQ(m.stallAoa, 6);
    EXPECT_FLOAT_EQ(m.stallSpeed, r.stallSpeed);
    EXPECT_FLOAT_EQ(m.cornerSpeed, r.cornerSpeed);
    EXPECT_FLOAT_EQ(m.maxSpeed, r.maxSpeed);
    EXPECT_FLOAT_EQ(m.gunneryPitch, r.gunneryPitch);
    EXPECT_EQ(m.pilotPosition, r.pilot);
    EXPECT_FLOAT_EQ(m.rollPid.Gain(), r.rollGain);
    EXPECT_FLOAT_EQ(m.pitchPid.Kp(), r.pitchP);
    EXPECT_FLOAT_EQ(m.pitchPid.Kd(), 5);
    EXPECT_FLOAT_EQ(m.headingPid.Kp(), r.headingP);
    EXPECT_FLOAT_EQ(m.headingPid.Kd(), r.headingD);
    EXPECT_TRUE(m.headingPid.clamped());
    EXPECT_FLOAT_EQ(m.headingPid.maxOutput(), 65);
    EXPECT_FLOAT_EQ(m.heightPid.Kp(), r.heightP);
    EXPECT_FLOAT_EQ(m.speedPid.Kp(), r.speedP);
    EXPECT_TRUE(m.throttlePid.clamped());
    EXPECT_FLOAT_EQ(m.throttlePid.minOutput(), 0);
    // The thrust line is (0, -0.2, 1) brought to length 1: -0.2 / sqrt(1.04) = -0.1961161.
    EXPECT_NEAR(m.thrustVector.y, -0.1961161f, 1e-7f);
    // The engine is off after construction, so tests that need thrust must switch it on
    // themselves.
    EXPECT_FALSE(m.engineStarted);
    EXPECT_EQ(m.damageMap.size(), 5u);
}

TEST(VkAircraftModel, EveryTypeGetsItsTableValues) {
    for (const TypeRow& r : TYPE_ROWS) expectType(VkAircraftModel(r.name, nullptr), r);
}

TEST(VkAircraftModel, UnknownTypeNameBuildsTheTrainer) {
    // Names must match exactly, so a different case or a trailing blank also ends at the trainer.
    // This relies on the trainer staying the first row of the table.
    for (const char* name : {"", "SPAD", "camel", "PUP_TRN "})
        expectType(VkAircraftModel(name, nullptr), TYPE_ROWS[0]);
}

TEST(VkAircraftModel, FuelRunsDryAndStopsTheEngine) {
    VkTestBody body;
    VkAircraftModel m("PUP", nullptr);
    m.engineStarted = true;
    m.currentFuel = 0.003f; // full throttle burns 0.1 * 0.02 = 0.002 per step
    m.physicsStep(body, 0, 0, 0, 1, glm::vec3(0), DT);
    EXPECT_TRUE(m.engineStarted);
    EXPECT_NEAR(m.currentFuelFlow, 0.002f, 1e-7f);
    EXPECT_GT(body.relativeForce.z, 0.0f);
    body.clearForces();
    // The first step left 0.001 and this one needs 0.002, so the tank runs dry here. Fuel must
    // stop at exactly 0 and not go to -0.001.
    m.physicsStep(body, 0, 0, 0, 1, glm::vec3(0), DT);
    EXPECT_FALSE(m.engineStarted);
    EXPECT_EQ(m.currentFuel, 0.0f);
    EXPECT_EQ(body.relativeForce, glm::vec3(0.0f)) << "no thrust in the step the tank runs dry";
    body.clearForces();
    m.physicsStep(body, 0, 0, 0, 1, glm::vec3(0), DT);
    EXPECT_FALSE(m.engineStarted) << "the model never restarts the engine";
}

TEST(VkAircraftModel, ThrustFollowsThrottleHeightAndService) {
    VkTestBody body;
    VkAircraftModel m("SE5A", nullptr);
    m.engineStarted = true;
    m.serviceLevel = 0.8f;
    body.pos.y = 100.0f; // engine table argument 5000
    m.physicsStep(body, 0, 0, 0, 0.5f, glm::vec3(0), DT);
    // 4800 at full power * 0.8 service * 0.9 from the engine table = 3456. The throttle is not
    // part of currentThrust.
    EXPECT_NEAR(m.currentThrust, 4800 * 0.8f * 0.9f, 0.01f);
    // The throttle comes in only with the force on the body: 3456 * 0.5 = 1728.
    EXPECT_NEAR(glm::length(body.relativeForce), m.currentThrust * 0.5f, 0.05f);
    EXPECT_NEAR(body.relativeForce.y / body.relativeForce.z, -0.2f, 1e-5f);
}

struct GyroCase {
    const char* type;
    float fromThrottle, toThrottle;
    float expectedRoll;
};

TEST(VkAircraftModel, ThrottleChangeRollsTheAircraft) {
    // The expected roll is throttle change * gyroscopic factor * 140000. CAMEL gives 1 * 0.6 *
    // 140000 = 84000, PUP closing the throttle gives -1 * 0.4 * 140000 = -56000, and ALBD3 has
    // factor 0 and never rolls from this.
    const GyroCase cases[] = {{"CAMEL", 0, 1, 84000},
                              {"CAMEL", 0.5f, 0.5f, 0},
                              {"PUP", 1, 0, -56000},
                              {"ALBD3", 0, 1, 0},
                              {"PUP_TRN", 0, 0.5f, 14000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        VkTestBody body;
        VkAircraftModel m(c.type, nullptr);
        m.engineStarted = true;
        // The roll comes from the difference to the previous step's throttle, so this step only
        // sets the starting value. Its own torque is cleared before the measurement.
        m.physicsStep(body, 0, 0, 0, c.fromThrottle, glm::vec3(0), DT);
        body.clearForces();
        m.physicsStep(body, 0, 0, 0, c.toThrottle, glm::vec3(0), DT);
        EXPECT_NEAR(body.relativeTorque.z, c.expectedRoll, 0.01f);
    }
}

// k1 scales the yaw torque caused by pitching, k2 the pitch torque caused by yawing. Both are
// multiplied by the type's gyroscopic factor.
struct CouplingCase {
    float speedMph;
    float k1, k2;
};

TEST(VkAircraftModel, PitchAndYawCouplingBySpeed) {
    const CouplingCase cases[] = {{60, 8000, 6000}, {40, 4000, 3000}, {20, 2000, 1000}, {10, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speedMph);
        VkTestBody body;
        VkAircraftModel m("CAMEL", nullptr);
        m.engineStarted = true;
        // Running the same throttle twice keeps the throttle-change roll out of the measured step,
        // which the zero roll below depends on.
        m.physicsStep(body, 0, 0, 0, 0.7f, glm::vec3(0), DT);
        // The coupling reads the speed stored by the previous step, so writing it here picks the
        // case although the body is given no velocity.
        m.speed = c.speedMph;
        body.clearForces();
        body.angVel = {0.5f, -0.25f, 0};
        m.physicsStep(body, 0, 0, 0, 0.7f, glm::vec3(0), DT);
        // At 60 mph this is -0.5 * 0.6 * 8000 = -2400, and the pitch torque is -0.25 * 0.6 * 6000
        // = -900.
        EXPECT_NEAR(body.relativeTorque.y, -0.5f * 0.6f * c.k1, 0.01f);
        EXPECT_NEAR(body.relativeTorque.x, -0.25f * 0.6f * c.k2, 0.01f);
        EXPECT_NEAR(body.relativeTorque.z, 0.0f, 1e-3f);
    }
}

TEST(VkAircraftModel, OutputsSpeedVerticalSpeedRollRateAndAngle) {
    VkTestBody body;
    VkAircraftModel m("PUP", nullptr);
    body.pos = {3, 14, 5};
    // The two parts, 99.5 and 10 mph, combine to almost exactly 100 mph, of which the vertical
    // speed must report only the 10.
    body.vel = {0, unitsPerSecond(10), unitsPerSecond(100) * 0.995f};
    body.angVel = {0, 0, 1};
    m.physicsStep(body, 0, 0, 0, 0, glm::vec3(0), DT);
    EXPECT_NEAR(m.speed, std::sqrt(100.0f * 0.995f * 100.0f * 0.995f + 100.0f), 1e-2f);
    EXPECT_NEAR(m.vspeed, 10.0f, 1e-3f);
    // One radian per second about the forward axis, given out in degrees.
    EXPECT_NEAR(m.rvelocity, 57.29578f, 1e-3f);
    EXPECT_EQ(m.pos, body.pos);
    EXPECT_FLOAT_EQ(m.aoa, (m.mainWingPort.lastAoa + m.mainWingStarboard.lastAoa) / 2);
}

// The flags name the surfaces expected to lose their lift. The tail flag stands for both the
// stabiliser and the fin.
struct DamageCase {
    int part;
    int amount;
    bool port, starboard, tail, body;
};

// Cut-offs 35 (wings, tail) and 20 (body): the damaged surfaces lose exactly their lift, never drag.
TEST(VkAircraftModel, DamageRemovesLiftButNotDrag) {
    const DamageCase cases[] = {{0, 35, true, false, false, false},
                                {1, 50, false, true, false, false},
                                {2, 35, false, false, true, false},
                                {3, 20, false, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        VkTestBody start;
        start.vel = {0.8f, -1.0f, 15.0f};
        // Both bodies start from the same state and the throttle is 0, so a difference in force
        // can come only from the damage.
        VkTestBody damagedBody = start, intactBody = start;
        VkAircraftModel damaged("PUP", nullptr), intact("PUP", nullptr);
        damaged.damageMap[c.part] = c.amount;
        damaged.physicsStep(damagedBody, 0.3f, 0.2f, 0.1f, 0, glm::vec3(0), DT);
        // Body damage above 15 also shoots the aileron cable through: fly the intact one the same way.
        const float aileron = damaged.aileronCableDamage ? float(damaged.aileronCableDamageInput) : 0.3f;
        // The intact aircraft has to fly second, because its aileron may depend on which way the
        // damaged one's cable went.
        intact.physicsStep(intactBody, aileron, 0.2f, 0.1f, 0, glm::vec3(0), DT);
        glm::vec3 expected(0.0f);
        // Direction times size gives the lift force of a section as the intact aircraft produced
        // it. Drag is left out, so lost drag would show up as a mismatch.
        auto add = [&](bool on, const VkWingSection& s) {
            if (on) expected += s.lastDirectedLift * s.lastLift;
        };
        add(c.port, intact.mainWingPort);
        add(c.starboard, intact.mainWingStarboard);
        add(c.tail, intact.stab);
        add(c.tail, intact.fin);
        add(c.body, intact.fuselage);
        const glm::vec3 missing = intactBody.force - damagedBody.force;
        // Guards against a pass in which both sides of the comparison are close to zero.
        EXPECT_GT(glm::length(expected), 1.0f);
        EXPECT_NEAR(glm::length(missing - expected), 0.0f, glm::length(expected) * 1e-4f);
    }
}

TEST(VkAircraftModel, EngineDamageCutsThrustWhileFuelBurns) {
    VkTestBody body;
    VkAircraftModel m("FOKD7", nullptr);
    m.engineStarted = true;
    m.damageMap[4] = 15;
    const float before = m.currentFuel;
    m.physicsStep(body, 0, 0, 0, 1, glm::vec3(0), DT);
    EXPECT_EQ(m.currentThrust, 0.0f);
    EXPECT_LT(m.currentFuel, before);
    // Engine damage takes the thrust away but leaves the engine flag set, so fuel goes on burning.
    EXPECT_TRUE(m.engineStarted);
}

TEST(VkAircraftModel, ShotAileronCableRollsHardOneWayUntilRepaired) {
    VkAircraftModel m("PUP", nullptr);
    // 16 is just above the cable's limit of 15 and still below 20, where the body would lose its
    // lift as well.
    m.damageMap[3] = 16;
    VkTestBody body;
    body.vel = {0, 0, 15};
    m.physicsStep(body, 0, 0, 0, 0, glm::vec3(0), DT);
    ASSERT_TRUE(m.aileronCableDamage);
    // The side is not fixed, so only its size can be checked: full deflection one way or the
    // other.
    EXPECT_TRUE(m.aileronCableDamageInput == 1 || m.aileronCableDamageInput == -1);
    // The cable decides the roll whatever the stick says.
    VkTestBody left = body, right = body;
    left.clearForces();
    right.clearForces();
    // Copied after the cable broke, so both models roll the same way. A second model damaged on
    // its own could have gone to the other side.
    VkAircraftModel m2 = m;
    m.physicsStep(left, -1, 0, 0, 0, glm::vec3(0), DT);
    m2.physicsStep(right, 1, 0, 0, 0, glm::vec3(0), DT);
    EXPECT_NEAR(left.torque.z, right.torque.z, std::abs(right.torque.z) * 1e-4f + 1e-3f);
    m.resetDamage();
    EXPECT_FALSE(m.aileronCableDamage);
    for (const auto& [part, dmg] : m.damageMap) EXPECT_EQ(dmg, 0) << part;
}

// Control inputs are cleaned once, in their record, before they reach the model; the wind only in
// the model.
TEST(VkAircraftModel, NonFiniteInputsNeverReachTheBody) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    VkTestBody body;
    body.vel = {0, -0.5f, 12};
    VkAircraftModel m("CAMEL", nullptr);
    m.engineStarted = true;
    // The body is integrated after each step, so a bad value in a force would reach the velocity
    // and show in the next round.
    for (int i = 0; i < 3; ++i) {
        // Built anew in each round, because clean() repairs the record in place. It returns false
        // when the record held bad values.
        VkControls c{nan, inf, -inf, nan, 1, false};
        EXPECT_FALSE(c.clean());
        m.physicsStep(body, c.aileronInput, c.elevatorInput, c.rudderInput, c.throttleInput,
                      glm::vec3(nan, 0, 0), DT);
        EXPECT_TRUE(std::isfinite(body.force.x) && std::isfinite(body.force.y) &&
                    std::isfinite(body.force.z));
        EXPECT_TRUE(std::isfinite(body.torque.x) && std::isfinite(body.torque.y) &&
                    std::isfinite(body.torque.z));
        // Fuel carries over from step to step, so one bad throttle value would spoil it for good.
        EXPECT_TRUE(std::isfinite(m.currentFuel));
        body.integrate(DT);
    }
}

TEST(VkAircraftModel, AileronRollsAndElevatorPitchesWithTheExpectedSense) {
    VkTestBody body;
    body.vel = {0, 0, 14};
    VkAircraftModel m("PUP", nullptr);
    m.physicsStep(body, 1, 0, 0, 0, glm::vec3(0), DT);
    // Positive aileron lifts the port wing: a negative rotation about the forward axis.
    EXPECT_LT(body.torque.z, 0.0f);
    VkTestBody down, up;
    down.vel = up.vel = body.vel;
    // Two new models, so that no smoothed angle from one direction leaks into the other.
    VkAircraftModel e1("PUP", nullptr), e2("PUP", nullptr);
    e1.physicsStep(down, 0, 1, 0, 0, glm::vec3(0), DT);
    e2.physicsStep(up, 0, -1, 0, 0, glm::vec3(0), DT);
    // The two torques are compared with each other instead of with zero, since the aircraft may
    // have a pitching moment even with the stick centred.
    EXPECT_GT(down.torque.x, up.torque.x) << "positive elevator lowers the nose";
}

} // namespace
