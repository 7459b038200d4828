// The controls record: cleaned once where the aircraft takes it, and the autopilot's share.

#include "flight/model/VkControls.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// NaN compares false with every number, so a plain range clamp can let it through; it needs a row
// of its own.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
} // namespace

// clean() works in place. Its result tells whether all values were finite, not whether they were
// in range: a stick at 1.5 is cut to 1 and still returns true, while an infinite one becomes 0,
// not the nearest stop, and returns false.
TEST(VkControls, CleanHoldsEveryValueToItsRangeAndZeroesWhatIsNotFinite) {
    struct Case {
        const char* what;
        VkControls in;
        VkControls out;
        bool finite;
    };
    // Values are in the order aileron, elevator, rudder, throttle, trigger, wheel brake. Sticks
    // keep to -1 to 1 and throttle to 0 to 1. A trigger of 7 becomes 0, so an odd value never
    // fires.
    const Case cases[] = {
        {"in range stays", {0.5f, -0.25f, 1.0f, 0.75f, 1, true}, {0.5f, -0.25f, 1.0f, 0.75f, 1, true}, true},
        {"beyond the stops", {1.5f, -3.0f, 2.0f, 1.2f, 0, false}, {1.0f, -1.0f, 1.0f, 1.0f, 0, false}, true},
        {"negative throttle", {0, 0, 0, -0.5f, 0, false}, {0, 0, 0, 0, 0, false}, true},
        {"not finite", {NaN, INF, -INF, NaN, 1, false}, {0, 0, 0, 0, 1, false}, false},
        {"odd trigger", {0, 0, 0, 0, 7, false}, {0, 0, 0, 0, 0, false}, true},
    };
    for (const Case& c : cases) {
        VkControls v = c.in;
        EXPECT_EQ(v.clean(), c.finite) << c.what;
        EXPECT_EQ(v.aileronInput, c.out.aileronInput) << c.what;
        EXPECT_EQ(v.elevatorInput, c.out.elevatorInput) << c.what;
        EXPECT_EQ(v.rudderInput, c.out.rudderInput) << c.what;
        EXPECT_EQ(v.throttleInput, c.out.throttleInput) << c.what;
        EXPECT_EQ(v.triggerInput, c.out.triggerInput) << c.what;
        EXPECT_EQ(v.wheel_brake_input, c.out.wheel_brake_input) << c.what;
    }
}

TEST(VkControls, TheAutopilotShareMixesTheSticksAndTakesThrottleAndTrigger) {
    VkAutoPilotState autopilot;
    autopilot.aileronInputAuto = 0.8f;
    autopilot.elevatorInputAuto = -0.4f;
    autopilot.rudderInputAuto = 0.2f;
    autopilot.throttleInputAuto = 0.9f;
    autopilot.triggerInputAuto = 1;
    const VkControls pilot{0.2f, 0.4f, -0.2f, 0.1f, 0, true};
    struct Case {
        float share, aileron, elevator, rudder;
    };
    // Sticks blend linearly: at share 0.5 the aileron is 0.5 * 0.2 + 0.5 * 0.8 = 0.5. Throttle and
    // trigger are the autopilot's even at share 0.
    for (const Case c :
         {Case{0.0f, 0.2f, 0.4f, -0.2f}, Case{0.5f, 0.5f, 0.0f, 0.0f}, Case{1.0f, 0.8f, -0.4f, 0.2f}}) {
        const VkControls flown = vkAutoPilotShare(pilot, autopilot, c.share);
        EXPECT_NEAR(flown.aileronInput, c.aileron, 1e-6f) << c.share;
        EXPECT_NEAR(flown.elevatorInput, c.elevator, 1e-6f) << c.share;
        EXPECT_NEAR(flown.rudderInput, c.rudder, 1e-6f) << c.share;
        EXPECT_EQ(flown.throttleInput, 0.9f) << c.share;
        EXPECT_EQ(flown.triggerInput, 1) << c.share;
        EXPECT_TRUE(flown.wheel_brake_input) << "the brake stays the pilot's";
    }
    // Autopilot sticks have a far wider limit than the pilot's: 5e7 is cut to 1e6, not to 1. The
    // NaN makes the result false.
    autopilot.aileronInputAuto = NaN;
    autopilot.elevatorInputAuto = 5e7f;
    autopilot.throttleInputAuto = 1.5f;
    EXPECT_FALSE(vkCleanAutoPilotOutputs(autopilot));
    EXPECT_EQ(autopilot.aileronInputAuto, 0.0f);
    EXPECT_EQ(autopilot.elevatorInputAuto, 1e6f);
    EXPECT_EQ(autopilot.throttleInputAuto, 1.0f);
}
