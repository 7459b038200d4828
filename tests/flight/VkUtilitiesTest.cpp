/*
 * Pins down the numeric helpers of the flight model: table interpolation, the smoothed PID
 * controller and the millisecond delay. The interpolator is checked first against worked values
 * and then, to the last bit, against a plain walk over the table segments, because it remembers
 * where its last lookup landed and that memory must not change a result. The controller and the
 * delay keep state between calls, so their tests depend on the exact number and order of the
 * calls.
 */
#include "flight/model/VkAirfoil.hpp"
#include "flight/model/VkDelay.hpp"
#include "flight/model/VkInterpolator.hpp"
#include "flight/model/VkPidController.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace {

// A line from 0.01 to 0.1 with slope 0.09, so 0.5 gives 0.055 and 0.25 gives 0.0325.
const float XS01[2] = {0, 1};
const float YS01[2] = {0.01f, 0.1f};
const float XS45[3] = {-45, 0, 45};
const float YS45[3] = {-1.1f, 0, 1.1f};

struct LookupCase {
    float x;
    float expected;
};

TEST(VkInterpolator, ClampedLookupAtEveryRegion) {
    const LookupCase cases[] = {{-5, 0.01f}, {0, 0.01f}, {0.5f, 0.055f},
                                {1, 0.1f},   {7, 0.1f},  {0.25f, 0.0325f}};
    // The factor scales the clamped end values too: with 0.8, an input of 7 gives 0.08.
    for (float factor : {1.0f, 0.8f}) {
        VkInterpolator in(XS01, YS01);
        in.factor = factor;
        for (const auto& c : cases) EXPECT_NEAR(in.calculate(c.x), c.expected * factor, 1e-6f) << c.x;
    }
}

// Outside the table the caller's extreme value comes back as it is, without the factor: 46 gives
// 7.5 and not 3. The end knots still belong to the table, so 45 gives 1.1 * 0.4 = 0.44.
TEST(VkInterpolator, ExtremeVariantReturnsExtremeUnscaledOutside) {
    VkInterpolator in(XS45, YS45);
    in.factor = 0.4f;
    EXPECT_FLOAT_EQ(in.calculate(-46, 0), 0.0f);
    EXPECT_FLOAT_EQ(in.calculate(46, 7.5f), 7.5f);
    EXPECT_FLOAT_EQ(in.calculate(-45, 0), -1.1f * 0.4f);
    EXPECT_FLOAT_EQ(in.calculate(45, 0), 1.1f * 0.4f);
    EXPECT_FLOAT_EQ(in.calculate(22.5f, 0), 0.55f * 0.4f);
}

TEST(VkInterpolator, NonAscendingRaf15TableUsesFirstMatchingSegment) {
    VkInterpolator in(VkAirfoil::raf15_clxs, VkAirfoil::raf15_clys);
    // 9 lies in no segment before (1.8149 -> 12.9252), which then decides.
    const float k = (1.4457f - 1.3852f) / (12.9252f - 1.8149f);
    EXPECT_NEAR(in.calculate(9.0f), 1.3852f + (9.0f - 1.8149f) * k, 1e-5f);
    // The point itself gives its own y, though no segment starting before it contains it.
    EXPECT_FLOAT_EQ(in.calculate(8.5864f), 1.1661f);
    // 2.0 lies both in (1.8408 -> 2.1382) and in (1.8149 -> 12.9252): the earlier one wins.
    const float k2 = (0.5021f - 0.3439f) / (2.1382f - 1.8408f);
    EXPECT_NEAR(in.calculate(2.0f), 0.3439f + (2.0f - 1.8408f) * k2, 1e-5f);
    // Repeated lookups come from the cache and agree.
    EXPECT_FLOAT_EQ(in.calculate(9.0f), in.calculate(9.0f));
}

TEST(VkInterpolator, NanInputGivesZeroAndClampVariantLimits) {
    VkInterpolator in(XS01, YS01);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN gives 0 in both variants; it does not count as outside, so the extreme value 5 is not
    // returned.
    EXPECT_EQ(in.calculate(nan), 0.0f);
    EXPECT_EQ(in.calculate(nan, 5.0f), 0.0f);
    // The interpolated value is 0.055: a lower limit of 0.06 raises it, an upper limit of 0.05
    // cuts it, and wide limits leave it alone.
    EXPECT_FLOAT_EQ(in.calculate_clamp(0.5f, 0.06f, 1.0f), 0.06f);
    EXPECT_FLOAT_EQ(in.calculate_clamp(0.5f, 0.0f, 0.05f), 0.05f);
    EXPECT_FLOAT_EQ(in.calculate_clamp(0.5f, 0.0f, 1.0f), 0.055f);
}

// Every ascending table of the airfoils, looked up at each knot, just beside it, between knots and
// outside, gives what a walk of the segments in table order gives, to the bit.
TEST(VkInterpolator, AscendingTablesMatchAWalkInTableOrder) {
    struct Table {
        std::span<const float> xs, ys;
    } tables[] = {{VkAirfoil::tail_clxs, VkAirfoil::tail_clys},
                  {VkAirfoil::sym_clxs, VkAirfoil::sym_clys},
                  {VkAirfoil::raf15_cdxs, VkAirfoil::raf15_cdys},
                  {VkAirfoil::flap_clxs, VkAirfoil::flap_clys},
                  {XS01, YS01}};
    // The reference result: the first segment in table order that starts at x or contains it
    // decides. The line is evaluated as slope times x plus intercept; another arrangement of the
    // same formula could round differently and break the exact comparison. The last knot starts no
    // segment, so the callers below handle it themselves.
    auto walk = [](const Table& t, float x, float factor) {
        for (std::size_t i = 0; i + 1 < t.xs.size(); ++i) {
            if (t.xs[i] == x) return t.ys[i] * factor;
            if (t.xs[i] <= x && x < t.xs[i + 1]) {
                const float k = (t.ys[i + 1] - t.ys[i]) / (t.xs[i + 1] - t.xs[i]);
                return (k * x + (t.ys[i] - t.xs[i] * k)) * factor;
            }
        }
        return 0.0f;
    };
    for (const Table& t : tables) {
        VkInterpolator in(t.xs, t.ys);
        in.factor = 0.8f;
        std::vector<float> xs;
        // The nextafter neighbours are the closest floats on either side of a knot, where a wrong
        // < or <= would pick the wrong segment.
        for (float k : t.xs)
            for (float x : {k, std::nextafter(k, -1e9f), std::nextafter(k, 1e9f), k + 0.37f, k - 0.61f})
                xs.push_back(x);
        for (float x : xs) {
            const float front = t.xs.front(), back = t.xs.back();
            const float clamped = x <= front  ? t.ys.front() * 0.8f
                                  : x >= back ? t.ys.back() * 0.8f
                                              : walk(t, x, 0.8f);
            EXPECT_EQ(in.calculate(x), clamped) << x;
            // Unlike the clamped variant, only values strictly outside give the extreme; the last
            // knot still gives its own scaled y.
            const float extreme = x < front || x > back ? -7.0f
                                  : x == back           ? t.ys.back() * 0.8f
                                                        : walk(t, x, 0.8f);
            EXPECT_EQ(in.calculate(x, -7.0f), extreme) << x;
        }
    }
}

// The interpolator walks from where its last lookup landed. Whatever the order of the lookups
// (sweeps up and down, jumps, repeats), every table, including ones whose x column goes back, has
// repeated or NaN values, gives to the bit what a walk of the segments in table order gives.
TEST(VkInterpolator, AnyTableInAnyLookupOrderMatchesAWalkInTableOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The column steps back from 4 to 2 and from 6 to 5. An x of 5 is already inside the segment 2
    // to 6, which comes first, so the result is 3 - 3 * 0.625 = 1.125 before the factor, and not
    // the 7 stored at the knot 5.
    const float backXs[6] = {0, 4, 2, 6, 5, 9};
    const float backYs[6] = {1, -2, 3, 0.5f, 7, -1};
    // Equal neighbours form a segment of zero width. It contains no x, and its start knot is
    // answered before the slope is computed, so nothing divides by zero.
    const float repeatXs[6] = {-3, -1, -1, 2, 2, 8};
    const float repeatYs[6] = {0.25f, 1, -4, 6, 0, 2};
    // Comparisons with NaN are false, so neither segment beside the NaN knot contains anything: an
    // x of 2 matches no segment and gives 0.
    const float nanXs[5] = {0, 1, nan, 3, 4};
    const float nanYs[5] = {0, 2, 5, 1, 3};
    struct Table {
        std::span<const float> xs, ys;
    } tables[] = {{VkAirfoil::raf15_clxs, VkAirfoil::raf15_clys},
                  {VkAirfoil::tail_cdxs, VkAirfoil::tail_cdys},
                  {VkAirfoil::sym_clxs, VkAirfoil::sym_clys},
                  {backXs, backYs},
                  {repeatXs, repeatYs},
                  {nanXs, nanYs}};
    auto walk = [](const Table& t, float x, float factor) {
        for (std::size_t i = 0; i + 1 < t.xs.size(); ++i) {
            if (t.xs[i] == x) return t.ys[i] * factor;
            if (t.xs[i] <= x && x < t.xs[i + 1]) {
                const float k = (t.ys[i + 1] - t.ys[i]) / (t.xs[i + 1] - t.xs[i]);
                return (k * x + (t.ys[i] - t.xs[i] * k)) * factor;
            }
        }
        return 0.0f;
    };
    // Comparing the bits tells 0 from -0, which == treats as equal.
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    for (const Table& t : tables) {
        std::vector<float> probes;
        for (float k : t.xs)
            for (float x : {k, std::nextafter(k, -1e9f), std::nextafter(k, 1e9f), k + 0.37f, k - 0.61f})
                probes.push_back(x);
        std::vector<float> order;
        // The different step widths make the downward sweep land on other values than the upward
        // one, and both run past the ends of the handwritten tables.
        for (float x = -16.0f; x <= 21.0f; x += 0.05f) order.push_back(x);
        for (float x = 21.0f; x >= -16.0f; x -= 0.07f) order.push_back(x);
        order.insert(order.end(), probes.begin(), probes.end());
        order.insert(order.end(), probes.rbegin(), probes.rend());
        for (std::size_t i = 0; i < probes.size(); ++i) {
            // Jumps seven probes at a time, wrapping round, so that successive lookups land far
            // apart. The same probe before and after a NaN shows that the NaN does not upset the
            // remembered position.
            order.push_back(probes[(i * 7) % probes.size()]);
            order.push_back(nan);
            order.push_back(probes[(i * 7) % probes.size()]);
        }
        // One interpolator serves the whole order, and both variants use it in turn. A fresh one
        // for each lookup would never exercise the remembered position.
        VkInterpolator in(t.xs, t.ys);
        in.factor = 0.8f;
        const float front = t.xs.front(), back = t.xs.back();
        for (float x : order) {
            const float clamped = x <= front  ? t.ys.front() * 0.8f
                                  : x >= back ? t.ys.back() * 0.8f
                                              : walk(t, x, 0.8f);
            EXPECT_EQ(bits(in.calculate(x)), bits(clamped)) << x;
            const float extreme = x < front || x > back ? -7.0f
                                  : x == back           ? t.ys.back() * 0.8f
                                                        : walk(t, x, 0.8f);
            EXPECT_EQ(bits(in.calculate(x, -7.0f)), bits(extreme)) << x;
        }
    }
}

// The smoothed output starts at 1, and each call keeps 99 % of it and adds 1 % of the raw value. A
// raw value of 1 therefore changes nothing, while a raw value of 0 leaves 0.99, then 0.99 squared,
// then 0.99 cubed.
TEST(VkPidController, LowPassStartsFromOne) {
    VkPidController constant(1, 0, 0, 1);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(constant.GetOutput(1.0f, 0.02f), 1.0f);

    VkPidController zero(1, 0, 0, 1);
    const float expected[] = {0.99f, 0.9801f, 0.970299f};
    for (float e : expected) EXPECT_NEAR(zero.GetOutput(0.0f, 0.02f), e, 1e-6f);
}

TEST(VkPidController, LimitsBoundTheRawValueNotTheSmoothedOne) {
    // The raw value 500 is cut to 65 before smoothing. The output climbs from 1 to 0.99 + 0.65 =
    // 1.64 in the first call and then closes 1 % of the remaining gap per call.
    VkPidController pid(500, 0, 0, 1, -65, 65);
    float out = 0.0f;
    float previous = 1.0f;
    for (int i = 0; i < 2000; ++i) {
        out = pid.GetOutput(1.0f, 0.02f);
        EXPECT_LE(out, 65.0f);
        // The small tolerance is for the end of the climb, where the steps shrink to the size of
        // float rounding.
        EXPECT_GT(out, previous - 1e-4f);
        previous = out;
    }
    EXPECT_NEAR(out, 65.0f, 0.01f);

    VkPidController low(500, 0, 0, 1, -65, 65);
    // The raw -500 becomes -65 and adds only -0.65, so one call gives 0.34, far from the lower
    // limit.
    EXPECT_NEAR(low.GetOutput(-1.0f, 0.02f), 0.99f - 0.65f, 1e-5f);
}

TEST(VkPidController, IntegralAndDerivativeTermsAndUnroll) {
    // Integral only: after two calls of error 2 at dt 0.5 the integral is 2.
    VkPidController pid(0, 1, 0, 1);
    pid.GetOutput(2.0f, 0.5f);
    pid.GetOutput(2.0f, 0.5f);
    EXPECT_FLOAT_EQ(pid.integral(), 2.0f);
    pid.unroll();
    EXPECT_FLOAT_EQ(pid.integral(), 0.0f);

    // Derivative only: error 0 -> 1 over 0.1 s gives a raw output of 10.
    VkPidController d(0, 0, 1, 1);
    // The error before the first call counts as 0. The raw value (1 - 0) / 0.1 = 10 enters the
    // smoothed output with 1 %, that is 0.1.
    EXPECT_NEAR(d.GetOutput(1.0f, 0.1f), 0.99f + 0.1f, 1e-5f);

    VkPidController gains(1, 2, 3, 4);
    gains.Kp(5);
    gains.Gain(0.5f);
    EXPECT_FLOAT_EQ(gains.Kp(), 5.0f);
    EXPECT_FLOAT_EQ(gains.Ki(), 2.0f);
    EXPECT_FLOAT_EQ(gains.Kd(), 3.0f);
    EXPECT_FLOAT_EQ(gains.Gain(), 0.5f);
}

TEST(VkDelay, FinishesOnlyWhenStrictlyPastItsDuration) {
    VkDelay delay;
    EXPECT_EQ(delay.duration, 8000);
    EXPECT_EQ(delay.GetState(), VkDelay::STATE::OFF);
    delay.duration = 1500;
    delay.Begin();
    int ticks = 0;
    while (delay.GetState() == VkDelay::STATE::RUNNING && ticks < 200) {
        delay.Tick(0.016f);
        ++ticks;
    }
    // Each tick adds 16 ms: 93 ticks make 1488 and the 94th makes 1504, the first sum above 1500.
    EXPECT_EQ(ticks, 94);
    EXPECT_EQ(delay.timeAccumulator, 1504);

    VkDelay exact;
    exact.duration = 1500;
    exact.Begin();
    // 75 ticks of 20 ms make exactly 1500, which is not yet past the duration.
    for (int i = 0; i < 75; ++i) exact.Tick(0.02f);
    EXPECT_EQ(exact.timeAccumulator, 1500);
    EXPECT_EQ(exact.GetState(), VkDelay::STATE::RUNNING);
    exact.Tick(0.0019f); // truncated to 1 ms
    EXPECT_EQ(exact.GetState(), VkDelay::STATE::DONE);
    exact.Tick(0.5f);
    EXPECT_EQ(exact.timeAccumulator, 1501) << "a finished delay no longer counts";
}

// Begin acts only on an idle delay, where it clears the accumulator and starts the count. Reset
// changes only the state, so the old count stays readable until the next Begin.
TEST(VkDelay, BeginDoesNotRestartAndResetKeepsTheAccumulator) {
    VkDelay delay;
    delay.Tick(1.0f);
    EXPECT_EQ(delay.timeAccumulator, 0) << "an idle delay does not count";
    delay.Begin();
    delay.Tick(0.5f);
    // Begun again while running: the 500 ms already counted must stay.
    delay.Begin();
    EXPECT_EQ(delay.timeAccumulator, 500);
    delay.Reset();
    EXPECT_EQ(delay.GetState(), VkDelay::STATE::OFF);
    EXPECT_EQ(delay.timeAccumulator, 500);
    delay.Begin();
    EXPECT_EQ(delay.timeAccumulator, 0);
    delay.duration = 100;
    delay.Tick(0.2f);
    EXPECT_EQ(delay.GetState(), VkDelay::STATE::DONE);
    delay.Begin();
    EXPECT_EQ(delay.GetState(), VkDelay::STATE::DONE) << "a finished delay begins again only after Reset";
    EXPECT_EQ(delay.timeAccumulator, 200);
    delay.Reset();
    delay.Begin();
    EXPECT_EQ(delay.GetState(), VkDelay::STATE::RUNNING);
    EXPECT_EQ(delay.timeAccumulator, 0);
}

// An owner that begins its delay every frame and then tests for DONE (the lessons' step timer) sees
// it finish after its duration, however many frames began it.
TEST(VkDelay, BeginEveryFrameBeforeTestingStillFinishes) {
    VkDelay delay;
    delay.duration = 1500;
    int frames = 0;
    bool seen = false;
    while (!seen && frames < 1000) {
        // Ticking before Begin makes the tick of frame 1 fall on an idle delay, so frame 77 brings
        // the 76th counted tick and 1520 ms. Begin must leave the finished state alone, or the
        // test for DONE below would never succeed.
        delay.Tick(0.02f);
        delay.Begin();
        if (delay.GetState() == VkDelay::STATE::DONE) {
            delay.Reset();
            seen = true;
        }
        ++frames;
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(frames, 77) << "begun in frame 1, 75 ticks of 20 ms reach 1500, the 76th passes it";
    EXPECT_EQ(delay.GetState(), VkDelay::STATE::OFF);
}

} // namespace
