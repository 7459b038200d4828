/*
 * Holds the measured curves of the airfoil types as static tables and, in the constructor,
 * connects one lift and one drag table to the interpolators that lift() and drag() read. The
 * tables are paired, x for the angle in degrees and y for the coefficient, so both arrays of a
 * pair must keep the same length and order. The control surface curves are the same for all types.
 */
#include "flight/model/VkAirfoil.hpp"

// The eleventh x value of the RAF 15 lift table is smaller than the one before it; the
// interpolator's first-matching-segment rule decides what it yields.
const float VkAirfoil::raf15_clxs[16] = {-15,     -11.2745, -7.1215, -4.9023, -1.4808, -0.4786,
                                         1.8408,  2.1382,   3.6467,  8.5864,  1.8149,  12.9252,
                                         14.4426, 15.7611,  16.5735, 20};
// The curve is not symmetric: lift crosses zero between -1.48 and -0.48 degrees, so the wing still
// lifts at angle 0. It peaks at 1.446 and returns to 0 at both ends.
const float VkAirfoil::raf15_clys[16] = {0,      -0.5549, -0.6971, -0.5384, -0.0784, 0.1627, 0.3439, 0.5021,
                                         0.7283, 1.1661,  1.3852,  1.4457,  1.446,   1.3559, 1.2733, 0};
const float VkAirfoil::raf15_cdxs[10] = {-11.4796, -7.2935, -6.2854, -0.5628, 2.5456,
                                         8.8582,   12.563,  14.3624, 15.3563, 16.6333};
const float VkAirfoil::raf15_cdys[10] = {0.1316, 0.0227, 0.0152, 0.006,  0.0065,
                                         0.0145, 0.023,  0.0314, 0.0445, 0.0836};

// Mirrored about 0, so the tail gives no lift at angle 0 and equal lift either way.
const float VkAirfoil::tail_clxs[15] = {-45,   -25,     -20.8685, -19.4019, -17.139, -14.2057, -9.219, 0,
                                        9.219, 14.2057, 17.139,   19.4019,  20.8685, 25,       45};
const float VkAirfoil::tail_clys[15] = {0,    -1.0689, -1.1382, -1.1603, -1.1162, -0.768, -0.34, 0,
                                        0.34, 0.768,   1.1162,  1.1603,  1.1382,  1.0689, 0};
const float VkAirfoil::tail_cdxs[10] = {-25.1466, -17.8923, -13.8014, -7.2222, -1.1711,
                                        1.952,    7.2849,   14.0062,  17.8746, 25};
const float VkAirfoil::tail_cdys[10] = {0.1366, 0.0601, 0.0266, 0.01,   0.0069,
                                        0.0069, 0.0109, 0.0271, 0.0608, 0.1374};

const float VkAirfoil::sym_clxs[29] = {-25, -24, -22, -20, -18, -16, -15, -14, -12, -10, -8, -6, -4, -2, 0,
                                       2,   4,   6,   8,   10,  12,  14,  15,  16,  18,  20, 22, 24, 25};
const float VkAirfoil::sym_clys[29] = {0,     -0.8,  -1.04, -1.24, -1.32, -1.42, -1.45, -1.4, -1.25, -0.96,
                                       -0.71, -0.48, -0.22, -0.1,  0,     0.1,   0.22,  0.48, 0.71,  0.96,
                                       1.25,  1.4,   1.45,  1.42,  1.32,  1.24,  1.04,  0.8,  0};
// Views of the RAF 15 arrays, not copies: a change to those changes the symmetric airfoil too.
const std::span<const float> VkAirfoil::sym_cdxs = VkAirfoil::raf15_cdxs;
const std::span<const float> VkAirfoil::sym_cdys = VkAirfoil::raf15_cdys;

const float VkAirfoil::flap_clxs[3] = {-45, 0, 45};
// Lift follows the sign of the deflection, while the drag below is positive both ways.
const float VkAirfoil::flap_clys[3] = {-1.1f, 0, 1.1f};
const float VkAirfoil::flap_cdxs[3] = {-45, 0, 45};
const float VkAirfoil::flap_cdys[3] = {0.05f, 0, 0.05f};

namespace {
std::span<const float> pick(int type, std::span<const float> raf, std::span<const float> tail,
                            std::span<const float> sym) {
    if (type == VkAirfoil::AIRFOIL_TYPE_RAF15) return raf;
    if (type == VkAirfoil::AIRFOIL_TYPE_TAIL) return tail;
    // Unknown types end here as well, so no type leaves a table empty.
    return sym;
}
} // namespace

// The interpolators are built from the four spans, which works because the class declares the
// spans before them; members are initialized in declaration order.
VkAirfoil::VkAirfoil(int type)
    : clxs(pick(type, raf15_clxs, tail_clxs, sym_clxs)), clys(pick(type, raf15_clys, tail_clys, sym_clys)),
      cdxs(pick(type, raf15_cdxs, tail_cdxs, raf15_cdxs)),
      cdys(pick(type, raf15_cdys, tail_cdys, raf15_cdys)), vkInterpolatorLift(clxs, clys),
      vkInterpolatorLiftFlap(flap_clxs, flap_clys), vkInterpolatorDrag(cdxs, cdys),
      vkInterpolatorDragFlap(flap_cdxs, flap_cdys) {
    // The tail gets half the lift factor of the other types, for basic and flap lift alike. The
    // drag interpolators keep their own default factor.
    const float liftFactor = type == AIRFOIL_TYPE_TAIL ? 0.4f : 0.8f;
    vkInterpolatorLift.factor = liftFactor;
    vkInterpolatorLiftFlap.factor = liftFactor;
}
