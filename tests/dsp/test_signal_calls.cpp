// The answers the core gives without a transcendental call must be the calls' own, bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "dsp/CoefficientCache.h"
#include "dsp/SignalCalls.h"
#include "dsp/StaticCurve.h"
#include "dsp_test_support.h"

namespace {

using namespace orvane;
using orvane_test::Noise;

uint64_t Bits(double v) {
    return std::bit_cast<uint64_t>(v);
}

TEST(SignalCalls, ShortcutsGiveTheCallsResults) {
    const double meanSquares[] = {0.0, 1e-40, 9.9e-31, 1e-30, 1.1e-30, 0.5};
    for (double ms : meanSquares) {
        EXPECT_EQ(Bits(RmsLevel(ms)), Bits(RmsLevelDb(ms))) << ms;
        EXPECT_EQ(Bits(10 * CommonLogarithm(RmsLogArgument(ms))), Bits(RmsLevelDb(ms))) << ms;
    }
    const double peaks[] = {0.0, 1e-20, 9.9e-16, 1e-15, 1.1e-15, 0.5};
    for (double pk : peaks) {
        EXPECT_EQ(Bits(PeakLevel(pk)), Bits(PeakLevelDb(pk))) << pk;
        EXPECT_EQ(Bits(20 * CommonLogarithm(PeakLogArgument(pk))), Bits(PeakLevelDb(pk))) << pk;
    }
}

// Below its knee bound a detector value's level gives a reduction of exactly +0, whatever the
// threshold, knee and ratio: checked with the real logarithm on values packed around each bound and
// spread below it.
TEST(SignalCalls, ValuesBelowTheKneeBoundsNeedNoLogarithm) {
    Noise rng;
    int checked = 0;
    for (int setting = 0; setting < 400; ++setting) {
        const double threshold = setting % 50 == 0 ? std::round(-30 + 30 * rng.Next()) : -30 + 30 * rng.Next();
        const double knee = setting % 3 == 0 ? 0.0 : 12 + 12 * rng.Next();
        const double slope = CurveSlope(setting % 7 == 0 ? 1.0 : 10.5 + 9.5 * rng.Next());
        CoefficientCache cache;
        cache.UpdateKneeBounds(threshold, knee);
        ASSERT_GT(cache.peakBelowKnee, 0.0);
        ASSERT_GT(cache.rmsBelowKnee, 0.0);
        for (int j = -3000; j <= 3000; ++j) {
            // Values a few ulps around each bound, then a spread down to the floors.
            const double near = 1 + j * 1e-16 * (j % 2 == 0 ? 1 : 1e5);
            const double spread = std::pow(10.0, -20 * 0.5 * (rng.Next() + 1));
            for (double pk : {cache.peakBelowKnee * near, cache.peakBelowKnee * spread}) {
                if (!(pk < cache.peakBelowKnee)) continue;
                const double r = StaticCurve(PeakLevelDb(pk) - threshold, slope, knee);
                ASSERT_EQ(Bits(r), Bits(0.0)) << threshold << " " << knee << " " << pk;
                ++checked;
            }
            for (double ms : {cache.rmsBelowKnee * near, cache.rmsBelowKnee * spread}) {
                if (!(ms < cache.rmsBelowKnee)) continue;
                const double r = StaticCurve(RmsLevelDb(ms) - threshold, slope, knee);
                ASSERT_EQ(Bits(r), Bits(0.0)) << threshold << " " << knee << " " << ms;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000000);
}

// Where the knee's edge is not a finite number no value is below a bound, and a floor above the edge
// makes the bound 0 too (the floor's level is what the curve would see).
TEST(SignalCalls, KneeBoundsVanishWhereTheyCannotHold) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double threshold, knee;
    } cases[] = {{nan, 6}, {-18, nan}, {-inf, 6}, {-18, inf}, {-400, 0}, {-700, 0}};
    for (const auto& c : cases) {
        CoefficientCache cache;
        cache.UpdateKneeBounds(c.threshold, c.knee);
        EXPECT_EQ(cache.peakBelowKnee, 0.0) << c.threshold << " " << c.knee;
        EXPECT_EQ(cache.rmsBelowKnee, 0.0) << c.threshold << " " << c.knee;
    }
}

}  // namespace
