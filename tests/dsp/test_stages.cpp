// Stage-level tests: static curve, coefficients, followers, control smoothing.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/Ballistics.h"
#include "dsp/Coefficients.h"
#include "dsp/ControlSmoothing.h"
#include "dsp/Detector.h"
#include "dsp/LevelMatch.h"
#include "dsp/OutputStage.h"
#include "dsp/StaticCurve.h"
#include "dsp/StereoLink.h"

namespace {

using namespace orvane;

// The curve takes the level relative to the threshold, so the tables below can be read in plain dB
// levels.
double Reduction(double levelDb, double thresholdDb, double ratio, double kneeDb)
{
  return StaticCurve(levelDb - thresholdDb, CurveSlope(ratio), kneeDb);
}

TEST(StaticCurve, DefaultsTable)
{
  // Threshold -18 dB, ratio 2, knee 6 dB.
  EXPECT_EQ(Reduction(-22, -18, 2, 6), 0.0);
  // The overshoot is -3 dB, which is minus half the knee.
  EXPECT_EQ(Reduction(-21, -18, 2, 6), 0.0);  // knee's lower edge
  // Ratio 2 has slope 0.5. Inside the knee the reduction is slope * (overshoot + knee/2)^2 / (2 *
  // knee), here 0.5 * 9 / 12 = 0.375.
  EXPECT_DOUBLE_EQ(Reduction(-18, -18, 2, 6), 0.375);
  EXPECT_DOUBLE_EQ(Reduction(-15, -18, 2, 6), 1.5);
  EXPECT_DOUBLE_EQ(Reduction(-10, -18, 2, 6), 4.0);
  EXPECT_DOUBLE_EQ(Reduction(0, -18, 2, 6), 9.0);
}

TEST(StaticCurve, HardKneeRatio4)
{
  EXPECT_EQ(Reduction(-18, -18, 4, 0), 0.0);
  EXPECT_EQ(Reduction(-30, -18, 4, 0), 0.0);
  // Ratio 4 has slope 0.75, and without a knee the line starts at the threshold: 3 dB over gives
  // 2.25, 8 dB over gives 6.
  EXPECT_DOUBLE_EQ(Reduction(-15, -18, 4, 0), 2.25);
  EXPECT_DOUBLE_EQ(Reduction(-10, -18, 4, 0), 6.0);
}

TEST(StaticCurve, RatioOneNeverReduces)
{
  // Ratio 1 has slope 0, so the result must be zero below, inside and above the knee.
  for (double level = -100; level <= 40; level += 0.5) {
    EXPECT_EQ(Reduction(level, -18, 1, 6), 0.0) << level;
    EXPECT_EQ(Reduction(level, -18, 1, 0), 0.0) << level;
  }
}

TEST(StaticCurve, KneeMeetsLineWithoutStepAndRisesMonotonically)
{
  const double S = CurveSlope(3);
  const double K = 10;
  // The largest double below the upper edge and the edge itself: with ratio 3 and a 10 dB knee
  // both reductions are about 3.333 dB.
  const double justBelow = StaticCurve(std::nextafter(K / 2, 0.0), S, K);
  const double at = StaticCurve(K / 2, S, K);
  EXPECT_NEAR(justBelow, at, 1e-12);
  double previous = 0;
  for (double o = -20; o <= 20; o += 0.01) {
    const double g = StaticCurve(o, S, K);
    // The tiny allowance covers rounding only; a real dip in the curve fails.
    EXPECT_GE(g, previous - 1e-15) << o;
    previous = g;
  }
}

// The three coefficient groups of one frame.
struct Coeffs {
  double attack, release, slowRelease;
};

Coeffs Ballistics48k(double attackMs, double releaseMs)
{
  // The detector group comes first because its release coefficient is an input to the ballistics
  // group.
  const DetectorCoefficients d = ComputeDetectorCoefficients(48000, 80, releaseMs);
  const BallisticsCoefficients b = ComputeBallisticsCoefficients(48000, attackMs, releaseMs, d.release);
  return {b.attack, b.release, b.slowRelease};
}

TEST(Coefficients, ExactValuesAt48kDefaults)
{
  const Coeffs k = Ballistics48k(30, 150);
  // The coefficients are exp(-1 / frames): 30 ms is 1440 frames, 150 ms is 7200 and the slow
  // release 28800. Equality is exact, so even a reordering of the arithmetic that changes the last
  // bit fails.
  EXPECT_EQ(k.attack, 0.9993057966262922);
  EXPECT_EQ(k.release, 0.9998611207557263);
  EXPECT_EQ(k.slowRelease, 0.9999652783805871);
  const DetectorCoefficients d = ComputeDetectorCoefficients(48000, 80, 150);
  EXPECT_EQ(d.release, 0.9998611207557263);  // the peak detector decays with cr
}

// The one-pole filters' time constants, measured: a unit step through y = a y + (1 - a) x reaches
// 1 - 1/e after one time constant.
TEST(Coefficients, OnePoleTimeConstants) {
    constexpr double kPi = 3.14159265358979323846;
    const DetectorCoefficients d = ComputeDetectorCoefficients(48000, 80, 150);
    const LevelMatchCoefficients l = ComputeLevelMatchCoefficients(48000);
    const struct {
        const char* name;
        double coefficient, seconds;
    } cases[] = {
        {"detector high-pass corner 80 Hz", d.highPass, 1 / (2 * kPi * 80)},
        {"RMS detector 10 ms", d.rms, 0.01},
        {"level-match trackers 3 s", l.slow, 3.0},
        {"level-match gate 50 ms", l.gate, 0.05},
    };
    for (const auto& c : cases) {
        // Rounding to whole frames sets the tolerance below: the 80 Hz corner's time constant is
        // about 95.49 frames, run as 95, which alone puts y off by about 0.0019.
        const long frames = std::lround(c.seconds * 48000);
        double y = 0;
        for (long k = 0; k < frames; ++k) y = c.coefficient * y + (1 - c.coefficient) * 1.0;
        EXPECT_NEAR(y, 1 - std::exp(-1.0), 2e-3) << c.name;
    }
}

TEST(Coefficients, SlowReleaseIsFourTimesTheRelease)
{
  // Release 600 ms gives a slow release of 2400 ms; 50 ms gives 200 ms.
  const Coeffs k600 = Ballistics48k(30, 600);
  const Coeffs k2400 = Ballistics48k(30, 2400);
  EXPECT_NEAR(k600.slowRelease, k2400.release, 1e-15);
  const Coeffs k50 = Ballistics48k(30, 50);
  const Coeffs k200 = Ballistics48k(30, 200);
  EXPECT_NEAR(k50.slowRelease, k200.release, 1e-15);
}

TEST(Ballistics, AttackStepReachesOneMinusOneOverEAfterOneTimeConstant)
{
  const Coeffs k = Ballistics48k(30, 150);
  double clean = 0, glue = 0, slow = 0;
  // All three followers rise with the same attack coefficient, so they must agree although their
  // release coefficients differ.
  for (int i = 0; i < 1440; ++i) {  // 30 ms
    clean = FollowEnvelope(clean, 6.0, k.attack, k.release);
    glue = FollowEnvelope(glue, 6.0, k.attack, k.release);
    slow = FollowEnvelope(slow, 6.0, k.attack, k.slowRelease);
  }
  const double expected = 6 * (1 - std::exp(-1.0));
  EXPECT_NEAR(clean, expected, 1e-9);
  EXPECT_NEAR(glue, expected, 1e-9);
  EXPECT_NEAR(slow, expected, 1e-9);
  EXPECT_NEAR(clean, 3.79, 0.005);
}

TEST(Ballistics, GlueReleaseIsProgramDependent)
{
  const Coeffs k = Ballistics48k(30, 150);
  double glue = 6, slow = 6;
  for (int i = 0; i < 7200; ++i) {  // one release time, 150 ms
    glue = FollowEnvelope(glue, 0.0, k.attack, k.release);
    slow = FollowEnvelope(slow, 0.0, k.attack, k.slowRelease);
  }
  // After 150 ms the normal envelope has fallen by one time constant and the slow one by a quarter
  // of one. Weighted 0.7 and 0.3 they give about 1.545 + 1.402 = 2.947 dB.
  const double expected = 0.7 * 6 * std::exp(-1.0) + 0.3 * 6 * std::exp(-0.25);
  EXPECT_NEAR(GlueReduction(glue, slow), expected, 1e-9);
  EXPECT_NEAR(GlueReduction(glue, slow), 2.95, 0.01);
}

TEST(Ballistics, EqualInputTakesTheReleaseBranch)
{
  double y = 2.0;
  y = FollowEnvelope(y, 2.0, 0.5, 0.25);
  EXPECT_EQ(y, 0.25 * 2.0 + (1 - 0.25) * 2.0);
  double z = 1.0;
  // The unequal coefficients tell the branches apart: attack gives 2.0 here, where release would
  // give 2.5. Powers of two keep the arithmetic exact.
  z = FollowEnvelope(z, 3.0, 0.5, 0.25);  // attack
  EXPECT_EQ(z, 0.5 * 1.0 + 0.5 * 3.0);
  double u = 3.0;
  u = FollowEnvelope(u, 1.0, 0.5, 0.25);  // release
  EXPECT_EQ(u, 0.25 * 3.0 + 0.75 * 1.0);
}

TEST(Ballistics, BlendEndsAreExact)
{
  EXPECT_EQ(BlendModes(3.25, 7.5, 0.0), 3.25);
  EXPECT_EQ(BlendModes(3.25, 7.5, 1.0), 7.5);
}

TEST(ControlSmoothing, ExponentialSnapsToTargetWithin1e10)
{
  const double coeff = 1 - std::exp(-1 / (48000 * 0.02));
  double s = -18;
  int frames = 0;
  // The frame limit ends the loop if the value never lands on the target.
  while (s != -30.0 && frames < 1000000) {
    const double before = s;
    s = SmoothExponential(s, -30.0, coeff);
    ++frames;
    // Until the snap the value must be at least 1e-10 away. On the landing frame the plain step is
    // recomputed from the previous value and must lie closer than that. From a gap of 12 this
    // takes about 24,500 frames.
    if (s != -30.0) {
      EXPECT_GE(std::fabs(s + 30.0), 1e-10);
    } else {
      EXPECT_LT(std::fabs(before + (-30.0 - before) * coeff + 30.0), 1e-10);
    }
  }
  EXPECT_EQ(s, -30.0);
  EXPECT_GT(frames, 960);  // slower than one time constant
  s = SmoothExponential(s, -30.0, coeff);
  EXPECT_EQ(s, -30.0);
}

TEST(ControlSmoothing, NonFiniteTargetLeavesValueUnchanged)
{
  double s = -12.5;
  s = SmoothExponential(s, std::numeric_limits<double>::quiet_NaN(), 0.3);
  EXPECT_EQ(s, -12.5);
  s = SmoothExponential(s, std::numeric_limits<double>::infinity(), 0.3);
  EXPECT_EQ(s, -12.5);
  s = SmoothExponential(s, -std::numeric_limits<double>::infinity(), 0.3);
  EXPECT_EQ(s, -12.5);
}

TEST(ControlSmoothing, RampIsLinearAndEndsExactly)
{
  // A full 0 to 1 travel in 5 ms is 240 frames at 48 kHz.
  const double step = 1 / (48000 * 0.005);
  double s = 1.0;
  int frames = 0;
  while (s != 0.0) {
    const double before = s;
    s = RampLinear(s, 0.0, step);
    ++frames;
    if (s != 0.0) {
      EXPECT_EQ(s, before - step);
    }
    // Rounding over 240 subtractions can leave a residue that needs one more frame. The assertion
    // also stops a ramp that never ends.
    ASSERT_LE(frames, 241);
  }
  EXPECT_GE(frames, 240);
  s = RampLinear(s, 0.0, step);
  EXPECT_EQ(s, 0.0);
  s = RampLinear(s, 1.0, step);
  EXPECT_EQ(s, step);
}

TEST(ControlSmoothing, RampIgnoresNaNTarget)
{
  double s = 0.5;
  s = RampLinear(s, std::numeric_limits<double>::quiet_NaN(), 0.004);
  EXPECT_EQ(s, 0.5);
  s = RampLinear(s, 0.501, 0.004);  // within one step: lands on the target
  EXPECT_EQ(s, 0.501);
}

TEST(Detector, SanitiseAndClamp)
{
  EXPECT_EQ(SanitiseSample(std::numeric_limits<double>::quiet_NaN()), 0.0);
  EXPECT_EQ(SanitiseSample(std::numeric_limits<double>::infinity()), 0.0);
  EXPECT_EQ(SanitiseSample(-std::numeric_limits<double>::infinity()), 0.0);
  // A huge but finite sample passes sanitising unchanged; the limit of 1e12 belongs to the
  // detector's input alone.
  EXPECT_EQ(SanitiseSample(1e15), 1e15);
  EXPECT_EQ(DetectorInput(1e15), 1e12);
  EXPECT_EQ(DetectorInput(-1e15), -1e12);
  EXPECT_EQ(DetectorInput(0.25), 0.25);
}

TEST(Detector, SilenceReadsMinus300Db)
{
  // Zero reads as a finite level: -300 dB corresponds to a mean square of 1e-30 or a peak of
  // 1e-15.
  EXPECT_DOUBLE_EQ(RmsLevelDb(0.0), -300.0);
  EXPECT_DOUBLE_EQ(PeakLevelDb(0.0), -300.0);
}

TEST(LevelMatch, TargetGateAndClamp)
{
  EXPECT_EQ(LevelMatchTarget(1e-3, 1e-3, 1e-11), 0.0);  // gate closed
  EXPECT_EQ(LevelMatchTarget(1e-11, 1e-3, 1e-3), 0.0);  // dry below its floor
  EXPECT_EQ(LevelMatchTarget(1e-3, 1e-13, 1e-3), 0.0);  // wet below 1e-12
  // The dry power is 10^0.4 times the wet power, hence 4 dB.
  EXPECT_NEAR(LevelMatchTarget(1e-3, 1e-3 / std::pow(10.0, 0.4), 1e-3), 4.0, 1e-12);
  // The wet floor is 1e-12, not 1e-10.
  EXPECT_NEAR(LevelMatchTarget(2e-10, 5e-11, 1e-3), 10 * std::log10(4.0), 1e-12);
  // A power ratio of 1e4 is 40 dB, held to the 12 dB limit; the next line checks the other side.
  EXPECT_EQ(LevelMatchTarget(1.0, 1e-4, 1.0), 12.0);
  EXPECT_EQ(LevelMatchTarget(1e-4, 1.0, 1.0), -12.0);
}

TEST(LevelMatch, PowerTermsClampHugeSamples)
{
  // The sample is limited to 1e12 before squaring, and the square is divided by the channel count.
  EXPECT_EQ(PowerSumTerm(1e15, 2), 1e24 / 2);
  EXPECT_EQ(PowerSumTerm(-0.5, 1), 0.25);
}

TEST(OutputStage, ActiveZeroPassesDryExactly)
{
  EXPECT_EQ(OutputSample(0.123456789, 0.5, 2.0, 3.0, 0.7, 0.3, 0.0), 0.123456789);
  // An infinite processed sample must come out as 0, not reach the output.
  EXPECT_EQ(OutputSample(1.0, std::numeric_limits<double>::infinity(), 1, 1, 1, 0, 1), 0.0);
}

TEST(StereoLink, StrongestAndLink)
{
  const double g[2] = {2.0, 5.0};
  EXPECT_EQ(StrongestReduction(g, 2), 5.0);
  // The count decides how many channels are looked at, so the larger second value is ignored here.
  EXPECT_EQ(StrongestReduction(g, 1), 2.0);
  // Link 0 keeps the channel's own reduction and link 1 takes the strongest one, both exactly.
  EXPECT_EQ(LinkReduction(2.0, 5.0, 0.0), 2.0);
  EXPECT_EQ(LinkReduction(2.0, 5.0, 1.0), 5.0);
  EXPECT_EQ(ReductionToGain(0.0), 1.0);
  EXPECT_NEAR(ReductionToGain(20.0), 0.1, 1e-16);
}

}  // namespace
