#pragma once

#include "engine/core/Math.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class VkPidController;
class VkInterpolator;

/// Autopilot targets, outputs and flags of one aircraft, carried from frame to frame.
struct VkAutoPilotState {
    static constexpr int AUTO_LEVEL = 0;
    static constexpr int AUTO_HEADING = 1;
    static constexpr int AUTO_LOITER = 2;
    static constexpr int AUTO_FIGHT = 3;

    int autoType = AUTO_LEVEL;
    /// mph.
    float desiredAutoSpeed = 75.0f;
    /// Heights in world units; the commanded height ramps toward the desired one at 5 units/s.
    float desiredAutoLevel = 0.0f;
    float currentAutoLevel = 0.0f;
    /// Degrees, atan2(east, north), -180...180.
    float desiredAutoHeading = 0.0f;
    engine::Vec3 desiredAutoLoiterPosition{0.0f};
    /// Frames until the next loiter turn.
    int lastLoiterTurnCounter = 2000;
    /// Text of the last fight geometry ("LEAD FRONT", ...).
    std::string lastAutopilotMode;

    float aileronInputAuto = 0.0f;
    float elevatorInputAuto = 0.0f;
    float rudderInputAuto = 0.0f;
    float throttleInputAuto = 0.75f;
    int triggerInputAuto = 0;

    bool stalled_state = false;
    bool terrain_avoidance_state = false;
    bool dead_stick_state = false;

    /// Fight target search, wall-clock milliseconds.
    std::int64_t lastCheckTargetTime = 0;
    std::int64_t lastCheckTargetDelayTime = 20000;
    /// The current fight target, matched by identity against the frame's candidates; never dereferenced.
    const void* closeTargetAircraft = nullptr;
    /// The last dropped target, still kept clear of while the fighter loiters; never dereferenced.
    const void* lastTargetAircraft = nullptr;
    /// The other aircraft nearest to colliding with this one at the last traffic scan (none when
    /// all pass clear), and frames until the next scan; never dereferenced.
    const void* trafficAircraft = nullptr;
    int trafficScanCountdown = 0;
};

/// What the autopilot reads of its aircraft in one frame.
struct VkAutoPilotInputs {
    /// Length of the last frame in seconds.
    float frameTime = 0.02f;
    std::int64_t nowMillis = 0;

    float pitch = 0.0f, roll = 0.0f, yaw = 0.0f;
    /// World height (y) of the aircraft.
    float height = 0.0f;
    float speed = 0.0f;
    /// Vertical speed on the scale of `speed` (mph), negative when sinking.
    float vspeed = 0.0f;
    float aoa = 0.0f;
    /// Roll rate in degrees per second.
    float rvelocity = 0.0f;
    /// -1 until the terrain probe has measured.
    float heightAboveTerrain = -1.0f;
    bool engineStarted = true;
    /// The pilot's own stick and throttle.
    float aileronInput = 0.0f;
    float elevatorInput = 0.0f;
    float throttleInput = 0.0f;

    engine::Vec3 position{0.0f};
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// World velocity in units per second.
    engine::Vec3 velocity{0.0f};

    float stallAoa = 5.0f, stallSpeed = 35.0f, cornerSpeed = 75.0f, maxSpeed = 120.0f, gunneryPitch = 0.0f;
    /// The type's stick scaling.
    float settingAileron = 0.1f, settingElevator = 0.15f;

    std::string aircraftName;
    std::string vkName;
    std::string vkTeam;
    bool isAutoPilotFighter = false;
};

/// The aircraft's controllers and AI curves the autopilot drives.
struct VkAutoPilotControllers {
    VkPidController* rollPid = nullptr;
    VkPidController* pitchPid = nullptr;
    VkPidController* heightPid = nullptr;
    VkPidController* headingPid = nullptr;
    VkPidController* throttlePid = nullptr;
    VkInterpolator* gunsDistanceInterpolator = nullptr;
    VkInterpolator* pitchFactorInterpolator = nullptr;
};

/// AI curves: target distance -> aim tolerance |forward - direction to target|, and target distance
/// -> weight of the gun-solution elevator.
inline constexpr float GUNS_DISTANCE_XS[] = {5.0f, 15.0f, 40.0f, 120.0f};
inline constexpr float GUNS_DISTANCE_YS[] = {20.0f, 0.6f, 0.08f, 0.03f};
inline constexpr float PITCH_FACTOR_XS[] = {30.0f, 80.0f};
inline constexpr float PITCH_FACTOR_YS[] = {1.0f, 0.3f};

/// Collision avoidance in close combat. Two fighters that chase each other nose to nose both turn
/// into each other and collide; so when the closest approach to the target within the next
/// AVOID_SECONDS passes nearer than AVOID_MISS units, the fighter breaks away: it rolls its lift
/// toward the side it will pass on and pulls (or, when that side lies well below, pushes), and aims
/// AVOID_OFFSET units past the target instead of at it. The side is away from the target at the
/// closest approach, leaning to the fighter's own right so that a dead head-on approach parts both
/// fighters to their right; below AVOID_LOW units above the terrain it never leads downward.
/// Distances in world units.
struct VkBreakAway {
    static constexpr float AVOID_SECONDS = 2.5f;
    static constexpr float AVOID_MISS = 10.0f;
    static constexpr float AVOID_OFFSET = 15.0f;
    static constexpr float AVOID_LOW = 30.0f;
    /// Weight of the own right side in the break direction, in units of miss distance.
    static constexpr float RIGHT_BIAS = 3.0f;
    /// Auto elevator of the break's pull and push; bank error (degrees) that gives full aileron.
    static constexpr float PULL = 1.0f;
    static constexpr float PUSH = 0.6f;
    static constexpr float FULL_AILERON_DEGREES = 30.0f;
    /// Frames between two scans of all traffic for the aircraft most likely to collide with this
    /// one (the target and the last target are checked every frame); only aircraft within
    /// SCAN_RANGE units are considered.
    static constexpr int SCAN_FRAMES = 10;
    static constexpr float SCAN_RANGE = 120.0f;

    /// The unit direction to pass the target on, or none when the two pass clear of each other.
    static std::optional<engine::Vec3> direction(engine::Vec3 ownPosition, engine::Vec3 ownVelocity,
                                                 engine::Vec3 ownRight, float heightAboveTerrain,
                                                 engine::Vec3 targetPosition, engine::Vec3 targetVelocity);

    struct Controls {
        float aileron = 0.0f;
        float elevator = 0.0f;
    };
    /// Auto aileron and elevator that turn an aircraft of this rotation toward `away`, easing off
    /// toward the stall angle (stallMargin).
    static Controls controls(engine::Quat rotation, engine::Vec3 away, float aoa, float stallAoa);
};

/// Factor (0...1) for an elevator value that keeps it from stalling the wings: 1 for a value that
/// lowers |aoa|; for one that raises it, 1 up to STALL_EASE_FRACTION x `stallAoa` (degrees),
/// falling to 0 at `stallAoa`.
inline constexpr float STALL_EASE_FRACTION = 0.8f;
float stallMargin(float elevator, float aoa, float stallAoa);

/// One aircraft the fight logic may pick, as seen this frame.
struct VkFightCandidate {
    const void* id = nullptr;
    std::string aircraftName;
    std::string vkName;
    std::string vkTeam;
    int totalDamage = 0;
    float heightAboveTerrain = -1.0f;
    bool isAutoPilotFighter = false;
    engine::Vec3 position{0.0f};
    engine::Vec3 velocity{0.0f};
    float speed = 0.0f;
    /// Stamped with the distance from the searching aircraft.
    float objectDistance = 0.0f;
};

/// Where another aircraft is, for collision avoidance.
struct VkTraffic {
    const void* id = nullptr;
    engine::Vec3 position{0.0f};
    engine::Vec3 velocity{0.0f};
};

/// Side channels of one autopilot frame: the aircraft around, random draws, published ("LOG", text)
/// lines and debug lines.
struct VkAutoPilotHooks {
    /// Every aircraft the fight logic may pick, in scene order (asked only when a search runs).
    std::function<std::vector<VkFightCandidate>()> candidates;
    /// The aircraft with this identity as it is now, or none once it has left the scene.
    std::function<std::optional<VkFightCandidate>(const void*)> candidate;
    /// Every other live aircraft of the scene within this many units (asked only when a traffic
    /// scan runs).
    std::function<std::vector<VkTraffic>(float)> traffic;
    /// Leaves a search's distance on the candidate aircraft (its objectDistance).
    std::function<void(const void*, float)> stampDistance;
    /// Integer in [lo, hi).
    std::function<int(int, int)> rangeInt;
    /// Float in [lo, hi].
    std::function<float(float, float)> rangeFloat;
    std::function<void(const std::string&)> publishLog;
    std::function<void(const std::string&)> debugLog;
};

/// The autopilot of one aircraft for one frame: the level, heading and loiter controllers, the three
/// protective overrides and the fight logic. It writes the auto inputs of `state` and, in close
/// combat, may turn the aircraft's body (`bodyRotation`). An override that takes the controls holds
/// them for the whole frame: the fight's gun aim adds nothing to them then (the trigger still works).
/// Only a collision break (VkBreakAway) takes the controls back, and only from terrain avoidance.
class VkAutoPilot {
public:
    /// The developer's test pilot, whose fight geometry is published rather than only logged.
    static constexpr const char* TEST_PILOT = "vuqa_tst";
    static constexpr float UNITS_2_FEET = 34.8684f;
    /// Lowest height above the terrain (units) the fight commands, well clear of the terrain-avoidance
    /// band (below 30 units): chasing a target down into the band only trades the gun aim for the
    /// pull-up, frame after frame (the guns and the elevator blend still aim at a lower target).
    static constexpr float FIGHT_FLOOR = 60.0f;
    /// A dead-stick glide flares below FLARE_HEIGHT units above the terrain while it sinks faster
    /// than FLARE_SINK mph (touching down faster than 10 mph costs damage), pulling by FLARE_PULL
    /// within the stall margin.
    static constexpr float FLARE_HEIGHT = 5.0f;
    static constexpr float FLARE_SINK = 6.0f;
    static constexpr float FLARE_PULL = 1.0f;

    VkAutoPilot(VkAutoPilotState& state, const VkAutoPilotInputs& in, const VkAutoPilotControllers& ctl,
                const VkAutoPilotHooks& hooks);

    /// Selects a mode and seeds its targets from the current flight state.
    static void setAutoPilot(VkAutoPilotState& state, const VkAutoPilotInputs& in, int ap);

    /// One frame of the active mode.
    void frame();

    void CalcAutoLevel();
    void CalcAutoHeading();
    void CalcAutoLoiter();
    bool deadStick(const std::string& mode = "");
    bool stallRecovery(const std::string& mode = "");
    bool terrainAvoidance(const std::string& mode = "");
    void fight();

    /// The body's rotation after this frame (changed only by close-combat turns).
    engine::Quat bodyRotation() const { return _rotation; }
    bool bodyRotated() const { return _rotated; }
    /// True once a protective override has taken the controls this frame.
    bool overridden() const { return _overridden; }

private:
    /// Dead stick, else stall recovery, else terrain avoidance; true when one of them holds the controls.
    bool protectiveOverride();
    void addRollCorrection();
    void centreAndOpenThrottle();
    void unrollControllers();
    /// Stamps the candidates with their distance and picks the nearest that may be fought.
    void chooseTarget(std::vector<VkFightCandidate>& candidates);
    void turnBodyToward(engine::Vec3 target, float degreesPerSecond);
    void setGeometry(const std::string& mode);
    void dropTarget(std::int64_t delay, const char* why);
    /// The side to pass `other` on when this aircraft is about to collide with it.
    std::optional<engine::Vec3> breakDirection(const VkFightCandidate& other) const;
    /// Takes the stick for a collision break (not from a dead-stick glide or a stall recovery).
    void breakAway(engine::Vec3 away, float distance);
    /// Every SCAN_FRAMES frames: remembers the traffic nearest to a collision.
    void scanTraffic();
    /// The break from the remembered traffic, if it is still about to collide.
    std::optional<engine::Vec3> trafficBreak(float& distance);
    void publishTestPilot(const std::string& text);
    /// The fight's commanded height for a wanted one: never below FIGHT_FLOOR above the terrain.
    float fightLevel(float wanted) const;
    engine::Vec3 forward() const;

    // The steps of fight(), in the order it takes them.
    struct Engagement;
    /// Above 200 deg/s of rotation the fight gives way to loitering for the frame.
    bool emergencyLoiter();
    /// Chooses a target when the time has come; the current one, or nothing when it left the scene.
    std::optional<VkFightCandidate> currentTarget();
    /// Without a target: loiter, keeping clear of the target just dropped and of other traffic.
    void loiterClear();
    /// Where the target is from here and where to aim (past it when the two would collide).
    Engagement engage(const VkFightCandidate& target);
    /// Heading, height and speed by distance and side: lead, lag or pure pursuit; returns the mode.
    std::string pursue(const Engagement& e);
    void chaseSetUp(const Engagement& e);
    void aimElevator(const Engagement& e, float dt);
    void rollToHeading(float dt);
    /// Within 120 units the body turns onto the aim and the guns fire when it lies ahead.
    void fireGuns(const Engagement& e);
    /// A collision break from the target, or else from other traffic.
    void breakFromCollision(const Engagement& e);
    /// Lets go of a target that is shot up, too close or too low.
    void dropSpentTarget(const Engagement& e);

    VkAutoPilotState& s;
    const VkAutoPilotInputs& in;
    const VkAutoPilotControllers& ctl;
    const VkAutoPilotHooks& hooks;
    engine::Quat _rotation;
    bool _rotated = false;
    bool _overridden = false;
    /// The override holding the controls is terrain avoidance (not a dead-stick glide or a stall).
    bool _terrainOverride = false;
};
