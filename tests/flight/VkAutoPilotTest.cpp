/*
 * Runs the autopilot on plain data, without an engine or a scene, and checks what it commands. A
 * test fills the inputs, picks a mode, adds other aircraft, runs a frame and then reads the state,
 * the two message lists and the body rotation. Nothing here flies: position, speed and clock stay
 * as written, so the commands of one frame do not change the inputs of the next. The later tests
 * also call the collision avoidance and the stall margin directly, with hand-made positions and
 * angles.
 */
#include "flight/model/VkAutoPilot.hpp"
#include "flight/model/VkInterpolator.hpp"
#include "flight/model/VkPidController.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace {

using engine::Vec3;

/// One aircraft's autopilot with the controllers of a PUP, flying north at 100 units height.
struct Pilot {
    VkPidController rollPid{1.6f, 0.1f, 0.01f, 1.0f};
    VkPidController pitchPid{0.8f, 0.0f, 5.0f, 1.0f};
    VkPidController heightPid{1.2f, 0.1f, 5.0f, 1.0f};
    VkPidController headingPid{0.5f, 0.0f, 6.0f, 1.0f, -65.0f, 65.0f};
    VkPidController throttlePid{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    VkInterpolator guns{GUNS_DISTANCE_XS, GUNS_DISTANCE_YS};
    VkInterpolator pitchFactor{PITCH_FACTOR_XS, PITCH_FACTOR_YS};
    // These are pointers to this object's own members, and the hooks capture this. A copied or
    // moved Pilot would go on using the old one's controllers and lists, so each test builds its
    // own and passes it by reference.
    VkAutoPilotControllers ctl{&rollPid,     &pitchPid, &heightPid,  &headingPid,
                               &throttlePid, &guns,     &pitchFactor};
    VkAutoPilotState state;
    VkAutoPilotInputs in;
    VkAutoPilotHooks hooks;
    std::vector<std::string> published;
    std::vector<std::string> debug;
    std::vector<VkFightCandidate> candidates;
    std::map<const void*, float> stamped;
    // Empty when the last frame did not turn the body.
    std::optional<engine::Quat> rotation;

    // Common starting point for the tests. The clock stands at 100000 ms and moves when a test
    // adds to it, so time limits are tested by writing nowMillis rather than by running frames.
    Pilot() {
        in.frameTime = 0.02f;
        in.nowMillis = 100000;
        in.height = 100.0f;
        in.position = Vec3(0.0f, 100.0f, 0.0f);
        in.speed = 90.0f;
        in.heightAboveTerrain = 100.0f;
        in.stallAoa = 6.0f;
        in.stallSpeed = 45.0f;
        in.cornerSpeed = 105.0f;
        in.maxSpeed = 130.0f;
        in.vkName = "SYSTEM.DRONE";
        in.vkTeam = "ALPHA";
        in.aircraftName = "PUP";
        // The random hooks return their lower bound, which makes random choices predictable: a
        // test can expect the smallest loiter count and a heading of -180.
        hooks.rangeInt = [](int lo, int) { return lo; };
        hooks.rangeFloat = [](float lo, float) { return lo; };
        hooks.publishLog = [this](const std::string& s) { published.push_back(s); };
        hooks.debugLog = [this](const std::string& s) { debug.push_back(s); };
        hooks.candidates = [this] { return candidates; };
        // Looks the target up again by id, so a test can change a candidate's position or damage
        // between frames and the autopilot sees it. An id that is no longer listed gives nullopt,
        // which stands for an aircraft that has left the scene.
        hooks.candidate = [this](const void* id) -> std::optional<VkFightCandidate> {
            for (const VkFightCandidate& c : candidates)
                if (c.id == id) return c;
            return std::nullopt;
        };
        hooks.stampDistance = [this](const void* id, float d) { stamped[id] = d; };
        // Returns the candidates within range of the own position, whatever their team or damage.
        // The current target can be among them, and so can aircraft that may not be chosen as a
        // target.
        hooks.traffic = [this](float range) {
            std::vector<VkTraffic> out;
            for (const VkFightCandidate& c : candidates)
                if (glm::distance(c.position, in.position) <= range)
                    out.push_back(VkTraffic{c.id, c.position, c.velocity});
            return out;
        };
    }

    void mode(int ap) { VkAutoPilot::setAutoPilot(state, in, ap); }
    // Builds a new autopilot for the frame, so whatever must last from one frame to the next has
    // to sit in state or in the controllers. The rotation is cleared first, or a turn from an
    // earlier frame would look like one from this frame.
    void frame() {
        VkAutoPilot ap(state, in, ctl, hooks);
        ap.frame();
        rotation.reset();
        if (ap.bodyRotated()) rotation = ap.bodyRotation();
    }
};

// An enemy that qualifies as a target unless a test changes it: undamaged, on the other team and,
// with the terrain taken as y = 0, as high above it as its y. The id is a number dressed up as a
// pointer; it is compared but not followed.
VkFightCandidate enemy(int id, Vec3 position, const char* team = "BRAVO") {
    VkFightCandidate c;
    c.id = reinterpret_cast<const void*>(static_cast<std::intptr_t>(id));
    c.aircraftName = "CAMEL";
    c.vkName = "pilot" + std::to_string(id);
    c.vkTeam = team;
    c.position = position;
    c.heightAboveTerrain = position.y;
    c.speed = 100.0f;
    c.velocity = Vec3(0.0f, 0.0f, 1.0f);
    return c;
}

const void* idOf(int id) {
    return reinterpret_cast<const void*>(static_cast<std::intptr_t>(id));
}

} // namespace

// The current height, speed, yaw and throttle are 70, 88, -90 and 0.4. The modes take them over,
// with two exceptions: level flight starts with a desired heading of 0, and the fight asks for a
// speed of 100 instead of the current one.
TEST(VkAutoPilot, SetAutoPilotSeedsTheMode) {
    struct Case {
        int ap;
        float speed;
        float heading;
    };
    const std::vector<Case> cases = {{VkAutoPilotState::AUTO_LEVEL, 88.0f, 0.0f},
                                     {VkAutoPilotState::AUTO_HEADING, 88.0f, -90.0f},
                                     {VkAutoPilotState::AUTO_LOITER, 88.0f, -90.0f},
                                     {VkAutoPilotState::AUTO_FIGHT, 100.0f, -90.0f}};
    for (const Case& c : cases) {
        Pilot p;
        p.in.speed = 88.0f;
        p.in.yaw = -90.0f;
        p.in.throttleInput = 0.4f;
        p.in.height = 70.0f;
        p.mode(c.ap);
        EXPECT_EQ(p.state.autoType, c.ap);
        EXPECT_FLOAT_EQ(p.state.currentAutoLevel, 70.0f);
        EXPECT_FLOAT_EQ(p.state.desiredAutoSpeed, c.speed) << c.ap;
        EXPECT_FLOAT_EQ(p.state.desiredAutoHeading, c.heading) << c.ap;
        EXPECT_FLOAT_EQ(p.state.throttleInputAuto, 0.4f);
    }
}

// Recovery starts when the angle passes the stall angle of 6 in either direction; exactly 6 does
// not count. The first frame, banked by 30 degrees, fills the roll integral so that the second can
// show it being reset. The throttle then opens by the frame time, 0.5 + 0.02 = 0.52, with both
// stick axes at zero.
TEST(VkAutoPilot, StallRecoveryOverride) {
    struct Case {
        float aoa;
        bool stalled;
    };
    const std::vector<Case> cases = {
        {6.5f, true}, {-6.5f, true}, {6.0f, false}, {-6.0f, false}, {2.0f, false}};
    for (const Case& c : cases) {
        Pilot p;
        p.mode(VkAutoPilotState::AUTO_LEVEL);
        p.state.throttleInputAuto = 0.5f;
        p.in.roll = 30.0f; // builds up the roll integral
        p.frame();
        ASSERT_NE(p.rollPid.integral(), 0.0f);
        // Set again because the first frame's speed control has already moved the throttle.
        p.state.throttleInputAuto = 0.5f;
        p.in.aoa = c.aoa;
        p.frame();
        EXPECT_EQ(p.state.stalled_state, c.stalled) << c.aoa;
        if (c.stalled) {
            EXPECT_FLOAT_EQ(p.state.aileronInputAuto, 0.0f);
            EXPECT_FLOAT_EQ(p.state.elevatorInputAuto, 0.0f);
            EXPECT_FLOAT_EQ(p.state.throttleInputAuto, 0.52f) << "the throttle opens by the frame time";
            EXPECT_FLOAT_EQ(p.rollPid.integral(), 0.0f);
        } else {
            EXPECT_NE(p.state.aileronInputAuto, 0.0f) << c.aoa;
            EXPECT_NE(p.rollPid.integral(), 0.0f) << c.aoa;
        }
    }
}

// The override works above 0 and below 30 units. From 30 up it clears its flag, while 0 and -1
// leave the flag as it was. Over 20 frames the throttle opens by 20 * 0.02, from 0.5 to 0.9, which
// tells the override from ordinary speed control.
TEST(VkAutoPilot, TerrainAvoidanceOverride) {
    struct Case {
        float heightAboveTerrain;
        bool engaged;
        bool flagAfter;
    };
    // The flag starts true so that "untouched" can be told from "cleared".
    const std::vector<Case> cases = {
        {-1.0f, false, true}, {0.0f, false, true},   {0.5f, true, true},     {25.0f, true, true},
        {29.9f, true, true},  {30.0f, false, false}, {200.0f, false, false},
    };
    for (const Case& c : cases) {
        Pilot p;
        p.mode(VkAutoPilotState::AUTO_HEADING);
        p.state.terrain_avoidance_state = true;
        p.state.throttleInputAuto = 0.5f;
        p.in.height = 100.0f;
        p.in.heightAboveTerrain = c.heightAboveTerrain;
        for (int i = 0; i < 20; ++i) p.frame();
        EXPECT_EQ(p.state.terrain_avoidance_state, c.flagAfter) << c.heightAboveTerrain;
        if (c.engaged) {
            EXPECT_LT(p.state.elevatorInputAuto, 0.0f) << "pulls the nose up toward 25 degrees";
            EXPECT_NEAR(p.state.throttleInputAuto, 0.9f, 1e-5f);
            EXPECT_FLOAT_EQ(p.pitchPid.integral(), 0.0f);
        } else {
            EXPECT_LT(p.state.throttleInputAuto, 0.9f) << c.heightAboveTerrain;
        }
    }
}

// Engine off, angle of attack past the stall and ground close by hold at the same time, and the
// glide alone may set its flag. The positive elevator pushes the nose down to gain speed. Once the
// engine runs again the stall recovery takes over at the next frame.
TEST(VkAutoPilot, DeadStickGlideWinsOverTheOtherOverrides) {
    Pilot p;
    p.mode(VkAutoPilotState::AUTO_LOITER);
    p.in.engineStarted = false;
    p.in.aoa = 10.0f;
    p.in.heightAboveTerrain = 10.0f;
    p.in.speed = 30.0f; // below stall + 5: the nose goes down
    for (int i = 0; i < 300; ++i) p.frame();
    EXPECT_TRUE(p.state.dead_stick_state);
    EXPECT_FALSE(p.state.stalled_state);
    EXPECT_FALSE(p.state.terrain_avoidance_state);
    EXPECT_GT(p.state.elevatorInputAuto, 0.0f);
    p.in.engineStarted = true;
    p.frame();
    EXPECT_FALSE(p.state.dead_stick_state);
    EXPECT_TRUE(p.state.stalled_state);
}

// Either stick axis at 0.2 or more, in either direction, suspends the mode, while 0.19 on both
// does not. The bank of 15 degrees gives the roll control something to correct, so an aileron
// command other than zero is the sign that the autopilot ran.
TEST(VkAutoPilot, TouchingTheStickSuspendsAllButTheFight) {
    struct Case {
        int ap;
        float aileron, elevator;
        bool runs;
    };
    const std::vector<Case> cases = {
        {VkAutoPilotState::AUTO_LEVEL, 0.19f, -0.19f, true},
        {VkAutoPilotState::AUTO_LEVEL, 0.2f, 0.0f, false},
        {VkAutoPilotState::AUTO_HEADING, 0.0f, -0.3f, false},
        {VkAutoPilotState::AUTO_LOITER, -0.5f, 0.0f, false},
        {VkAutoPilotState::AUTO_FIGHT, 0.9f, 0.9f, true},
    };
    for (const Case& c : cases) {
        Pilot p;
        p.in.roll = 15.0f;
        p.mode(c.ap);
        p.in.aileronInput = c.aileron;
        p.in.elevatorInput = c.elevator;
        p.frame();
        EXPECT_EQ(p.state.aileronInputAuto != 0.0f, c.runs) << c.ap << " " << c.aileron << " " << c.elevator;
    }
}

// The commanded height starts at the current 100 and moves toward the desired one by 5 * 0.02 =
// 0.1 per frame. 50 frames upward reach 105, then 100 frames downward take off 10 and reach 95.
TEST(VkAutoPilot, HeightRampsAtFiveUnitsPerSecond) {
    Pilot p;
    p.mode(VkAutoPilotState::AUTO_LEVEL);
    p.state.desiredAutoLevel = 200.0f;
    for (int i = 0; i < 50; ++i) p.frame();
    EXPECT_NEAR(p.state.currentAutoLevel, 105.0f, 1e-3f);
    p.state.desiredAutoLevel = 0.0f;
    for (int i = 0; i < 100; ++i) p.frame();
    EXPECT_NEAR(p.state.currentAutoLevel, 95.0f, 1e-3f);
}

// The search has two passes, and the digit in the message names the one that found the target. In
// the first, a bot passes over other bots. The second lets bots in but skips aircraft with the
// searcher's own name. Own team, damage above 35 and a height below 20 rule a candidate out in
// both.
TEST(VkAutoPilot, BotTargetChoice) {
    struct Cand {
        int id;
        float distance;
        const char* team;
        bool bot;
        int damage;
        float heightAboveTerrain;
        const char* name;
    };
    struct Case {
        const char* what;
        bool selfIsBot;
        std::vector<Cand> cands;
        int expected; // 0: none
        const char* line;
    };
    const std::vector<Case> cases = {
        {"nearest enemy",
         false,
         {{1, 500, "BRAVO", false, 0, 50, "a"}, {2, 300, "BRAVO", false, 0, 50, "b"}},
         2,
         "1 AUTO FIGHT NEW TARGET CAMEL b"},
        {"teammates never", false, {{1, 100, "ALPHA", false, 0, 50, "a"}}, 0, "AUTO FIGHT NO TARGET FOUND"},
        {"damaged above 35 skipped",
         false,
         {{1, 100, "BRAVO", false, 36, 50, "a"}, {2, 900, "BRAVO", false, 35, 50, "b"}},
         2,
         "1 AUTO FIGHT NEW TARGET CAMEL b"},
        {"low targets skipped",
         false,
         {{1, 100, "BRAVO", false, 0, 19.9f, "a"}, {2, 900, "BRAVO", false, 0, 20, "b"}},
         2,
         "1 AUTO FIGHT NEW TARGET CAMEL b"},
        {"a bot prefers a player",
         true,
         {{1, 100, "BRAVO", true, 0, 50, "bot"}, {2, 900, "BRAVO", false, 0, 50, "human"}},
         2,
         "1 AUTO FIGHT NEW TARGET CAMEL human"},
        {"only bots: second pass",
         true,
         {{1, 100, "BRAVO", true, 0, 50, "bot"}},
         1,
         "2 AUTO FIGHT NEW TARGET CAMEL bot"},
        {"second pass skips own name",
         true,
         {{1, 100, "BRAVO", true, 0, 50, "SYSTEM.DRONE"}, {2, 200, "BRAVO", true, 0, 50, "bot"}},
         2,
         "2 AUTO FIGHT NEW TARGET CAMEL bot"},
        {"a player may pick a bot at once",
         false,
         {{1, 100, "BRAVO", true, 0, 50, "bot"}},
         1,
         "1 AUTO FIGHT NEW TARGET CAMEL bot"},
    };
    for (const Case& c : cases) {
        Pilot p;
        p.in.isAutoPilotFighter = c.selfIsBot;
        p.mode(VkAutoPilotState::AUTO_FIGHT);
        for (const Cand& k : c.cands) {
            VkFightCandidate e = enemy(k.id, Vec3(0.0f, 100.0f, k.distance), k.team);
            e.isAutoPilotFighter = k.bot;
            e.totalDamage = k.damage;
            e.heightAboveTerrain = k.heightAboveTerrain;
            e.vkName = k.name;
            p.candidates.push_back(e);
        }
        p.frame();
        EXPECT_EQ(p.state.closeTargetAircraft, c.expected ? idOf(c.expected) : nullptr) << c.what;
        ASSERT_FALSE(p.published.empty()) << c.what;
        EXPECT_EQ(p.published.front(), c.line) << c.what;
        // A target found is kept for 240 s before the next search; finding none brings the next
        // search after 20 s.
        EXPECT_EQ(p.state.lastCheckTargetDelayTime, c.expected ? 240000 : 20000) << c.what;
        EXPECT_EQ(p.state.lastCheckTargetTime, 100000) << c.what;
        // Every candidate is stamped with its distance.
        ASSERT_EQ(p.stamped.size(), c.cands.size()) << c.what;
        for (const Cand& k : c.cands) EXPECT_NEAR(p.stamped[idOf(k.id)], k.distance, 1e-3f) << c.what;
    }
}

// The choice is the nearest candidate that may be fought, and of equal distances the one listed
// first, whatever the directions: what the first to pass in the list stably sorted by distance is.
TEST(VkAutoPilot, NearestTargetAndTies) {
    struct Cand {
        int id;
        Vec3 offset; // from the searching aircraft
        const char* team;
        bool bot;
    };
    struct Case {
        const char* what;
        bool selfIsBot;
        std::vector<Cand> cands;
        int expected;
    };
    const std::vector<Case> cases = {
        {"tie: the first listed",
         false,
         {{1, {300, 0, 0}, "BRAVO", false}, {2, {0, 0, 300}, "BRAVO", false}},
         1},
        {"tie, listed the other way",
         false,
         {{2, {0, 0, 300}, "BRAVO", false}, {1, {300, 0, 0}, "BRAVO", false}},
         2},
        {"tie above and below",
         false,
         {{3, {0, -300, 0}, "BRAVO", false},
          {4, {0, 300, 0}, "BRAVO", false},
          {5, {0, 0, -300}, "BRAVO", false}},
         3},
        {"a teammate at the same distance first",
         false,
         {{1, {300, 0, 0}, "ALPHA", false},
          {2, {-300, 0, 0}, "BRAVO", false},
          {3, {0, 0, 300}, "BRAVO", false}},
         2},
        {"nearer but listed last",
         false,
         {{1, {0, 0, 300.5f}, "BRAVO", false},
          {2, {300.25f, 0, 0}, "BRAVO", false},
          {3, {0, 0, -300}, "BRAVO", false}},
         3},
        {"a bot passes over a nearer bot, then ties between players",
         true,
         {{1, {0, 0, 100}, "BRAVO", true},
          {2, {0, 0, -400}, "BRAVO", false},
          {3, {400, 0, 0}, "BRAVO", false}},
         2},
        {"only bots: the tie goes to the first again",
         true,
         {{1, {0, 0, 600}, "BRAVO", true}, {2, {0, 0, -250}, "BRAVO", true}, {3, {250, 0, 0}, "BRAVO", true}},
         2},
    };
    for (const Case& c : cases) {
        Pilot p;
        p.in.isAutoPilotFighter = c.selfIsBot;
        p.mode(VkAutoPilotState::AUTO_FIGHT);
        for (const Cand& k : c.cands) {
            VkFightCandidate e = enemy(k.id, p.in.position + k.offset, k.team);
            e.isAutoPilotFighter = k.bot;
            // Overrides the height that enemy() takes from y. An offset of -300 would otherwise
            // put it at -200 above the terrain, and the candidate would be skipped as too low.
            e.heightAboveTerrain = 100.0f;
            p.candidates.push_back(e);
        }
        p.frame();
        EXPECT_EQ(p.state.closeTargetAircraft, idOf(c.expected)) << c.what;
    }
}

// Many candidates at a few distances, so that ties are common, and of every kind: the choice is
// the one a stable sort of the whole list by distance gives.
TEST(VkAutoPilot, TargetChoiceMatchesTheSortedList) {
    // A fixed seed gives the same sequence of numbers in each run, so a failing round can be
    // repeated.
    std::mt19937 draw(11);
    // 150 is listed twice to make equal distances more frequent. The directions below lie along
    // the axes, so candidates with the same distance really tie.
    const float distances[] = {60.0f, 150.0f, 150.0f, 420.0f, 900.0f};
    for (int round = 0; round < 200; ++round) {
        Pilot p;
        p.in.isAutoPilotFighter = draw() % 2 == 0;
        p.mode(VkAutoPilotState::AUTO_FIGHT);
        const int n = 1 + static_cast<int>(draw() % 40);
        for (int i = 1; i <= n; ++i) {
            const float d = distances[draw() % 5];
            const Vec3 directions[] = {{d, 0, 0}, {0, 0, d}, {-d, 0, 0}, {0, -d, 0}, {0, 0, -d}};
            VkFightCandidate e =
                enemy(i, p.in.position + directions[draw() % 5], draw() % 3 ? "BRAVO" : "ALPHA");
            e.isAutoPilotFighter = draw() % 2 == 0;
            // The odds mix in candidates that must be passed over: about one in five is too
            // damaged at 40, one in six too low at 10, and one in eight carries the searcher's own
            // name.
            e.totalDamage = draw() % 5 ? 0 : 40;
            e.heightAboveTerrain = draw() % 6 ? 100.0f : 10.0f;
            e.vkName = draw() % 8 ? "pilot" + std::to_string(i) : p.in.vkName;
            p.candidates.push_back(e);
        }
        // Works out the answer the slow way. The stable sort keeps candidates of equal distance in
        // list order, so the first that qualifies is also the first listed among equals.
        std::vector<VkFightCandidate> sorted = p.candidates;
        for (VkFightCandidate& c : sorted) c.objectDistance = glm::distance(c.position, p.in.position);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const VkFightCandidate& a, const VkFightCandidate& b) {
                             return a.objectDistance < b.objectDistance;
                         });
        auto eligible = [&](const VkFightCandidate& c) {
            return c.vkTeam != p.in.vkTeam && c.totalDamage <= 35 && c.heightAboveTerrain >= 20.0f;
        };
        const void* expected = nullptr;
        // First pass: a bot skips other bots, while the own name is not looked at. The loop below
        // fills in a choice when this one found none, as both test for an empty result. If neither
        // finds one, nullptr is expected, the same as no target.
        for (const VkFightCandidate& c : sorted)
            if (!expected && eligible(c) && !(p.in.isAutoPilotFighter && c.isAutoPilotFighter))
                expected = c.id;
        for (const VkFightCandidate& c : sorted)
            if (!expected && c.vkName != p.in.vkName && eligible(c)) expected = c.id;
        p.frame();
        EXPECT_EQ(p.state.closeTargetAircraft, expected) << "round " << round << " of " << n << " candidates";
    }
}

// The first search happens at 100000 ms and holds for 240000 ms. At 340000 the limit is reached
// but not passed, so nothing happens; at 340001 the search runs and its time is stored. Choosing
// the same aircraft again publishes nothing.
TEST(VkAutoPilot, TargetSearchTimingAndRepeatedChoice) {
    Pilot p;
    p.mode(VkAutoPilotState::AUTO_FIGHT);
    p.candidates.push_back(enemy(1, Vec3(0.0f, 100.0f, 500.0f)));
    p.frame();
    ASSERT_EQ(p.state.closeTargetAircraft, idOf(1));
    p.published.clear();
    // No search before 240 s have passed; the same target chosen again is not announced.
    p.in.nowMillis += 240000;
    p.frame();
    EXPECT_EQ(p.state.lastCheckTargetTime, 100000);
    p.in.nowMillis += 1;
    p.frame();
    EXPECT_EQ(p.state.lastCheckTargetTime, 340001);
    EXPECT_TRUE(p.published.empty());
    // A target that left the scene is forgotten and looked for again.
    p.candidates.clear();
    // This frame drops the missing target. The next one, a single millisecond later, already
    // searches, so the 240 s wait does not apply after a target has vanished.
    p.frame();
    EXPECT_EQ(p.state.closeTargetAircraft, nullptr);
    p.in.nowMillis += 1;
    p.frame();
    EXPECT_EQ(p.published.back(), "AUTO FIGHT NO TARGET FOUND");
}

// The distance picks the pursuit: lead at 400 units, lag at 200, pure at 100. The sign of z picks
// front or behind, since the aircraft looks north. The test pilot's name is used because the
// pursuit is then published as well as written to the debug list.
TEST(VkAutoPilot, FightGeometryByDistance) {
    struct Case {
        Vec3 target;
        const char* mode;
    };
    const std::vector<Case> cases = {
        {{0, 100, 400}, "LEAD FRONT"},  {{0, 100, -400}, "LEAD BEHIND"}, {{0, 100, 200}, "LAG FRONT"},
        {{0, 100, -200}, "LAG BEHIND"}, {{0, 100, 100}, "PURE FRONT"},   {{0, 100, -100}, "PURE BEHIND"},
    };
    for (const Case& c : cases) {
        Pilot p;
        p.in.vkName = VkAutoPilot::TEST_PILOT;
        p.mode(VkAutoPilotState::AUTO_FIGHT);
        p.candidates.push_back(enemy(1, c.target));
        p.frame();
        EXPECT_EQ(p.state.lastAutopilotMode, c.mode);
        EXPECT_EQ(p.published.back(), std::string("vuqa_tst ") + c.mode);
    }
}

TEST(VkAutoPilot, LeadAndLagAimPoints) {
    // A target 400 units ahead flying east at 100 mph is led by 0.8 x 100 units along its velocity.
    Pilot p;
    p.mode(VkAutoPilotState::AUTO_FIGHT);
    VkFightCandidate t = enemy(1, Vec3(0.0f, 130.0f, 400.0f));
    // The speed field, 100 from enemy(), sets how far the aim point is shifted, and this vector
    // gives the direction. Its length of 5 must not enter the result.
    t.velocity = Vec3(5.0f, 0.0f, 0.0f);
    p.candidates.push_back(t);
    p.frame();
    // The target is 401.1 units away, so the lead is 401.1 * 0.002 * 100 = 80.2 units to the east.
    // Seen from 400 units south that is a heading of about 11.3 degrees.
    float lead = glm::length(Vec3(0.0f, 30.0f, 400.0f)) * 0.002f * 100.0f;
    EXPECT_NEAR(p.state.desiredAutoHeading, std::atan2(lead, 400.0f) * engine::kRadToDeg, 1e-3f);
    EXPECT_FLOAT_EQ(p.state.desiredAutoLevel, 130.0f);
    EXPECT_FLOAT_EQ(p.state.desiredAutoSpeed, 130.0f);
    EXPECT_FLOAT_EQ(p.state.rudderInputAuto, 0.0f);
    EXPECT_EQ(p.debug.front(), "LEAD FRONT SYSTEM.DRONE");

    // At 200 units the aim point lies 0.4 x speed behind the target, 5 units above it.
    p.candidates[0].position = Vec3(0.0f, 130.0f, 200.0f);
    p.frame();
    // The same formula at 202.2 units gives 40.4, applied against the target's velocity. The aim
    // point therefore lies to the west, at about -11.4 degrees.
    lead = glm::length(Vec3(0.0f, 30.0f, 200.0f)) * 0.002f * 100.0f;
    EXPECT_NEAR(p.state.desiredAutoHeading, std::atan2(-lead, 200.0f) * engine::kRadToDeg, 1e-3f);
    EXPECT_FLOAT_EQ(p.state.desiredAutoLevel, 135.0f);
    EXPECT_EQ(p.debug.back(), "LAG FRONT SYSTEM.DRONE");

    // Behind: chase at the target's speed + 20, at least 0.75 x corner speed.
    p.candidates[0].position = Vec3(0.0f, 130.0f, -200.0f);
    p.candidates[0].speed = 30.0f;
    p.frame();
    // The target's 30 + 20 = 50 is less than 0.75 * 105 = 78.75, so the lower limit applies.
    EXPECT_FLOAT_EQ(p.state.desiredAutoSpeed, 78.75f);
    // Straight behind may come out as 180 or as -180, hence the absolute value.
    EXPECT_NEAR(std::fabs(p.state.desiredAutoHeading), 180.0f, 1e-3f);
}

// The tolerance shrinks with distance: at 10 units a target 60 degrees off still draws fire, while
// at 100 units 2 degrees is close enough and 3 is not. A target that is not ahead is not shot at
// even when close, and at 120 units the guns stay silent with perfect aim.
TEST(VkAutoPilot, GunsFireWithinTheDistanceTolerance) {
    struct Case {
        float distance;
        float offDegrees;
        bool fires;
    };
    const std::vector<Case> cases = {
        {10.0f, 60.0f, true},  // tolerance 10.3: any target ahead
        {10.0f, 95.0f, false}, // not ahead
        {100.0f, 2.0f, true},  // tolerance 0.0425, about 2.4 degrees
        {100.0f, 3.0f, false}, {119.0f, 0.0f, true}, {120.0f, 0.0f, false}, // out of range
    };
    for (const Case& c : cases) {
        Pilot p;
        p.mode(VkAutoPilotState::AUTO_FIGHT);
        const float a = c.offDegrees * engine::kDegToRad;
        p.candidates.push_back(enemy(1, Vec3(std::sin(a), 0.0f, std::cos(a)) * c.distance + p.in.position));
        p.frame();
        EXPECT_EQ(p.state.triggerInputAuto, c.fires ? 1 : 0) << c.distance << " " << c.offDegrees;
        const bool gunsLine = std::any_of(p.debug.begin(), p.debug.end(), [](const std::string& line) {
            return line.rfind("GUNS GUNS GUNS ", 0) == 0;
        });
        EXPECT_EQ(gunsLine, c.fires) << c.distance << " " << c.offDegrees;
        if (c.distance < 120.0f && c.offDegrees > 0.0f) {
            ASSERT_TRUE(p.rotation) << "the body turns toward the target";
            // Close combat turns by 3 deg/s (pure pursuit, ahead only) plus 5 or 7 deg/s (guns).
            const float rate = (c.distance > 40.0f ? 5.0f : 7.0f) + (c.offDegrees < 90.0f ? 3.0f : 0.0f);
            EXPECT_NEAR(engine::angleBetween(p.in.rotation, *p.rotation), 0.02f * rate, 0.01f);
        }
    }
}

// The first frame picks the target at 500 units; the second sees it changed and drops it or not.
// Damage 56 drops it while 55 keeps it, and a height of 0.4 drops it while 0.5 keeps it. The
// too-close target is about 2.8 units away. Each reason has its own wait before the next search,
// 21, 22 or 23 s, which tells them apart.
TEST(VkAutoPilot, TargetDropRules) {
    struct Case {
        const char* what;
        Vec3 position;
        int damage;
        float heightAboveTerrain;
        std::int64_t delay;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"probably destroyed", {0, 100, 300}, 56, 50, 21000, "TARGET PROBABLY DESTROYED"},
        {"too close", {3, 92, 2}, 0, 50, 22000, "TARGET TO CLOSE"},
        {"too low", {0, 100, 300}, 0, 0.4f, 23000, "TARGET TO LOW"},
        {"kept", {0, 100, 300}, 55, 0.5f, 240000, nullptr},
    };
    for (const Case& c : cases) {
        Pilot p;
        p.in.vkName = VkAutoPilot::TEST_PILOT;
        p.mode(VkAutoPilotState::AUTO_FIGHT);
        p.candidates.push_back(enemy(1, Vec3(0, 100, 500)));
        p.frame();
        ASSERT_EQ(p.state.closeTargetAircraft, idOf(1));
        p.candidates[0].position = c.position;
        p.candidates[0].totalDamage = c.damage;
        p.candidates[0].heightAboveTerrain = c.heightAboveTerrain;
        p.in.position = Vec3(3, 90, 0);
        p.frame();
        EXPECT_EQ(p.state.lastCheckTargetDelayTime, c.delay) << c.what;
        if (!c.line) {
            EXPECT_EQ(p.state.closeTargetAircraft, idOf(1)) << c.what;
            continue;
        }
        EXPECT_EQ(p.state.closeTargetAircraft, nullptr) << c.what;
        EXPECT_EQ(p.state.triggerInputAuto, 0) << c.what;
        // After a drop the aircraft loiters around the place where it is now, not where the fight
        // began.
        EXPECT_EQ(p.state.desiredAutoLoiterPosition, Vec3(3, 90, 0)) << c.what;
        // Searched for in the whole list, because under the test pilot's name the pursuit messages
        // are published too.
        EXPECT_NE(std::find(p.published.begin(), p.published.end(), c.line), p.published.end()) << c.what;
    }
}

// A roll rate of 250 deg/s, to either side, puts the fight aside for loitering. The enemy 50 units
// ahead would be chosen otherwise, so the missing target shows that the search was skipped.
TEST(VkAutoPilot, EmergencyLoiterAtHighRollRate) {
    Pilot p;
    p.mode(VkAutoPilotState::AUTO_FIGHT);
    p.candidates.push_back(enemy(1, Vec3(0, 100, 50)));
    p.in.rvelocity = -250.0f;
    p.frame();
    EXPECT_EQ(p.state.closeTargetAircraft, nullptr) << "no target search in an emergency";
    EXPECT_EQ(p.debug.front(), "EMG LOITER SYSTEM.DRONE -250");
    EXPECT_EQ(p.state.triggerInputAuto, 0);
}

// A counter of 1 makes a new turn due in this frame; it then starts again at 700, the lower bound
// from the random hook. The loiter point is where the mode was set, so the aircraft is moved
// afterwards. 400 units east of it the heading is -90, back toward it, while at 100 units a random
// heading is taken.
TEST(VkAutoPilot, LoiterTurnsHomeWhenFarAway) {
    Pilot p;
    p.mode(VkAutoPilotState::AUTO_LOITER);
    p.state.lastLoiterTurnCounter = 1;
    p.in.position = Vec3(400, 100, 0);
    p.frame();
    EXPECT_EQ(p.state.lastLoiterTurnCounter, 700);
    EXPECT_NEAR(p.state.desiredAutoHeading, -90.0f, 1e-3f);
    p.state.lastLoiterTurnCounter = 1;
    p.in.position = Vec3(100, 100, 0);
    p.frame();
    EXPECT_FLOAT_EQ(p.state.desiredAutoHeading, -180.0f) << "a random heading from -180";
}

// Runs each override twice with the same inputs, once in level flight and once in a fight, and
// expects the same stick commands. This shows that pursuit and gun aiming add nothing on top of a
// recovery. The trigger is not held back: with a target 10 units ahead the guns still fire.
TEST(VkAutoPilot, ProtectiveOverridesHoldTheControlsInTheFight) {
    struct Override {
        const char* what;
        float aoa;
        float heightAboveTerrain;
        bool engineStarted;
    };
    const std::vector<Override> overrides = {
        {"stall", 8.0f, 100.0f, true},
        {"terrain", 0.0f, 10.0f, true},
        {"dead stick", 0.0f, 100.0f, false},
    };
    struct Geometry {
        Vec3 target;
        bool fires;
    };
    const std::vector<Geometry> geometries = {
        {{0, 100, -400}, false}, // lead pursuit, behind
        {{0, 100, -200}, false}, // lag pursuit, behind
        {{0, 100, -100}, false}, // pure pursuit, behind
        {{20, 110, 100}, false}, // pure pursuit, ahead
        {{2, 99, 10}, true},     // guns range, ahead
    };
    for (const Override& o : overrides) {
        for (const Geometry& g : geometries) {
            auto setUp = [&](Pilot& p) {
                p.in.aoa = o.aoa;
                p.in.heightAboveTerrain = o.heightAboveTerrain;
                p.in.engineStarted = o.engineStarted;
                // Bank and pitch away from level give the roll and pitch controls something to
                // correct, so equal commands are not simply two zeros where an override steers.
                p.in.roll = 15.0f;
                p.in.pitch = -10.0f;
            };
            // The override alone, as the level controller runs it.
            Pilot level;
            setUp(level);
            level.mode(VkAutoPilotState::AUTO_LEVEL);
            level.frame();

            Pilot fighter;
            setUp(fighter);
            fighter.mode(VkAutoPilotState::AUTO_FIGHT);
            fighter.candidates.push_back(enemy(1, g.target));
            fighter.frame();
            ASSERT_EQ(fighter.state.closeTargetAircraft, idOf(1)) << o.what;
            const std::string where = std::string(o.what) + " target z " + std::to_string(g.target.z);
            EXPECT_FLOAT_EQ(fighter.state.elevatorInputAuto, level.state.elevatorInputAuto) << where;
            EXPECT_FLOAT_EQ(fighter.state.aileronInputAuto, level.state.aileronInputAuto) << where;
            EXPECT_FALSE(fighter.rotation) << where << ": the body is not turned toward the target";
            EXPECT_EQ(fighter.state.triggerInputAuto, g.fires ? 1 : 0) << where;
        }
    }
}

TEST(VkBreakAway, BreaksOnlyWhenTheClosestApproachComesTooNear) {
    // This aircraft at the origin flies north at 14 units/s, its right side east.
    struct Case {
        const char* what;
        Vec3 target;
        Vec3 targetVelocity;
        float heightAboveTerrain;
        bool breaks;
        Vec3 side; // expected sign of each component of the break direction (0: about zero)
    };
    const Vec3 north(0.0f, 0.0f, 14.0f);
    const std::vector<Case> cases = {
        {"dead head-on: to the own right", {0, 0, 40}, -north, 100.0f, true, {1, 0, 0}},
        {"head-on, target 4 to the left: to the right", {-4, 0, 40}, -north, 100.0f, true, {1, 0, 0}},
        {"head-on, target 5 to the right: to the left", {5, 0, 40}, -north, 100.0f, true, {-1, 0, 0}},
        {"head-on, target 4 above: below and right", {0, 4, 40}, -north, 100.0f, true, {1, -1, 0}},
        {"the same near the ground: never downward", {0, 4, 40}, -north, 25.0f, true, {1, 0, 0}},
        {"head-on, target 4 below: above and right", {0, -4, 40}, -north, 100.0f, true, {1, 1, 0}},
        {"head-on passing 12 apart", {12, 0, 40}, -north, 100.0f, false, {}},
        {"head-on beyond the look-ahead", {0, 0, 100}, -north, 100.0f, false, {}},
        // Still closing at the end of the look-ahead: the miss there lies behind the target too.
        {"overtaking a slow target", {0, 0, 20}, north * 0.5f, 100.0f, true, {1, 0, -1}},
        {"a faster target drawing away", {0, 0, 12}, north * 1.5f, 100.0f, false, {}},
        {"already too close, drawing apart", {0, 0, 6}, north * 1.5f, 100.0f, true, {1, 0, -1}},
        {"crossing well ahead", {-60, 0, 60}, Vec3(14, 0, 0), 100.0f, false, {}},
    };
    for (const Case& c : cases) {
        const std::optional<Vec3> away = VkBreakAway::direction(
            Vec3(0.0f), north, engine::kRight, c.heightAboveTerrain, c.target, c.targetVelocity);
        // Stops the test on a mismatch, since the result is read below and reading an empty
        // optional is undefined.
        ASSERT_EQ(away.has_value(), c.breaks) << c.what;
        if (!away) continue;
        EXPECT_NEAR(glm::length(*away), 1.0f, 1e-4f) << c.what;
        for (int i = 0; i < 3; ++i) {
            // The side vector holds signs, not sizes: a zero asks for a component near 0, and 1 or
            // -1 asks for more than 0.05 in that direction.
            if (c.side[i] == 0.0f)
                EXPECT_NEAR((*away)[i], 0.0f, 1e-3f) << c.what << " axis " << i;
            else
                EXPECT_GT((*away)[i] * c.side[i], 0.05f) << c.what << " axis " << i;
        }
    }
}

// The second fighter flies south, so its own right is west and is passed in negated. Dead head-on
// both turn to their own right, which is opposite in world terms. With an offset each must turn
// from the other, and a dot product below -0.9 means within about 26 degrees of opposite.
TEST(VkBreakAway, TwoFightersHeadOnPartToOppositeSides) {
    struct Case {
        Vec3 offset; // of the second fighter from the first's line, 40 units ahead
    };
    const std::vector<Case> cases = {{{0, 0, 40}}, {{1.5f, 0, 40}}, {{-2, 1, 40}}, {{0, -3, 40}}};
    for (const Case& c : cases) {
        const Vec3 a(0.0f, 100.0f, 0.0f);
        const Vec3 b = a + c.offset;
        const Vec3 va(0, 0, 14), vb(0, 0, -14);
        const std::optional<Vec3> awayA = VkBreakAway::direction(a, va, engine::kRight, 100.0f, b, vb);
        const std::optional<Vec3> awayB = VkBreakAway::direction(b, vb, -engine::kRight, 100.0f, a, va);
        ASSERT_TRUE(awayA && awayB) << c.offset.x << " " << c.offset.y;
        // Each turns away from the other: their break directions oppose each other.
        EXPECT_LT(glm::dot(*awayA, *awayB), -0.9f) << c.offset.x << " " << c.offset.y;
    }
}

// The aileron rolls toward the side the break lies on, and the pull grows with the part of it that
// already points up from the wings: none for a break to the right, cos 45 of the full pull for up
// and right. Near the stall the pull is scaled down, at 5.4 of 6 degrees by (6 - 5.4) / (0.2 * 6)
// = 0.5.
TEST(VkBreakAway, ControlsRollTheLiftTowardTheBreakSide) {
    const float full = VkBreakAway::PULL;
    const float c45 = std::cos(45.0f * engine::kDegToRad);
    struct Case {
        const char* what;
        Vec3 away;
        float aoa;
        float aileron;
        float elevator;
    };
    // Level aircraft flying north with a stall angle of 6 degrees; positive aileron rolls right,
    // negative elevator pulls.
    const std::vector<Case> cases = {
        {"up: wings level, pull", {0, 1, 0}, 0.0f, 0.0f, -full},
        {"right: full right roll, no pull yet", {1, 0, 0}, 0.0f, 1.0f, 0.0f},
        {"left: full left roll", {-1, 0, 0}, 0.0f, -1.0f, 0.0f},
        {"up and right: roll right, pull", {c45, c45, 0}, 0.0f, 1.0f, -full * c45},
        {"down: wings level, push", {0, -1, 0}, 0.0f, 0.0f, VkBreakAway::PUSH},
        {"up near the stall: half the pull", {0, 1, 0}, 5.4f, 0.0f, -full * 0.5f},
        {"up beyond the stall: no pull", {0, 1, 0}, 6.5f, 0.0f, 0.0f},
        {"down while at negative stall: no push", {0, -1, 0}, -6.5f, 0.0f, 0.0f},
        {"up at negative angle: full pull", {0, 1, 0}, -6.5f, 0.0f, -full},
    };
    for (const Case& c : cases) {
        // The quaternion takes w first, so (1, 0, 0, 0) is no rotation: the aircraft is level and
        // faces north.
        const VkBreakAway::Controls k =
            VkBreakAway::controls(engine::Quat(1, 0, 0, 0), glm::normalize(c.away), c.aoa, 6.0f);
        EXPECT_NEAR(k.aileron, c.aileron, 1e-4f) << c.what;
        EXPECT_NEAR(k.elevator, c.elevator, 1e-4f) << c.what;
    }
}

// The margin falls from 1 at 80 percent of the stall angle to 0 at the full angle: for 4.5 of 5
// degrees it is (5 - 4.5) / 1 = 0.5. It depends on the direction: a pull is limited at positive
// angles, a push at negative ones. A command that leads out of the stall keeps its full strength,
// and so does zero.
TEST(VkAutoPilot, StallMarginOfAnElevatorValue) {
    struct Case {
        float elevator, aoa;
        float margin;
    };
    // Stall angle 5: the pull eases off from 4 degrees and is gone at 5.
    const std::vector<Case> cases = {
        {-1.0f, 0.0f, 1.0f},  {-1.0f, 4.0f, 1.0f}, {-1.0f, 4.5f, 0.5f}, {-1.0f, 5.0f, 0.0f},
        {-1.0f, 9.0f, 0.0f},  {1.0f, 9.0f, 1.0f},  {1.0f, -4.5f, 0.5f}, {1.0f, -7.0f, 0.0f},
        {-1.0f, -7.0f, 1.0f}, {0.0f, 9.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(stallMargin(c.elevator, c.aoa, 5.0f), c.margin, 1e-5f) << c.elevator << " " << c.aoa;
}

// Compares the glide at a given angle of attack with the same glide at angle 0. At 90 it is too
// fast and pulls, so 5.4 of 6 degrees halves the elevator and 6.5 removes it. At 30 it pushes, and
// there 6.5 changes nothing while -6.5 takes the push away.
TEST(VkAutoPilot, DeadStickGlideNeverPullsIntoTheStall) {
    struct Case {
        float speed; // 45 + 5 is the glide speed: faster pulls, slower pushes
        float aoa;
        float share; // of the glide's elevator at no angle of attack
    };
    const std::vector<Case> cases = {
        {90.0f, 0.0f, 1.0f},  {90.0f, 4.8f, 1.0f},  {90.0f, 5.4f, 0.5f},
        {90.0f, 6.5f, 0.0f},  {30.0f, 6.5f, 1.0f}, // a push out of the stall is kept
        {30.0f, -6.5f, 0.0f}, {90.0f, -6.5f, 1.0f},
    };
    for (const Case& c : cases) {
        // Builds a new pilot for each call, so both glides start with the same controller state
        // and differ in the angle of attack alone.
        auto glide = [&](float aoa) {
            Pilot p;
            p.mode(VkAutoPilotState::AUTO_LEVEL);
            p.in.engineStarted = false;
            p.in.speed = c.speed;
            p.in.aoa = aoa;
            for (int i = 0; i < 50; ++i) p.frame();
            EXPECT_TRUE(p.state.dead_stick_state);
            EXPECT_FALSE(p.state.stalled_state) << "the glide, not the stall recovery, flies";
            return p.state.elevatorInputAuto;
        };
        const float free = glide(0.0f);
        ASSERT_NE(free, 0.0f);
        EXPECT_EQ(free<0.0f, c.speed> 50.0f) << "too fast pulls, too slow pushes";
        // The tolerance is a fraction of the free glide's own elevator, so it fits the strong and
        // the weak command alike.
        EXPECT_NEAR(glide(c.aoa), free * c.share, std::fabs(free) * 1e-4f) << c.speed << " " << c.aoa;
    }
}

// The floor is measured from the terrain, found as own height minus height above terrain: 100 - 80
// = 20. A target at 30 is therefore chased at the floor, and one at 150 at its own height. With a
// height above terrain of -1 there is no terrain to measure from, and the low target's 30 is used
// as it is.
TEST(VkAutoPilot, FightNeverCommandsAHeightBelowTheFloor) {
    struct Case {
        const char* what;
        Vec3 target;
        float ownHeightAboveTerrain;
        float level;
    };
    // This aircraft at height 100, 80 above the terrain (terrain at 20): the floor is 20 + 60.
    const float floor = 20.0f + VkAutoPilot::FIGHT_FLOOR;
    const std::vector<Case> cases = {
        {"lead pursuit of a low target", {0, 30, 500}, 80.0f, floor},
        {"lag pursuit of a low target", {0, 30, 200}, 80.0f, floor},
        {"pure pursuit of a low target", {0, 30, -100}, 80.0f, floor},
        {"lead pursuit of a high target", {0, 150, 500}, 80.0f, 150.0f},
        {"lag pursuit aims 5 above its point", {0, 150, 200}, 80.0f, 155.0f},
        {"terrain not measured yet", {0, 30, 500}, -1.0f, 30.0f},
    };
    for (const Case& c : cases) {
        Pilot p;
        p.in.heightAboveTerrain = c.ownHeightAboveTerrain;
        p.mode(VkAutoPilotState::AUTO_FIGHT);
        VkFightCandidate t = enemy(1, c.target);
        // A target standing still leaves the aim point unshifted by lead or lag, so the expected
        // level is its height, plus the 5 units of lag pursuit.
        t.velocity = Vec3(0.0f);
        p.candidates.push_back(t);
        p.frame();
        EXPECT_NEAR(p.state.desiredAutoLevel, c.level, 1e-3f) << c.what;
    }
}

// The two close at 28 units/s and would meet in about 1.1 s. The break takes the stick over from
// terrain avoidance at 25 units, but not from the stall recovery, where rolling and pulling would
// go against it. The body is turned in free flight alone, as both overrides rule that out.
TEST(VkAutoPilot, FightersBreakAwayInsteadOfTurningIntoEachOther) {
    struct Case {
        const char* what;
        float aoa;
        float heightAboveTerrain;
        bool breaks;
        bool turnsBody; // the gun aim turns the body only when no override holds the controls
    };
    // Nose to nose 30 units apart at 14 units/s each, the target ahead and a little to the left.
    const std::vector<Case> cases = {
        {"free flight", 0.0f, 100.0f, true, true},
        {"terrain avoidance gives the stick up", 0.0f, 25.0f, true, false},
        {"a stalled aircraft keeps its recovery", 8.0f, 100.0f, false, false},
    };
    for (const Case& c : cases) {
        Pilot p;
        p.in.vkName = VkAutoPilot::TEST_PILOT;
        p.in.velocity = Vec3(0.0f, 0.0f, 14.0f);
        p.in.aoa = c.aoa;
        p.in.heightAboveTerrain = c.heightAboveTerrain;
        p.mode(VkAutoPilotState::AUTO_FIGHT);
        VkFightCandidate t = enemy(1, p.in.position + Vec3(-1.0f, 0.0f, 30.0f));
        t.velocity = Vec3(0.0f, 0.0f, -14.0f);
        p.candidates.push_back(t);
        p.frame();
        const bool breakLine = std::any_of(p.debug.begin(), p.debug.end(),
                                           [](const std::string& l) { return l.rfind("BREAK ", 0) == 0; });
        EXPECT_EQ(breakLine, c.breaks) << c.what;
        EXPECT_EQ(p.published.back(), "vuqa_tst PURE FRONT") << c.what << ": the published geometry is kept";
        if (c.breaks) EXPECT_FLOAT_EQ(p.state.aileronInputAuto, 1.0f) << c.what << ": full right roll";
        ASSERT_EQ(p.rotation.has_value(), c.turnsBody) << c.what;
        if (!c.turnsBody) continue;
        // The body turns away from the target, to the right, instead of toward it.
        const Vec3 toTarget = glm::normalize(t.position - p.in.position);
        const Vec3 before = p.in.rotation * engine::kForward;
        const Vec3 after = *p.rotation * engine::kForward;
        // A smaller dot product means that the nose points further from the target than before the
        // frame. The check below adds that it went to the right, as the target is slightly left.
        EXPECT_LT(glm::dot(after, toTarget), glm::dot(before, toTarget)) << c.what;
        EXPECT_GT(after.x, 0.0f) << c.what;
    }
}

// Once dropped, the aircraft is no longer a target but still an obstacle. It is first picked at
// 300 units and shot up, then moved to 30 units ahead, where the two close at 19 units/s. The
// clock stands still, so no new search can bring it back as a target and the break must come from
// watching the traffic.
TEST(VkAutoPilot, ADroppedTargetIsStillKeptClearOf) {
    struct Case {
        const char* what;
        Vec3 position;
        bool breaks;
    };
    const std::vector<Case> cases = {
        {"shot-up target still ahead on a collision course", {0, 100, 30}, true},
        {"shot-up target passing clear", {25, 100, 30}, false},
    };
    for (const Case& c : cases) {
        Pilot p;
        p.in.velocity = Vec3(0.0f, 0.0f, 14.0f);
        p.mode(VkAutoPilotState::AUTO_FIGHT);
        VkFightCandidate t = enemy(1, Vec3(0, 100, 300));
        p.candidates.push_back(t);
        p.frame();
        ASSERT_EQ(p.state.closeTargetAircraft, idOf(1));
        // Shot up beyond 55: dropped, and the next search comes after 21 s.
        p.candidates[0].totalDamage = 56;
        p.frame();
        ASSERT_EQ(p.state.closeTargetAircraft, nullptr) << c.what;
        p.candidates[0].position = c.position;
        p.candidates[0].velocity = Vec3(0.0f, 0.0f, -5.0f);
        // Emptied so that a break line found below can come from the last frame alone.
        p.debug.clear();
        p.frame();
        EXPECT_EQ(p.state.closeTargetAircraft, nullptr) << c.what << ": loitering";
        const bool breakLine = std::any_of(p.debug.begin(), p.debug.end(),
                                           [](const std::string& l) { return l.rfind("BREAK ", 0) == 0; });
        EXPECT_EQ(breakLine, c.breaks) << c.what;
        if (c.breaks) EXPECT_FLOAT_EQ(p.state.aileronInputAuto, 1.0f) << c.what;
    }
}

// The chased target is 300 units behind, so the third aircraft is the one to avoid. At 130 units
// it closes at 74 units/s and would arrive in under 2 s, but it lies outside the scan and is not
// noticed. At the same speed and course the distance does not shrink, so 30 units ahead is no
// reason to break.
TEST(VkAutoPilot, OtherTrafficOnACollisionCourseIsAvoidedToo) {
    struct Case {
        const char* what;
        Vec3 position;
        Vec3 velocity;
        bool breaks;
    };
    // The fighter chases a target 300 units behind it; a third aircraft comes from ahead.
    const std::vector<Case> cases = {
        {"head-on at 30 units", {-1, 100, 30}, {0, 0, -14}, true},
        {"passing 20 units to the side", {20, 100, 30}, {0, 0, -14}, false},
        {"head-on beyond the scan range", {0, 100, 130}, {0, 0, -60}, false},
        {"flying along at the same speed", {0, 100, 30}, {0, 0, 14}, false},
    };
    for (const Case& c : cases) {
        Pilot p;
        p.in.velocity = Vec3(0.0f, 0.0f, 14.0f);
        p.mode(VkAutoPilotState::AUTO_FIGHT);
        p.candidates.push_back(enemy(1, Vec3(0, 100, -300)));
        VkFightCandidate other = enemy(2, c.position);
        other.velocity = c.velocity;
        // Above the limit of 35, so the search passes it over although it is nearer than the
        // aircraft behind.
        other.totalDamage = 40; // not a target
        p.candidates.push_back(other);
        p.frame();
        ASSERT_EQ(p.state.closeTargetAircraft, idOf(1)) << c.what;
        EXPECT_EQ(p.state.trafficAircraft, c.breaks ? idOf(2) : nullptr) << c.what;
        const bool breakLine = std::any_of(p.debug.begin(), p.debug.end(),
                                           [](const std::string& l) { return l.rfind("BREAK ", 0) == 0; });
        EXPECT_EQ(breakLine, c.breaks) << c.what;
        if (c.breaks) EXPECT_FLOAT_EQ(p.state.aileronInputAuto, 1.0f) << c.what << ": full right roll";
        // The next scan comes after SCAN_FRAMES frames; in between the remembered aircraft is followed.
        EXPECT_EQ(p.state.trafficScanCountdown, VkBreakAway::SCAN_FRAMES) << c.what;
    }
}

// The flare needs a low height and a fast sink together: 3 units at -15 flares, 3 units at -5 and
// 20 units at -15 do not. It is a fixed pull, scaled by the stall margin to half at 5.4 of 6
// degrees and to nothing at 6.5. A height of -1 is not taken for being close to the ground.
TEST(VkAutoPilot, DeadStickGlideFlaresCloseToTheGround) {
    struct Case {
        const char* what;
        float heightAboveTerrain;
        float vspeed;
        float aoa;
        bool flares;
        float elevator; // expected when flaring
    };
    const float pull = -VkAutoPilot::FLARE_PULL;
    const std::vector<Case> cases = {
        {"sinking fast near the ground", 3.0f, -15.0f, 0.0f, true, pull},
        {"sinking fast, close to the stall: half the pull", 3.0f, -15.0f, 5.4f, true, pull * 0.5f},
        {"sinking fast but stalled: no pull", 3.0f, -15.0f, 6.5f, true, 0.0f},
        {"sinking slowly", 3.0f, -5.0f, 0.0f, false, 0.0f},
        {"sinking fast high up", 20.0f, -15.0f, 0.0f, false, 0.0f},
        {"terrain not measured yet", -1.0f, -15.0f, 0.0f, false, 0.0f},
    };
    // Runs a single frame and returns the elevator. A fresh pilot each time keeps the controllers'
    // history out of the comparison.
    auto glide = [](float heightAboveTerrain, float vspeed, float aoa) {
        Pilot p;
        p.mode(VkAutoPilotState::AUTO_LEVEL);
        p.in.engineStarted = false;
        p.in.speed = 50.0f; // the glide speed, stall + 5
        p.in.aoa = aoa;
        p.in.vspeed = vspeed;
        p.in.heightAboveTerrain = heightAboveTerrain;
        p.frame();
        EXPECT_TRUE(p.state.dead_stick_state);
        return p.state.elevatorInputAuto;
    };
    for (const Case& c : cases) {
        const float elevator = glide(c.heightAboveTerrain, c.vspeed, c.aoa);
        if (c.flares)
            EXPECT_NEAR(elevator, c.elevator, 1e-5f) << c.what;
        else
            EXPECT_FLOAT_EQ(elevator, glide(100.0f, 0.0f, c.aoa)) << c.what << ": the glide alone";
    }
}
