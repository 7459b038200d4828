/*
 * Flies an aircraft by computing stick, rudder, throttle and trigger values from a snapshot of
 * inputs and writing them to a state that outlives the object. setAutoPilot() records the goals of
 * a mode, and frame() then runs that mode once per frame. The level and heading controllers first
 * let dead stick, stall recovery or terrain avoidance take over, and later steps respect that
 * through _overridden. Fighting adds target choice, pursuit, gun aim and collision breaks on top
 * of the heading controller, so the order of these steps decides which one has the last word on
 * the stick.
 */
#include "flight/model/VkAutoPilot.hpp"

#include "flight/model/VkInterpolator.hpp"
#include "flight/model/VkPidController.hpp"
#include "flight/model/VkText.hpp"

#include <algorithm>
#include <cmath>

using engine::Quat;
using engine::Vec3;

namespace {

// One correction is enough for the difference of two headings within ±180. Wanted 170 and flown
// -170 differ by 340, which becomes -20: the short way round.
float wrap180(float h) {
    if (h < -180.0f) h += 360.0f;
    if (h > 180.0f) h -= 360.0f;
    return h;
}

} // namespace

float stallMargin(float elevator, float aoa, float stallAoa) {
    // A pull (negative elevator) raises the angle of attack, a push lowers it.
    const bool towardStall = (elevator < 0.0f && aoa > 0.0f) || (elevator > 0.0f && aoa < 0.0f);
    // An input that leads away from the stall keeps full authority. A stall angle that is not
    // positive switches the easing off, which also avoids dividing by zero.
    if (!towardStall || !(stallAoa > 0.0f)) return 1.0f;
    return std::clamp((stallAoa - std::fabs(aoa)) / ((1.0f - STALL_EASE_FRACTION) * stallAoa), 0.0f, 1.0f);
}

// Predicts the closest approach from the present velocities and returns a unit direction to escape
// in, or nothing when the two pass at AVOID_MISS or more. A target 100 units straight ahead,
// closing at 50 per second, gives t = 5000 / 2500 = 2 seconds, before the limit to the look-ahead.
std::optional<Vec3> VkBreakAway::direction(Vec3 ownPosition, Vec3 ownVelocity, Vec3 ownRight,
                                           float heightAboveTerrain, Vec3 targetPosition,
                                           Vec3 targetVelocity) {
    const Vec3 toTarget = targetPosition - ownPosition;
    const Vec3 closing = targetVelocity - ownVelocity;
    const float closingSquared = glm::dot(closing, closing);
    // Time of the closest approach, limited to the look-ahead (now, when the two draw apart).
    float t = closingSquared > 1e-6f ? -glm::dot(toTarget, closing) / closingSquared : 0.0f;
    t = std::clamp(t, 0.0f, AVOID_SECONDS);
    // From the target to this aircraft at the closest approach.
    const Vec3 miss = -(toTarget + closing * t);
    if (glm::dot(miss, miss) >= AVOID_MISS * AVOID_MISS) return std::nullopt;
    // On a collision course the miss vector is close to zero and gives no usable direction. The
    // bias sends each aircraft to its own right, and for two that meet head-on those are opposite
    // sides.
    Vec3 away = miss + ownRight * RIGHT_BIAS;
    // Near the ground the break may go sideways or up but not down. A height of 0 or less skips
    // the rule.
    if (heightAboveTerrain > 0.0f && heightAboveTerrain < AVOID_LOW) away.y = std::max(away.y, 0.0f);
    // What remains can still be almost zero, for instance after the downward part was removed, and
    // normalizing it would divide by zero.
    if (glm::dot(away, away) < 1e-8f) away = ownRight;
    return glm::normalize(away);
}

// Turns a break direction into stick values by splitting it into a sideways and an upward part in
// the aircraft's own axes. The direction is expected to have unit length, since the -0.5 limit
// below depends on it.
VkBreakAway::Controls VkBreakAway::controls(Quat rotation, Vec3 away, float aoa, float stallAoa) {
    const float side = glm::dot(away, rotation * engine::kRight);
    const float up = glm::dot(away, rotation * engine::kUp);
    // Positive aileron rolls to the right. The lift (up) leans toward the break side, or, when that
    // lies well below, the aircraft's underside does and the stick pushes.
    const bool push = up < -0.5f;
    // The bank angle still to be rolled. Side 1 and up 0 give 90 degrees to the right; side 0.6
    // and up -0.8 give about -37, a roll to the left that turns the underside toward the break.
    const float bankError = push ? std::atan2(-side, -up) : std::atan2(side, up);
    Controls c;
    c.aileron = std::clamp(bankError * engine::kRadToDeg / FULL_AILERON_DEGREES, -1.0f, 1.0f);
    // The elevator waits for the roll: at 90 degrees of bank error or more it is 0, and it grows
    // to full as the error goes to 0. Pulling earlier would bend the path the wrong way.
    const float aligned = std::max(std::cos(bankError), 0.0f);
    c.elevator = (push ? PUSH : -PULL) * aligned;
    c.elevator *= stallMargin(c.elevator, aoa, stallAoa);
    return c;
}

// _rotation is a working attitude that turnBodyToward() may turn during the frame; forward() and
// the break directions read it, not the input.
VkAutoPilot::VkAutoPilot(VkAutoPilotState& state, const VkAutoPilotInputs& inputs,
                         const VkAutoPilotControllers& controllers, const VkAutoPilotHooks& h)
    : s(state), in(inputs), ctl(controllers), hooks(h), _rotation(inputs.rotation) {}

// Enters a mode with the present flight state as its goals, so that switching it on causes no
// jump. An unknown mode is stored too, and frame() then only clears the stick and rudder outputs
// and moves the working level.
void VkAutoPilot::setAutoPilot(VkAutoPilotState& s, const VkAutoPilotInputs& in, int ap) {
    // The working level starts at the present height, whatever level was flown before, and frame()
    // moves it toward the wanted one.
    s.currentAutoLevel = in.height;
    switch (ap) {
    case VkAutoPilotState::AUTO_HEADING:
        s.desiredAutoHeading = wrap180(in.yaw);
        // Heading mode also holds height and speed, so it needs all that level mode records.
        [[fallthrough]];
    case VkAutoPilotState::AUTO_LEVEL:
        s.desiredAutoLevel = in.height;
        s.desiredAutoSpeed = in.speed;
        s.throttleInputAuto = in.throttleInput;
        break;
    case VkAutoPilotState::AUTO_LOITER:
    case VkAutoPilotState::AUTO_FIGHT:
        s.desiredAutoHeading = in.yaw;
        s.desiredAutoLoiterPosition = in.position;
        // Counted down once per loiter call, so the aircraft keeps its present heading for about
        // 2000 calls before its first new one.
        s.lastLoiterTurnCounter = 2000;
        s.desiredAutoSpeed = ap == VkAutoPilotState::AUTO_FIGHT ? 100.0f : in.speed;
        s.throttleInputAuto = in.throttleInput;
        break;
    default:
        break;
    }
    s.autoType = ap;
}

Vec3 VkAutoPilot::forward() const {
    return _rotation * engine::kForward;
}

// Runs the current mode once. Stick and rudder are recomputed from zero, while throttle and
// trigger keep their values until a mode changes them.
void VkAutoPilot::frame() {
    // A zero-length frame would divide the controllers' derivative by zero.
    if (!(in.frameTime > 0.0f)) return;
    const float dt = in.frameTime;
    // The controllers add to the aileron with +=, so what the last frame left would pile up
    // without this reset.
    s.aileronInputAuto = 0.0f;
    s.elevatorInputAuto = 0.0f;
    s.rudderInputAuto = 0.0f;
    // The working level moves at 5 units per second, so a goal 100 units higher is approached over
    // about 20 seconds instead of in one hard pull. It stops within 1 unit of the goal, which
    // keeps it from swinging around it.
    if (s.currentAutoLevel < s.desiredAutoLevel - 1.0f) s.currentAutoLevel += 5.0f * dt;
    if (s.currentAutoLevel > s.desiredAutoLevel + 1.0f) s.currentAutoLevel -= 5.0f * dt;

    // A pilot who moves the stick by 0.2 or more on either axis suspends the level, heading and
    // loiter modes for that frame. Fight mode does not ask.
    const bool stickFree = std::fabs(in.aileronInput) < 0.2f && std::fabs(in.elevatorInput) < 0.2f;
    switch (s.autoType) {
    case VkAutoPilotState::AUTO_LEVEL:
        if (stickFree) CalcAutoLevel();
        break;
    case VkAutoPilotState::AUTO_HEADING:
        if (stickFree) {
            // A steep attitude is levelled first; the heading controller takes over once pitch and
            // roll are within 20 degrees.
            if (std::fabs(in.pitch) > 20.0f || std::fabs(in.roll) > 20.0f)
                CalcAutoLevel();
            else
                CalcAutoHeading();
        }
        break;
    case VkAutoPilotState::AUTO_LOITER:
        if (stickFree) CalcAutoLoiter();
        break;
    case VkAutoPilotState::AUTO_FIGHT:
        fight();
        break;
    default:
        break;
    }
}

// Adds to the aileron instead of setting it, so it can be combined with a heading correction. The
// wanted roll is 0.
void VkAutoPilot::addRollCorrection() {
    s.aileronInputAuto += ctl.rollPid->GetOutput(in.roll, in.frameTime) * in.settingAileron * 0.1f;
}

void VkAutoPilot::unrollControllers() {
    ctl.rollPid->unroll();
    ctl.pitchPid->unroll();
    ctl.headingPid->unroll();
}

// Callers must return at once when this is true, or they would overwrite the rescue inputs. No
// branch clears _overridden, so it also tells the later steps of a fight that the controls are
// taken.
bool VkAutoPilot::protectiveOverride() {
    // The first override that takes the controls wins; the later ones are not evaluated.
    if (deadStick() || stallRecovery()) {
        _overridden = true;
        // Terrain avoidance is recorded separately because breakAway() may take the stick from it,
        // but not from the other two.
        _terrainOverride = false;
    } else if (terrainAvoidance()) {
        _overridden = true;
        _terrainOverride = true;
    }
    return _overridden;
}

void VkAutoPilot::CalcAutoLevel() {
    if (protectiveOverride()) return;
    addRollCorrection();
    // The error is height minus level because a positive elevator pushes the nose down: too high
    // has to give a push.
    s.elevatorInputAuto =
        ctl.heightPid->GetOutput(in.height - s.currentAutoLevel, in.frameTime) * in.settingElevator;
    // Here the order is wanted minus actual, since more throttle raises the speed.
    s.throttleInputAuto = ctl.throttlePid->GetOutput(s.desiredAutoSpeed - in.speed, in.frameTime);
}

void VkAutoPilot::CalcAutoHeading() {
    if (protectiveOverride()) return;
    const float dt = in.frameTime;
    float e = in.height - s.currentAutoLevel;
    // More than 10 units too low, the climb comes before the heading: wings level, nose toward 20
    // degrees up, throttle opening by 1 per second.
    if (e < -10.0f) {
        s.elevatorInputAuto = ctl.pitchPid->GetOutput(in.pitch - 20.0f, dt) * in.settingElevator;
        addRollCorrection();
        s.rudderInputAuto *= dt;
        s.throttleInputAuto = std::min(s.throttleInputAuto + dt, 1.0f);
        return;
    }
    const float h = wrap180(s.desiredAutoHeading - in.yaw);
    s.aileronInputAuto += ctl.headingPid->GetOutput(h, dt) * in.settingAileron * 0.1f;
    // In a fight the height is judged 40 units ahead along the nose. With a forward y of 0.25 the
    // aircraft counts as 10 units higher than it is, so it begins to level off before it reaches
    // the target's height.
    if (s.autoType == VkAutoPilotState::AUTO_FIGHT) e = forward().y * 40.0f + in.height - s.currentAutoLevel;
    s.elevatorInputAuto = ctl.heightPid->GetOutput(e, dt) * in.settingElevator;
    s.throttleInputAuto = ctl.throttlePid->GetOutput(s.desiredAutoSpeed - in.speed, dt);
}

// Wanders around the loiter position by choosing a new heading every 700 to about 1000 calls and
// letting the other controllers fly it.
void VkAutoPilot::CalcAutoLoiter() {
    s.lastLoiterTurnCounter -= 1;
    if (s.lastLoiterTurnCounter <= 0) {
        s.lastLoiterTurnCounter = 700 + hooks.rangeInt(0, 300);
        const Vec3 delta = s.desiredAutoLoiterPosition - in.position;
        // Beyond 300 units the new heading leads back to the loiter position; within that distance
        // it is random.
        if (glm::length(delta) > 300.0f)
            s.desiredAutoHeading = engine::headingDeg(delta);
        else
            s.desiredAutoHeading = static_cast<float>(hooks.rangeInt(-180, 180));
    }
    s.desiredAutoLevel = s.desiredAutoLoiterPosition.y;
    if (std::fabs(in.pitch) > 20.0f || std::fabs(in.roll) > 20.0f)
        CalcAutoLevel();
    else
        CalcAutoHeading();
}

// Glides with the engine off and reports whether it took the controls. The stall flag is not
// updated while it does.
bool VkAutoPilot::deadStick(const std::string&) {
    if (in.engineStarted) {
        s.dead_stick_state = false;
        return false;
    }
    s.dead_stick_state = true;
    addRollCorrection();
    // Without thrust the elevator controls the speed, aiming 5 above stall speed. With a stall
    // speed of 45 and a speed of 40 the error is +10, which asks for a push to gain speed.
    s.elevatorInputAuto =
        ctl.pitchPid->GetOutput(in.stallSpeed + 5.0f - in.speed, in.frameTime) * in.settingElevator;
    // Close to the ground the glide flares to touch down gently.
    if (in.heightAboveTerrain > 0.0f && in.heightAboveTerrain < FLARE_HEIGHT && in.vspeed < -FLARE_SINK)
        s.elevatorInputAuto = std::min(s.elevatorInputAuto, -FLARE_PULL);
    // The glide must not hold the wings stalled (stall recovery is not evaluated while it flies):
    // its pull eases off toward the stall angle and is gone beyond it.
    s.elevatorInputAuto *= stallMargin(s.elevatorInputAuto, in.aoa, in.stallAoa);
    s.rudderInputAuto *= 0.95f;
    return true;
}

// Only the throttle moves here, by 1 per second up to full; the callers deal with the stick.
void VkAutoPilot::centreAndOpenThrottle() {
    s.throttleInputAuto = std::min(s.throttleInputAuto + in.frameTime, 1.0f);
}

// Acts beyond the stall angle on either side. The stick and rudder values are shrunk to almost
// nothing, so no pull keeps the wings stalled, and power is added.
bool VkAutoPilot::stallRecovery(const std::string&) {
    if (in.aoa > in.stallAoa || in.aoa < -in.stallAoa) {
        s.stalled_state = true;
        s.aileronInputAuto *= in.frameTime;
        s.elevatorInputAuto *= in.frameTime;
        s.rudderInputAuto *= in.frameTime;
        centreAndOpenThrottle();
        unrollControllers();
        return true;
    }
    s.stalled_state = false;
    return false;
}

bool VkAutoPilot::terrainAvoidance(const std::string&) {
    // A height of 0 or less counts as no usable reading: nothing is taken over and the state flag
    // stays as it was.
    if (in.heightAboveTerrain <= 0.0f) return false;
    if (in.heightAboveTerrain >= 30.0f) {
        s.terrain_avoidance_state = false;
        return false;
    }
    s.terrain_avoidance_state = true;
    addRollCorrection();
    // Aims at 25 degrees nose up; a lower nose gives a negative error and so a pull.
    s.elevatorInputAuto = ctl.pitchPid->GetOutput(in.pitch - 25.0f, in.frameTime) * in.settingElevator;
    s.rudderInputAuto *= in.frameTime;
    centreAndOpenThrottle();
    unrollControllers();
    return true;
}

// Raises a wanted level to at least FIGHT_FLOOR above the ground below. At height 120 and 50 above
// the terrain the ground lies at 70, so the result is no less than 70 + FIGHT_FLOOR.
float VkAutoPilot::fightLevel(float wanted) const {
    if (in.heightAboveTerrain <= 0.0f) return wanted;
    return std::max(wanted, in.height - in.heightAboveTerrain + FIGHT_FLOOR);
}

void VkAutoPilot::publishTestPilot(const std::string& text) {
    if (in.vkName == TEST_PILOT && hooks.publishLog) hooks.publishLog(text);
}

// Picks the nearest suitable enemy in two passes, the second with looser rules, and sets how long
// the choice stands.
void VkAutoPilot::chooseTarget(std::vector<VkFightCandidate>& candidates) {
    s.lastCheckTargetTime = in.nowMillis;
    for (VkFightCandidate& c : candidates) {
        c.objectDistance = glm::distance(c.position, in.position);
        // Distances are reported for all candidates, including those that cannot become the
        // target.
        if (hooks.stampDistance) hooks.stampDistance(c.id, c.objectDistance);
    }
    const void* previous = s.closeTargetAircraft;
    // Without a target the next search comes after 20 seconds; a successful one raises this to 240
    // at the end.
    s.lastCheckTargetDelayTime = 20000;
    s.closeTargetAircraft = nullptr;

    auto eligible = [&](const VkFightCandidate& c) {
        return c.vkTeam != in.vkTeam && c.totalDamage <= 35 && c.heightAboveTerrain >= 20.0f;
    };
    // The nearest candidate that passes, the earlier one of equal distances: what the first to pass
    // in a list stably sorted by distance would be, without sorting the whole list.
    auto nearest = [&](auto passes) -> const VkFightCandidate* {
        const VkFightCandidate* best = nullptr;
        for (const VkFightCandidate& c : candidates)
            if ((!best || c.objectDistance < best->objectDistance) && passes(c)) best = &c;
        return best;
    };
    const char* pass = "1";
    // An autopilot fighter first looks for enemies that are not autopilot fighters themselves; the
    // second pass drops that limit.
    const VkFightCandidate* target = nearest([&](const VkFightCandidate& c) {
        return eligible(c) && !(in.isAutoPilotFighter && c.isAutoPilotFighter);
    });
    if (!target) {
        pass = "2";
        target = nearest([&](const VkFightCandidate& c) { return c.vkName != in.vkName && eligible(c); });
    }
    if (!target) {
        if (hooks.publishLog) hooks.publishLog("AUTO FIGHT NO TARGET FOUND");
        return;
    }
    s.closeTargetAircraft = target->id;
    // Finding the same target again is not announced.
    if (target->id != previous && hooks.publishLog)
        hooks.publishLog(std::string(pass) + " AUTO FIGHT NEW TARGET " + target->aircraftName + " " +
                         target->vkName);
    s.lastCheckTargetDelayTime = 240000;
}

// Turns the working attitude itself toward a point at a limited rate, in addition to what the
// stick does. Its own up vector is the reference, so the wings are not forced level.
void VkAutoPilot::turnBodyToward(Vec3 target, float degreesPerSecond) {
    if (_overridden) return;
    const Vec3 dir = target - in.position;
    if (glm::dot(dir, dir) < 1e-12f) return;
    const Quat goal = engine::lookRotation(dir, _rotation * engine::kUp);
    // The absolute value is needed because a quaternion and its negative are the same rotation.
    // Nearly equal attitudes are set directly, which avoids interpolating over a tiny angle.
    if (std::fabs(glm::dot(_rotation, goal)) > 0.999999f) {
        _rotation = goal;
    } else {
        const float angle = engine::angleBetween(_rotation, goal);
        // The share of the remaining angle allowed this frame. At 3 degrees per second and 0.02 s
        // that is 0.06 degrees, so with 6 degrees to go t is 0.01.
        const float t = angle > 0.0f ? std::min(degreesPerSecond * in.frameTime / angle, 1.0f) : 1.0f;
        _rotation = engine::slerp(_rotation, goal, t);
    }
    _rotated = true;
}

void VkAutoPilot::setGeometry(const std::string& mode) {
    // Called on each fight frame that has a mode, so only a change may be logged.
    if (mode == s.lastAutopilotMode) return;
    s.lastAutopilotMode = mode;
    if (in.vkName == TEST_PILOT) {
        publishTestPilot(in.vkName + " " + mode);
        return;
    }
    if (!hooks.debugLog) return;
    if (mode == "LEAD FRONT")
        hooks.debugLog("LEAD FRONT " + in.vkName);
    else if (mode == "LAG FRONT")
        hooks.debugLog("LAG FRONT " + in.vkName);
    else if (mode == "PURE FRONT")
        hooks.debugLog(">>>>>>>>>>> PURE FRONT " + in.vkName);
}

std::optional<Vec3> VkAutoPilot::breakDirection(const VkFightCandidate& other) const {
    return VkBreakAway::direction(in.position, in.velocity, _rotation * engine::kRight, in.heightAboveTerrain,
                                  other.position, other.velocity);
}

void VkAutoPilot::breakAway(Vec3 away, float distance) {
    // Dead stick and stall recovery keep the controls; terrain avoidance gives them up.
    if (_overridden && !_terrainOverride) return;
    const VkBreakAway::Controls c = VkBreakAway::controls(_rotation, away, in.aoa, in.stallAoa);
    // Replaces what the pursuit wrote instead of adding to it, so it has to run after the aiming
    // steps. The throttle is left as it was.
    s.aileronInputAuto = c.aileron;
    s.elevatorInputAuto = c.elevator;
    s.rudderInputAuto = 0.0f;
    if (hooks.debugLog) hooks.debugLog("BREAK " + in.vkName + " " + vkFloatText(distance));
}

void VkAutoPilot::scanTraffic() {
    // The full scan runs once every SCAN_FRAMES calls. In between, the chosen aircraft is
    // remembered by its id.
    if (--s.trafficScanCountdown > 0) return;
    s.trafficScanCountdown = VkBreakAway::SCAN_FRAMES;
    s.trafficAircraft = nullptr;
    if (!hooks.traffic) return;
    float nearestMiss = VkBreakAway::AVOID_MISS;
    const Vec3 right = _rotation * engine::kRight;
    for (const VkTraffic& t : hooks.traffic(VkBreakAway::SCAN_RANGE)) {
        const Vec3 toOther = t.position - in.position;
        // The hook may return aircraft beyond the requested range; they are dropped here.
        if (glm::dot(toOther, toOther) > VkBreakAway::SCAN_RANGE * VkBreakAway::SCAN_RANGE) continue;
        if (!VkBreakAway::direction(in.position, in.velocity, right, in.heightAboveTerrain, t.position,
                                    t.velocity))
            continue;
        // The nearest pass now or at the closest approach decides.
        const float miss = std::min(glm::length(toOther), VkBreakAway::AVOID_MISS);
        if (!s.trafficAircraft || miss < nearestMiss) {
            s.trafficAircraft = t.id;
            nearestMiss = miss;
        }
    }
}

std::optional<Vec3> VkAutoPilot::trafficBreak(float& distance) {
    if (!s.trafficAircraft || !hooks.candidate) return std::nullopt;
    // Position and velocity are fetched anew on each call, so the break follows the other aircraft
    // between two scans.
    const std::optional<VkFightCandidate> other = hooks.candidate(s.trafficAircraft);
    if (!other) {
        s.trafficAircraft = nullptr;
        return std::nullopt;
    }
    distance = glm::distance(other->position, in.position);
    return breakDirection(*other);
}

// Ends the engagement, stops firing and makes the present position the new loiter centre. The
// delay counts from the last search, not from now: a target chosen 60 seconds ago and dropped with
// 21000 is followed by a search on the next frame.
void VkAutoPilot::dropTarget(std::int64_t delay, const char* why) {
    s.lastTargetAircraft = s.closeTargetAircraft;
    s.closeTargetAircraft = nullptr;
    s.triggerInputAuto = 0;
    s.desiredAutoLoiterPosition = in.position;
    s.lastCheckTargetDelayTime = delay;
    publishTestPilot(why);
}

// The geometry of one frame, computed once so that pursuit, guns and breaks judge the same
// situation even after the body has been turned.
struct VkAutoPilot::Engagement {
    // A reference to the copy held in fight(), so an Engagement must not outlive that call.
    const VkFightCandidate& target;
    Vec3 forward;
    /// Distance to the target and the unit direction to it.
    float distance;
    Vec3 direction;
    /// Whether the target lies ahead (one unit forward brings it closer).
    bool ahead;
    /// The collision break from the target, or else from the traffic (with its distance).
    std::optional<Vec3> away;
    // Stays empty when the target itself calls for a break, since that one goes first.
    std::optional<Vec3> trafficAway;
    float trafficDistance;
    Vec3 aim;
    /// The target's direction of flight and how far ahead of it a lead point lies.
    Vec3 targetHeading;
    float lead;
};

// Runs one fight frame in a fixed order. Pursuit comes first because it finds out whether a
// protective override holds the controls; the collision break comes after the aiming so that its
// stick values stand; the target is dropped last, when no step needs it any more.
void VkAutoPilot::fight() {
    if (emergencyLoiter()) return;
    const std::optional<VkFightCandidate> target = currentTarget();
    // Scanned with or without a target, because both paths below avoid traffic.
    scanTraffic();
    if (!target) return loiterClear();
    const Engagement e = engage(*target);
    const std::string mode = pursue(e);
    fireGuns(e);
    breakFromCollision(e);
    dropSpentTarget(e);
    if (!mode.empty()) setGeometry(mode);
}

bool VkAutoPilot::emergencyLoiter() {
    // A roll rate above 200 degrees per second, either way, is treated as loss of control: the
    // fight is skipped for this frame.
    if (std::fabs(in.rvelocity) <= 200.0f) return false;
    if (hooks.debugLog) hooks.debugLog("EMG LOITER " + in.vkName + " " + vkFloatText(in.rvelocity));
    CalcAutoLoiter();
    return true;
}

std::optional<VkFightCandidate> VkAutoPilot::currentTarget() {
    // The stored target is kept until its delay has run out, even if another enemy comes nearer.
    if (in.nowMillis - s.lastCheckTargetTime > s.lastCheckTargetDelayTime) {
        std::vector<VkFightCandidate> candidates;
        if (hooks.candidates) candidates = hooks.candidates();
        chooseTarget(candidates);
    }
    std::optional<VkFightCandidate> target;
    if (s.closeTargetAircraft) {
        if (hooks.candidate) target = hooks.candidate(s.closeTargetAircraft);
        // The target left the scene: search again at the next frame.
        if (!target) {
            s.closeTargetAircraft = nullptr;
            s.triggerInputAuto = 0;
            s.lastCheckTargetDelayTime = 0;
        }
    }
    return target;
}

void VkAutoPilot::loiterClear() {
    publishTestPilot("LOITER");
    CalcAutoLoiter();
    // A dropped target (shot up, or too close) is often still near: keep clear of it, and of the
    // other traffic.
    std::optional<Vec3> away;
    float distance = 0.0f;
    if (s.lastTargetAircraft && hooks.candidate) {
        // The former target is checked before the traffic, and its id is forgotten once it has
        // left the scene.
        if (const std::optional<VkFightCandidate> last = hooks.candidate(s.lastTargetAircraft)) {
            away = breakDirection(*last);
            distance = glm::distance(last->position, in.position);
        } else {
            s.lastTargetAircraft = nullptr;
        }
    }
    if (!away) away = trafficBreak(distance);
    if (away) breakAway(*away, distance);
}

VkAutoPilot::Engagement VkAutoPilot::engage(const VkFightCandidate& T) {
    const Vec3 f = forward();
    const Vec3 toT = T.position - in.position;
    const float d = glm::length(toT);
    // At zero distance there is no direction to the target, so the nose direction stands in and
    // the division is avoided.
    const Vec3 u = d > 1e-6f ? toT / d : f;
    const float d1 = glm::distance(in.position + f, T.position);
    // Close combat aims at the target, or past it when the two would collide; the break from other
    // traffic takes the stick without moving the aim.
    const std::optional<Vec3> away = breakDirection(T);
    float trafficDistance = 0.0f;
    const std::optional<Vec3> trafficAway = away ? std::nullopt : trafficBreak(trafficDistance);
    const Vec3 aim = away ? T.position + *away * VkBreakAway::AVOID_OFFSET : T.position;
    // The lead grows with distance and target speed: at 400 units and speed 100 it is 400 × 0.002
    // × 100 = 80 units.
    return Engagement{T,
                      f,
                      d,
                      u,
                      d1 < d,
                      away,
                      trafficAway,
                      trafficDistance,
                      aim,
                      engine::safeNormalize(T.velocity),
                      d * 0.002f * T.speed};
}

void VkAutoPilot::chaseSetUp(const Engagement& e) {
    s.desiredAutoHeading = engine::headingDeg(e.aim - in.position);
    s.desiredAutoLevel = fightLevel(e.aim.y);
    // Flies 20 faster than the target, but not below three quarters of corner speed. With a corner
    // speed of 105, a target at 90 gives 110 and one at 50 gives 78.75.
    s.desiredAutoSpeed = std::max(e.target.speed + 20.0f, 0.75f * in.cornerSpeed);
}

// A protective override (dead stick, stall, terrain) that took the controls in the heading controller
// keeps them for the frame: the gun aim neither blends into its elevator, banks the wings nor turns
// the body.
void VkAutoPilot::aimElevator(const Engagement& e, float dt) {
    if (_overridden) return;
    const float aimDistance = glm::distance(e.aim, in.position);
    // Rounding can push the quotient slightly past 1, where asin has no result, so it is clamped.
    const float ratio =
        aimDistance > 1e-6f ? std::clamp((e.aim.y - in.height) / aimDistance, -1.0f, 1.0f) : 0.0f;
    // The climb angle to the aim point plus the type's gun offset: 10 units up at a distance of
    // 100 is 5.7 degrees, or 8.7 with an offset of 3.
    const float wanted = in.gunneryPitch + std::asin(ratio) * engine::kRadToDeg;
    const float p = ctl.pitchPid->GetOutput(in.pitch - wanted, dt);
    const float w = ctl.pitchFactorInterpolator->calculate(e.distance);
    // Mixes height holding and gun aim by distance: weight 0 keeps the heading controller's
    // elevator and weight 1 uses the aim alone. It therefore has to follow CalcAutoHeading().
    s.elevatorInputAuto = s.elevatorInputAuto * (1.0f - w) + w * p * in.settingElevator;
}

void VkAutoPilot::rollToHeading(float dt) {
    if (_overridden) return;
    const float h = wrap180(s.desiredAutoHeading - in.yaw);
    // Added to the aileron from CalcAutoHeading() for a harder turn, with a random strength
    // between 0.1 and 0.3.
    s.aileronInputAuto += ctl.headingPid->GetOutput(h, dt) * in.settingAileron * hooks.rangeFloat(0.1f, 0.3f);
}

// Chooses the manoeuvre by distance and by whether the target is ahead, and returns its name for
// the log. Exactly 350 belongs to the lag band and exactly 150 to close combat; at distance 0
// nothing is flown and the name is empty.
std::string VkAutoPilot::pursue(const Engagement& e) {
    const float dt = in.frameTime;
    const VkFightCandidate& T = e.target;
    const float d = e.distance;
    auto behind = [&](const char* mode) {
        // The goals must be set before CalcAutoHeading(), which reads them; the aim and the extra
        // roll then build on its output.
        chaseSetUp(e);
        CalcAutoHeading();
        aimElevator(e, dt);
        rollToHeading(dt);
        return std::string(mode);
    };
    // In front of the target at range: fly to a point ahead of it (lead) or behind it (lag).
    auto front = [&](Vec3 point, float level, const char* mode) {
        s.desiredAutoHeading = engine::headingDeg(point - in.position);
        s.desiredAutoLevel = fightLevel(level);
        s.desiredAutoSpeed = in.maxSpeed;
        CalcAutoHeading();
        s.rudderInputAuto = 0.0f;
        return std::string(mode);
    };
    if (d > 350.0f) {
        if (!e.ahead) return behind("LEAD BEHIND");
        return front(T.position + e.lead * e.targetHeading, T.position.y, "LEAD FRONT");
    }
    if (d > 150.0f) {
        if (!e.ahead) return behind("LAG BEHIND");
        const Vec3 p = T.position - e.lead * e.targetHeading;
        // The lag point is flown 5 units above the target's height.
        return front(p, p.y + 5.0f, "LAG FRONT");
    }
    if (d > 0.0f) {
        chaseSetUp(e);
        CalcAutoHeading();
        aimElevator(e, dt);
        if (!e.ahead) {
            rollToHeading(dt);
            return "PURE BEHIND";
        }
        turnBodyToward(e.aim, 3.0f);
        return "PURE FRONT";
    }
    return {};
}

void VkAutoPilot::fireGuns(const Engagement& e) {
    const float d = e.distance;
    // Written as a negation so that a distance that is not a number also holds fire.
    if (!(d < 120.0f)) {
        s.triggerInputAuto = 0;
        return;
    }
    // The tolerance is compared with the gap between two unit vectors, so 0.1 would allow about
    // 5.7 degrees off the nose.
    const float tolerance = ctl.gunsDistanceInterpolator->calculate(d);
    // Comes on top of the 3 degrees per second from close pursuit, and is faster within 40 units.
    // The firing test below still uses the nose direction from before these turns.
    turnBodyToward(e.aim, d > 40.0f ? 5.0f : 7.0f);
    if (glm::length(e.forward - e.direction) < tolerance && e.ahead) {
        s.triggerInputAuto = 1;
        if (hooks.debugLog) hooks.debugLog("GUNS GUNS GUNS " + vkFloatText(d));
    } else {
        s.triggerInputAuto = 0;
    }
}

void VkAutoPilot::breakFromCollision(const Engagement& e) {
    if (e.away)
        breakAway(*e.away, e.distance);
    else if (e.trafficAway)
        breakAway(*e.trafficAway, e.trafficDistance);
}

void VkAutoPilot::dropSpentTarget(const Engagement& e) {
    const VkFightCandidate& T = e.target;
    // New targets may have at most 35 damage, but one already engaged is pursued up to 55.
    if (T.totalDamage > 55) dropTarget(21000, "TARGET PROBABLY DESTROYED");
    // The first drop clears the stored target, so the checks on it let at most one reason apply
    // per frame. T stays readable because it refers to the copy in fight().
    if (s.closeTargetAircraft && e.distance < 5.0f) dropTarget(22000, "TARGET TO CLOSE");
    if (s.closeTargetAircraft && T.heightAboveTerrain * UNITS_2_FEET < 15.0f)
        dropTarget(23000, "TARGET TO LOW");
}
