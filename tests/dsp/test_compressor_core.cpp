// CompressorCore frame-level tests: reset, smoothing, detector, envelopes,
// stereo link, level match and the output stage working together.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp_test_support.h"

namespace {

using namespace orvane_test;
using C = orvane::CompressorCore;

// At 48 kHz the times used below are whole frame counts: 5 ms is 240 frames, 20 ms is 960, and one
// cycle of a 1 kHz sine is 48.
constexpr double kFs = 48000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CompressorCore, ConstructsInResetStateAtRest) {
    // A new core is a reset one: silent state, and every control at rest on its target.
    C fresh, used;
    // Neither core goes through Prepare, so both keep the rate they were constructed with and
    // their exported states can be compared directly.
    Noise noise;
    double in[2], out[2];
    for (int k = 0; k < 4800; ++k) {
        in[0] = noise.Next();
        in[1] = noise.Next();
        used.SetTarget(C::kCtlThreshold, -40);
        used.ProcessFrame(in, out, 2);
    }
    // The 100 ms of noise has moved the threshold glide and the envelopes, and the target still
    // stands at -40. Matching the fresh core therefore needs Reset to put the targets back as well
    // as the signal state.
    used.Reset();
    EXPECT_TRUE(SameState(fresh.Export(), used.Export()));
    EXPECT_EQ(fresh.SampleRate(), 48000);
    for (int i = 0; i < C::kNumControls; ++i) {
        EXPECT_EQ(fresh.Target(Slot(i)), fresh.Smoothed(Slot(i))) << i;
    }
    for (const auto& ch : fresh.Export().channels) {
        EXPECT_EQ(ch.hpfLowpass, 0);
        EXPECT_EQ(ch.meanSquare, 0);
        EXPECT_EQ(ch.peakHold, 0);
        EXPECT_EQ(ch.envClean, 0);
        EXPECT_EQ(ch.envGlue, 0);
        EXPECT_EQ(ch.envGlueSlow, 0);
    }
    EXPECT_EQ(fresh.Export().dryPower, 0);
    EXPECT_EQ(fresh.Export().wetPower, 0);
    EXPECT_EQ(fresh.Export().gatePower, 0);
    EXPECT_EQ(fresh.Export().matchDb, 0);
}

TEST(CompressorCore, ResetClearsStateAndKeepsRateAndFactors) {
    C core;
    // 44100 differs from the 48000 a new core starts with, so a Reset that fell back to the
    // construction rate would fail the checks below.
    Prepare(core, 44100);
    core.SetTarget(C::kCtlThreshold, -40);
    core.SetTarget(C::kCtlActive, 0);
    Noise noise;
    double in[2], out[2];
    for (int k = 0; k < 4410; ++k) {
        in[0] = noise.Next();
        in[1] = noise.Next();
        core.ProcessFrame(in, out, 2);
    }
    // Precondition for the zero check at the end: the correction must have left zero before the
    // reset, or finding zero afterwards would prove nothing.
    EXPECT_NE(core.Export().matchDb, 0);
    // Both factors are read before the reset and compared for equality, not closeness, so the rate
    // and its smoothing factors must come through Reset unchanged.
    const double coeff = core.Export().smoothingCoeff;
    const double step = core.Export().rampStep;
    core.Reset();
    EXPECT_EQ(core.Export().sampleRate, 44100);
    EXPECT_EQ(core.Export().smoothingCoeff, coeff);
    EXPECT_EQ(core.Export().rampStep, step);
    // Reset drops the pending targets too. If only the smoothed value went back to -18, the next
    // frame would start gliding towards -40 again. Active had 100 ms to ramp down to 0 and must be
    // back at 1.
    EXPECT_EQ(core.Smoothed(C::kCtlThreshold), -18);
    EXPECT_EQ(core.Target(C::kCtlThreshold), -18);
    EXPECT_EQ(core.Smoothed(C::kCtlActive), 1);
    EXPECT_EQ(core.Export().channels[1].envGlueSlow, 0);
    EXPECT_EQ(core.Export().dryPower, 0);
    EXPECT_EQ(core.Export().wetPower, 0);
    EXPECT_EQ(core.Export().gatePower, 0);
    EXPECT_EQ(core.Export().matchDb, 0);
}

TEST(CompressorCore, SmoothedThresholdSnapsToTargetExactly) {
    C core;
    Prepare(core, kFs);
    core.SetTarget(C::kCtlThreshold, -30);
    double in[2] = {0, 0}, out[2];
    int frames = 0;
    // The starting distance, from the default of -18 to the target of -30. The comparison in the
    // loop is strict, so the very first frame has to move, and a glide that stalls in rounding
    // fails.
    double previousDistance = 12;
    while (core.Smoothed(C::kCtlThreshold) != -30.0) {
        core.ProcessFrame(in, out, 2);
        ++frames;
        const double distance = std::fabs(core.Smoothed(C::kCtlThreshold) + 30.0);
        ASSERT_LT(distance, previousDistance);
        // A nonzero distance below 1e-10 is not allowed: from there the value must land on the
        // target itself. The loop ends on exact equality and relies on that.
        if (distance != 0) {
            ASSERT_GE(distance, 1e-10);
        }
        previousDistance = distance;
        // Bounds the loop at two seconds. Shrinking from 12 to 1e-10 takes ln(1.2e11), about 25.5
        // time constants of 20 ms, which is roughly 24500 frames.
        ASSERT_LT(frames, 48000 * 2);
    }
    // 20 ms time constant: after one constant 63 % of the way.
    C probe;
    Prepare(probe, kFs);
    probe.SetTarget(C::kCtlThreshold, -30);
    // 960 frames are one time constant, so the expected value is -18 - 12 * 0.632, about -25.59.
    for (int k = 0; k < 960; ++k) probe.ProcessFrame(in, out, 2);
    EXPECT_NEAR(probe.Smoothed(C::kCtlThreshold), -18 - 12 * (1 - std::exp(-1.0)), 1e-3);
}

TEST(CompressorCore, NonFiniteTargetsLeaveSmoothedUnchanged) {
    C core;
    Prepare(core, kFs);
    // A valid target comes first, so the ratio is still gliding when the NaN arrives: 100 frames
    // are about 2 ms of a 20 ms time constant.
    core.SetTarget(C::kCtlRatio, 4);
    double in[2] = {0.1, -0.1}, out[2];
    for (int k = 0; k < 100; ++k) core.ProcessFrame(in, out, 2);
    const double ratio = core.Smoothed(C::kCtlRatio);
    core.SetTarget(C::kCtlRatio, kNaN);
    core.SetTarget(C::kCtlThreshold, kInf);
    core.SetTarget(C::kCtlMix, -kInf);
    for (int k = 0; k < 100; ++k) {
        core.ProcessFrame(in, out, 2);
        EXPECT_TRUE(std::isfinite(out[0]));
    }
    // Exact equality shows the glide stopped where it was, instead of carrying on towards the
    // earlier target of 4. Threshold and mix were at rest, so they have to stay on their defaults.
    EXPECT_EQ(core.Smoothed(C::kCtlRatio), ratio);
    EXPECT_EQ(core.Smoothed(C::kCtlThreshold), -18);
    EXPECT_EQ(core.Smoothed(C::kCtlMix), 1);
}

TEST(CompressorCore, ActiveAndDeltaRampLinearlyByRampStep) {
    C core;
    Prepare(core, kFs);
    core.SetTarget(C::kCtlActive, 0);
    core.SetTarget(C::kCtlDelta, 1);
    double in[2] = {0.2, 0.2}, out[2];
    // The values both controls have after Prepare. The loop checks each frame against the one
    // before, so these must match the true starting point.
    double active = 1, delta = 0;
    int frames = 0;
    while (core.Smoothed(C::kCtlActive) != 0 || core.Smoothed(C::kCtlDelta) != 1) {
        core.ProcessFrame(in, out, 2);
        ++frames;
        const double a = core.Smoothed(C::kCtlActive);
        const double d = core.Smoothed(C::kCtlDelta);
        // The frame that reaches the end is left out, because its step may be shorter than
        // rampStep. The others must equal one subtraction of the exported step exactly; a ramp
        // computed as step times frame count could round differently. Delta is treated the same
        // way going up.
        if (a != 0) {
            EXPECT_EQ(a, active - core.Export().rampStep);
        }
        if (d != 1) {
            EXPECT_EQ(d, delta + core.Export().rampStep);
        }
        active = a;
        delta = d;
        // Adding a rounded step 240 times need not land exactly on 0 or 1, so one more frame is
        // allowed for the remainder.
        ASSERT_LE(frames, 241);
    }
    EXPECT_GE(frames, 240);  // 5 ms at 48 kHz
}

TEST(CompressorCore, DefaultsOutputIsTheWetSample) {
    // With no compression (quiet signal) the wet sample is the dry one.
    C core;
    Prepare(core, kFs);
    double in[2], out[2];
    for (int k = 0; k < 4800; ++k) {
        // -40 dB is 22 dB below the default threshold of -18. The reduction must then be exactly
        // zero, and the equality checks below leave no room for rounding in the unity-gain path.
        in[0] = Sine(DbToLinear(-40), 440, kFs, k);
        in[1] = -in[0];
        const FrameMeters m = core.ProcessFrame(in, out, 2);
        EXPECT_EQ(m.gainReductionDb, 0.0);
        EXPECT_EQ(out[0], in[0]);
        EXPECT_EQ(out[1], in[1]);
    }
}

TEST(CompressorCore, CompressesLoudSineTowardsTheStaticCurve) {
    // Full-scale 1 kHz sine: peak detector ~0 dB, so CLEAN settles near
    // curve(0 - (-18)) = 9 dB; GLUE's RMS reads ~-3.01 dB: 7.5 dB.
    C clean;
    Prepare(clean, kFs);
    FrameMeters m = RunSine(clean, 1.0, 1000, 0, 48000);
    EXPECT_NEAR(m.gainReductionDb, 9.0, 0.1);
    C glue;
    Prepare(glue, kFs);
    // SetNow puts the mode in place without a glide, so the second of signal that follows settles
    // GLUE alone and not a blend of both characters.
    glue.SetNow(C::kCtlMode, 1);
    m = RunSine(glue, 1.0, 1000, 0, 48000);
    EXPECT_NEAR(m.gainReductionDb, 0.5 * (18 - 3.0103), 0.1);
}

TEST(CompressorCore, ModeChangeCrossfadesWithoutStep) {
    C core;
    Prepare(core, kFs);
    RunSine(core, 1.0, 1000, 0, 48000);
    // Largest frame-to-frame change of the reduction while steady.
    double previous = RunSine(core, 1.0, 1000, 48000, 1).gainReductionDb;
    double steadyRipple = 0;
    // Even in the steady state the reduction moves a little within each cycle of the sine. That
    // ripple is measured over 100 ms and later granted as an allowance.
    for (int64_t k = 48001; k < 48000 + 4800; ++k) {
        const double g = RunSine(core, 1.0, 1000, k, 1).gainReductionDb;
        steadyRipple = std::max(steadyRipple, std::fabs(g - previous));
        previous = g;
    }
    // SetTarget and not SetNow, since the smoothed change of mode is what is being tested.
    core.SetTarget(C::kCtlMode, 1);
    // For scale: 1.5 dB approached with a 960-frame time constant moves by about 1.5 / 960, or
    // 0.0016 dB, in its fastest frame. That fits the 0.01 dB margin, while a hard switch would add
    // the full 1.5 dB at once.
    double largestStep = 0;
    // 9600 frames are ten time constants, so next to nothing of CLEAN is left when the final value
    // is compared with GLUE's 7.5 dB.
    for (int64_t k = 48000 + 4800; k < 48000 + 4800 + 9600; ++k) {
        const double g = RunSine(core, 1.0, 1000, k, 1).gainReductionDb;
        largestStep = std::max(largestStep, std::fabs(g - previous));
        previous = g;
    }
    // The two characters differ by about 1.5 dB; the crossfade spreads it over
    // the 20 ms smoothing, so no frame moves by more than a small fraction.
    EXPECT_LT(largestStep, steadyRipple + 0.01);
    EXPECT_NEAR(previous, 7.5, 0.15);
}

TEST(CompressorCore, MixZeroIsDryTimesOutputGain) {
    C core;
    Prepare(core, kFs);
    core.SetNow(C::kCtlMix, 0);
    core.SetNow(C::kCtlOutput, 6);
    // The low threshold keeps the wet signal well away from the dry one, so any wet part leaking
    // through at mix 0 would show in the output.
    core.SetNow(C::kCtlThreshold, -40);
    const double go = std::pow(10.0, 6 / 20.0);
    Noise noise;
    double in[2], out[2];
    for (int k = 0; k < 9600; ++k) {
        in[0] = noise.Next();
        in[1] = 0.5 * noise.Next();
        const FrameMeters m = core.ProcessFrame(in, out, 2);
        // Confirms that compression is really at work while the output stays dry. The first 2000
        // frames are left out to give the envelopes time to rise.
        if (k > 2000) {
            ASSERT_GT(m.gainReductionDb, 5.0);
        }
        EXPECT_NEAR(out[0], in[0] * go, 1e-15);
        EXPECT_NEAR(out[1], in[1] * go, 1e-15);
    }
}

TEST(CompressorCore, OutputGainScalesProcessedSignal) {
    C plain, louder;
    Prepare(plain, kFs);
    Prepare(louder, kFs);
    louder.SetNow(C::kCtlOutput, 6);
    const double go = std::pow(10.0, 6 / 20.0);
    Noise noise;
    double in[2], a[2], b[2];
    for (int k = 0; k < 9600; ++k) {
        in[0] = noise.Next();
        in[1] = noise.Next();
        plain.ProcessFrame(in, a, 2);
        // Both cores get the same input, and the ratio of their outputs must stay at the gain
        // throughout. If the output gain reached the detector, the louder core would compress more
        // and the two would drift apart.
        louder.ProcessFrame(in, b, 2);
        EXPECT_NEAR(b[0], a[0] * go, 1e-14);
        EXPECT_NEAR(b[1], a[1] * go, 1e-14);
    }
}

TEST(CompressorCore, DeltaPlaysDryMinusWetUnaffectedByMixOutputLevelMatch) {
    C reference, auditioned;
    Prepare(reference, kFs);
    Prepare(auditioned, kFs);
    // Mix, output and level match are all set away from neutral, so a trace of any of them in the
    // delta signal would be far larger than the 1e-14 tolerance.
    auditioned.SetNow(C::kCtlMix, 0.3);
    auditioned.SetNow(C::kCtlOutput, 6);
    auditioned.SetNow(C::kCtlLevelMatch, 1);
    auditioned.SetTarget(C::kCtlDelta, 1);
    Noise noise;
    double in[2], wet[2], out[2];
    for (int k = 0; k < 48000; ++k) {
        in[0] = noise.Next();
        in[1] = 0.7 * noise.Next();
        reference.ProcessFrame(in, wet, 2);  // defaults: output is the wet sample
        auditioned.ProcessFrame(in, out, 2);
        // Delta was set as a target and ramps over 5 ms. Up to then the output is a blend; 240
        // frames plus one for rounding have to pass before it is pure dry minus wet.
        if (k >= 241) {
            EXPECT_NEAR(out[0], in[0] - wet[0], 1e-14);
            EXPECT_NEAR(out[1], in[1] - wet[1], 1e-14);
        }
    }
    // No compression: near silence.
    C quiet;
    Prepare(quiet, kFs);
    quiet.SetTarget(C::kCtlDelta, 1);
    for (int k = 0; k < 4800; ++k) {
        in[0] = in[1] = Sine(DbToLinear(-40), 300, kFs, k);
        quiet.ProcessFrame(in, out, 2);
        if (k >= 241) {
            // Exactly zero, because without reduction the wet sample equals the dry one and
            // nothing is left after the subtraction.
            EXPECT_EQ(out[0], 0.0);
        }
    }
}

TEST(CompressorCore, BypassPassesSanitisedInputExactlyAfter5ms) {
    C core;
    Prepare(core, kFs);
    // Threshold, output gain and level match would each change the signal audibly, so an exact
    // match with the input shows that bypass takes all of them out.
    core.SetNow(C::kCtlThreshold, -40);
    core.SetNow(C::kCtlOutput, 4);
    core.SetNow(C::kCtlLevelMatch, 1);
    core.SetTarget(C::kCtlActive, 0);
    Noise noise;
    double in[2], out[2];
    for (int k = 0; k < 9600; ++k) {
        in[0] = noise.Next();
        in[1] = noise.Next();
        // The periods 97 and 89 share no factor, so the bad samples mostly hit one channel at a
        // time. They coincide at frame 0 and again at 97 * 89 = 8633, which is still inside the
        // run.
        if (k % 97 == 0) in[0] = kNaN;
        if (k % 89 == 0) in[1] = -kInf;
        const FrameMeters m = core.ProcessFrame(in, out, 2);
        if (k >= 241) {  // 5 ms, and the one extra frame of rounding
            ASSERT_EQ(core.Smoothed(C::kCtlActive), 0.0);
            const double x0 = std::isfinite(in[0]) ? in[0] : 0.0;
            const double x1 = std::isfinite(in[1]) ? in[1] : 0.0;
            // Compares bits, not values: == would accept -0.0 for 0.0. A NaN or infinite input is
            // expected to come out as positive zero.
            ASSERT_EQ(std::memcmp(&out[0], &x0, sizeof(double)), 0) << k;
            ASSERT_EQ(std::memcmp(&out[1], &x1, sizeof(double)), 0) << k;
            // Detectors keep running during bypass.
            if (k > 4800) {
                ASSERT_GT(m.gainReductionDb, 1.0);
            }
        }
    }
    EXPECT_NE(core.Export().matchDb, 0.0);  // the trackers keep running too
}

TEST(CompressorCore, NonFiniteSamplesAreProcessedAsZero) {
    C a, b;
    Prepare(a, kFs);
    Prepare(b, kFs);
    Noise noise;
    double in[2], zeroed[2], oa[2], ob[2];
    for (int k = 0; k < 4800; ++k) {
        in[0] = noise.Next();
        in[1] = noise.Next();
        zeroed[0] = in[0];
        zeroed[1] = in[1];
        // The left channel gets NaN while the right alternates between infinities: +inf at frames
        // 0, 100 and so on, -inf at 50, 150 and so on. The second core receives plain zeros at the
        // same frames.
        if (k % 50 == 0) {
            in[0] = kNaN;
            in[1] = (k % 100 == 0) ? kInf : -kInf;
            zeroed[0] = zeroed[1] = 0.0;
        }
        const FrameMeters ma = a.ProcessFrame(in, oa, 2);
        const FrameMeters mb = b.ProcessFrame(zeroed, ob, 2);
        // Checked on each frame, not just the bad ones, so a non-finite sample that left a trace
        // in the filter or envelopes would show up in the frames after it.
        ASSERT_EQ(oa[0], ob[0]);
        ASSERT_EQ(oa[1], ob[1]);
        ASSERT_EQ(ma.inputPeak, mb.inputPeak);
        ASSERT_EQ(ma.outputPeak, mb.outputPeak);
        ASSERT_EQ(ma.gainReductionDb, mb.gainReductionDb);
        if (k % 50 == 0) {
            EXPECT_EQ(oa[0], 0.0);
            EXPECT_EQ(ma.inputPeak, 0.0);
        }
    }
}

TEST(CompressorCore, HugeSampleEntersDetectorClampedButPassesAtOwnValue) {
    C core;
    Prepare(core, kFs);
    double in[2] = {1e15, 0.0}, out[2];
    const FrameMeters m = core.ProcessFrame(in, out, 1);
    EXPECT_EQ(m.inputPeak, 1e15);
    // The state fed by the detector is bounded by the 1e12 clamp, whereas the input peak above
    // reports the full 1e15.
    EXPECT_LE(std::fabs(core.Export().channels[0].hpfLowpass), 1e12);
    EXPECT_LE(core.Export().channels[0].peakHold, 1e12);
    EXPECT_TRUE(std::isfinite(out[0]));
    EXPECT_GT(m.gainReductionDb, 0.0);
    // The tolerance is relative: 1e15 * 1e-12 allows an error of 1000 on a value of this size. The
    // sample is scaled by the reported reduction from its own value, not from the clamped one.
    EXPECT_NEAR(out[0], 1e15 * std::pow(10.0, -m.gainReductionDb / 20.0), 1e15 * 1e-12);
    EXPECT_LT(out[0], 1e15);
    EXPECT_EQ(m.outputPeak, std::fabs(out[0]));
    // The level-match sums count it as 1e12.
    C atClamp;
    Prepare(atClamp, kFs);
    double clampedIn[2] = {1e12, 0.0};
    atClamp.ProcessFrame(clampedIn, out, 1);
    EXPECT_GT(core.Export().dryPower, 0.0);
    EXPECT_EQ(core.Export().dryPower, atClamp.Export().dryPower);
    // A run of huge samples stays finite.
    for (int k = 0; k < 4800; ++k) {
        // The sign flips on each frame because a constant value would fade out of the detector as
        // DC. Alternating samples keep it loaded for the whole run.
        in[0] = (k % 2 ? -1e15 : 1e15);
        core.ProcessFrame(in, out, 1);
        ASSERT_TRUE(std::isfinite(out[0]));
    }
}

TEST(CompressorCore, DetectorHighPassRemovesDc) {
    C core;
    Prepare(core, kFs);
    double in[2] = {0.9, -0.9}, out[2];
    FrameMeters m{};
    double peakEarly = 0;
    for (int k = 0; k < 4 * 48000; ++k) {
        m = core.ProcessFrame(in, out, 2);
        // The start of the signal is a step from 0 to 0.9, about 17 dB above the threshold, and it
        // passes the high-pass before the filter has settled. The largest reduction is collected
        // over the first 100 ms.
        if (k < 4800) peakEarly = std::max(peakEarly, m.gainReductionDb);
    }
    EXPECT_GT(peakEarly, 1.0);  // the step itself is seen
    // Four seconds later the filter has removed the constant level and the reduction has released,
    // so the output is back at the input value.
    EXPECT_LT(m.gainReductionDb, 1e-6);
    EXPECT_LT(core.Export().channels[0].meanSquare, 1e-20);
    EXPECT_NEAR(out[0], 0.9, 1e-6);
}

TEST(CompressorCore, StereoLinkFollowsTheStrongestChannel) {
    for (const double link : {0.0, 1.0, 0.5}) {
        C core;
        Prepare(core, kFs);
        core.SetNow(C::kCtlStereoLink, link);
        double in[2], out[2];
        FrameMeters m{};
        for (int k = 0; k < 48000; ++k) {
            in[0] = Sine(1.0, 1000, kFs, k);
            in[1] = Sine(DbToLinear(-60), 700, kFs, k);
            m = core.ProcessFrame(in, out, 2);
        }
        const double left = core.Export().channels[0].envClean;
        EXPECT_GT(left, 8.0);
        // The right channel's own envelope stays at zero for each link setting. Linking therefore
        // acts on the reduction taken from the envelopes and is not written back into them.
        EXPECT_EQ(core.Export().channels[1].envClean, 0.0);
        EXPECT_NEAR(m.gainReductionDb, left, 0.01);
        // The gain on the right channel is read from the last frame alone; the condition avoids
        // dividing by zero at a zero crossing.
        const double g = in[1] != 0 ? out[1] / in[1] : 1.0;
        if (link == 0.0) {
            EXPECT_EQ(out[1], in[1]);
        } else {
            // The quiet channel takes the link share of the left reduction in dB. With 9 dB on the
            // left, link 1 gives a gain of about 0.355 and link 0.5 gives 4.5 dB, about 0.596.
            EXPECT_NEAR(g, std::pow(10.0, -(link * left) / 20.0), 1e-3);
        }
    }
}

TEST(CompressorCore, MonoProcessesOneChannel) {
    // Counts of zero and below must behave just like one channel.
    for (const int count : {1, 0, -3}) {
        C core, reference;
        Prepare(core, kFs);
        Prepare(reference, kFs);
        Noise noise;
        double in[2], out[2], refOut[2];
        for (int k = 0; k < 4800; ++k) {
            in[0] = noise.Next();
            in[1] = 5.0;  // must be ignored
            // A marker that has to survive the call, showing that the second output is not
            // written. The 5.0 on the second input works the same way: if it were read, the input
            // peak would exceed 1.0.
            out[1] = 1234.5;
            const FrameMeters m = core.ProcessFrame(in, out, count);
            double monoIn[2] = {in[0], 0.0};
            const FrameMeters r = reference.ProcessFrame(monoIn, refOut, 1);
            ASSERT_EQ(out[1], 1234.5);
            ASSERT_EQ(out[0], refOut[0]);
            ASSERT_LE(m.inputPeak, 1.0);
            ASSERT_EQ(m.gainReductionDb, r.gainReductionDb);
        }
        EXPECT_EQ(core.Export().channels[1].meanSquare, 0.0);
    }
    // More than two channels process two.
    C core, reference;
    Prepare(core, kFs);
    Prepare(reference, kFs);
    double in[2] = {0.5, -0.25}, a[2], b[2];
    for (int k = 0; k < 100; ++k) {
        // The arrays hold two entries, so the count of 5 must be limited before it is used as an
        // index.
        core.ProcessFrame(in, a, 5);
        reference.ProcessFrame(in, b, 2);
        ASSERT_EQ(a[0], b[0]);
        ASSERT_EQ(a[1], b[1]);
    }
}

TEST(CompressorCore, FrameMetersReportPeaksAndStrongestReduction) {
    C core;
    Prepare(core, kFs);
    core.SetNow(C::kCtlStereoLink, 0);
    double in[2] = {0.25, -0.75}, out[2];
    FrameMeters m{};
    // Two frames are enough, since the relations checked below must hold on any frame and do not
    // depend on settled envelopes.
    for (int k = 0; k < 2; ++k) m = core.ProcessFrame(in, out, 2);
    EXPECT_EQ(m.inputPeak, 0.75);
    EXPECT_EQ(m.outputPeak, std::max(std::fabs(out[0]), std::fabs(out[1])));
    // With the link at 0 and the mode at its default CLEAN, the meter is simply the larger of the
    // two CLEAN envelopes.
    EXPECT_EQ(m.gainReductionDb,
              std::max(0.0, std::max(core.Export().channels[0].envClean, core.Export().channels[1].envClean)));
    // Silence: meters all zero.
    C silent;
    Prepare(silent, kFs);
    double zero[2] = {0, 0};
    m = silent.ProcessFrame(zero, out, 2);
    EXPECT_EQ(m.inputPeak, 0.0);
    EXPECT_EQ(m.outputPeak, 0.0);
    EXPECT_EQ(m.gainReductionDb, 0.0);
}

// Level match: a steady 1 kHz sine at -10 dB through a hard knee at -18 dB,
// ratio 2, gives 4 dB of reduction.
struct LevelMatchRun {
    C core;
    // Carries on across calls to Run, so that consecutive measurements see one unbroken sine and
    // no phase jump disturbs the envelopes between them.
    int64_t frame = 0;
    explicit LevelMatchRun(double thresholdDb, double levelMatch) {
        Prepare(core, kFs);
        core.SetNow(C::kCtlThreshold, thresholdDb);
        core.SetNow(C::kCtlKnee, 0);
        core.SetNow(C::kCtlLevelMatch, levelMatch);
    }
    // Returns the output / input power ratio in dB over the run.
    double Run(int64_t frames, double amplitude = DbToLinear(-10)) {
        // Only the left channel is summed, as both carry the same signal. The runs whose result is
        // used last 480 or 48000 frames, which are whole cycles of 48, so no partial cycle skews
        // the ratio.
        double pin = 0, pout = 0;
        double in[2], out[2];
        for (int64_t k = 0; k < frames; ++k, ++frame) {
            in[0] = in[1] = Sine(amplitude, 1000, kFs, frame);
            core.ProcessFrame(in, out, 2);
            pin += in[0] * in[0];
            pout += out[0] * out[0];
        }
        return 10 * std::log10(pout / pin);
    }
};

TEST(CompressorCore, LevelMatchApproachesTheReduction) {
    LevelMatchRun run(-18, 1);
    run.Run(48000);
    const double early = run.core.Export().matchDb;
    EXPECT_GT(early, 0.5);
    EXPECT_LT(early, 3.0);  // 3 s stages: far from done after 1 s
    // Brings the total to 25 s, more than eight time constants of 3 s, which is what the 0.05 dB
    // tolerance below needs.
    run.Run(48000 * 24);
    const double reduction = run.core.Export().channels[0].envClean;
    EXPECT_NEAR(reduction, 4.0, 0.1);
    EXPECT_NEAR(run.core.Export().matchDb, reduction, 0.05);
    // The wet signal's level returns to the dry level.
    EXPECT_NEAR(run.Run(48000), 0.0, 0.1);
}

TEST(CompressorCore, LevelMatchStopsAt12Db) {
    LevelMatchRun run(-50, 1);  // 40 dB over, ratio 2: 20 dB of reduction
    double highest = 0;
    // The correction is sampled once per second, so the highest value would also reveal an
    // overshoot past 12 dB that had settled again by the end.
    for (int s = 0; s < 30; ++s) {
        run.Run(48000);
        highest = std::max(highest, run.core.Export().matchDb);
    }
    EXPECT_NEAR(run.core.Export().channels[0].envClean, 20.0, 0.2);
    EXPECT_LE(highest, 12.0);
    EXPECT_GT(run.core.Export().matchDb, 11.9);
    // 20 dB of reduction less 12 dB of correction leaves the output 8 dB under the input.
    EXPECT_NEAR(run.Run(48000), -8.0, 0.2);
}

TEST(CompressorCore, LevelMatchSwitchedOnFadesInWithinControlSmoothing) {
    LevelMatchRun run(-18, 0);
    // Level match is off here, yet the measurement has to build up all the same. That is what
    // allows the correction to be complete as soon as the switch has faded in.
    run.Run(48000 * 25);
    const double measured = run.core.Export().matchDb;
    ASSERT_NEAR(measured, 4.0, 0.1);
    const double before = run.Run(480);
    EXPECT_NEAR(before, -4.0, 0.1);
    run.core.SetTarget(C::kCtlLevelMatch, 1);
    run.Run(960);  // 20 ms: one time constant
    EXPECT_NEAR(run.core.Smoothed(C::kCtlLevelMatch), 1 - std::exp(-1.0), 1e-3);
    run.Run(4800 - 960);  // 100 ms: five time constants
    // After five time constants the control stands at 1 - exp(-5), about 0.993.
    EXPECT_GT(run.core.Smoothed(C::kCtlLevelMatch), 0.99);
    const double after = run.Run(480);
    // The level should rise from about -4 dB to about 0 dB, which is the whole measured
    // correction. Comparing the two runs cancels a small offset common to both.
    EXPECT_NEAR(after - before, measured, 0.1);
    EXPECT_NEAR(run.core.Export().matchDb, measured, 0.02);  // the trackers were already there
}

TEST(CompressorCore, LevelMatchCorrectionDecaysInSilence) {
    LevelMatchRun run(-18, 1);
    run.Run(48000 * 10);
    ASSERT_GT(run.core.Export().matchDb, 3.0);
    // Silence through the same core. The returned ratio is ignored because the input power is zero
    // and the division has no meaning.
    run.Run(48000 * 20, 0.0);
    EXPECT_LT(run.core.Export().matchDb, 0.02);
    // The correction must fade gradually: after 20 s it is very small but still above zero, so it
    // neither snaps to zero nor swings below it.
    EXPECT_GT(run.core.Export().matchDb, 0.0);
}

}  // namespace
