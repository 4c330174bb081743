#include "dsp/StereoSpan.h"

#include <cstring>
#include <limits>

#include "dsp/Ballistics.h"
#include "dsp/CommonLogarithms.h"
#include "dsp/Detector.h"
#include "dsp/Exponentials.h"
#include "dsp/Lanewise.h"
#include "dsp/LevelMatch.h"
#include "dsp/LogarithmKernel.h"
#include "dsp/OutputStage.h"
#include "dsp/SignalCalls.h"
#include "dsp/StaticCurve.h"
#include "dsp/StereoLink.h"

// The stages are written once with the compiler's generic vector types and compiled twice, for the
// baseline instruction set and for AVX2, by inlining them into two entry points with different target
// attributes. Everything in between is forced inline, so no function compiled for AVX2 is shared with
// the baseline path. The scalar stage helpers called here (the transcendental calls, LevelMatchTarget)
// stay ordinary functions of the baseline instruction set. Lane-wise IEEE arithmetic with the scalar
// code's operand order gives the scalar code's bits; -ffp-contract=off keeps multiply and add apart.

namespace orvane {
namespace {

using Core = CompressorCore;
constexpr int kMax = Core::kMaxSpan;

#define ORVANE_VECTOR_INLINE inline __attribute__((always_inline))

ORVANE_VECTOR_INLINE V4 Load4(const double* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
ORVANE_VECTOR_INLINE void Store4(double* p, V4 v) {
    std::memcpy(p, &v, sizeof v);
}
ORVANE_VECTOR_INLINE V2 Load2(const double* p) {
    V2 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
ORVANE_VECTOR_INLINE void Store2(double* p, V2 v) {
    std::memcpy(p, &v, sizeof v);
}
ORVANE_VECTOR_INLINE V4 Splat4(double v) {
    return Splat<V4>(v);
}
ORVANE_VECTOR_INLINE V2 Splat2(double v) {
    return Splat<V2>(v);
}

// Samples are interleaved: lanes 0 and 1 hold channels 0 and 1 of a frame, lanes 2 and 3 the next frame's.
ORVANE_VECTOR_INLINE V4 Channel0(V4 v) {
    return __builtin_shuffle(v, M4{0, 0, 2, 2});
}
ORVANE_VECTOR_INLINE V4 Channel1(V4 v) {
    return __builtin_shuffle(v, M4{1, 1, 3, 3});
}

// A per-frame value of frames f and f + 1 for both channels; a settled span has one value.
template <bool Moving>
ORVANE_VECTOR_INLINE V4 PairOf(const double* values, int f) {
    if constexpr (Moving)
        return V4{values[f], values[f], values[f + 1], values[f + 1]};
    else
        return Splat4(values[0]);
}

// Powers of ten and common logarithms in place, by the scalar calls or by the four-lane kernels; both
// give the same bits.
template <bool Kernel>
ORVANE_VECTOR_INLINE void Powers(const double* v, double* out, int count) {
    if constexpr (Kernel)
        PowersOfTen(v, out, count);
    else
        for (int i = 0; i < count; ++i) out[i] = PowerOfTen(v[i]);
}

template <bool Kernel>
ORVANE_VECTOR_INLINE void Logarithms(double* x, int count) {
    if constexpr (Kernel)
        CommonLogarithms(x, x, count);
    else
        for (int i = 0; i < count; ++i) x[i] = CommonLogarithm(x[i]);
}

// A detector's levels in dB, scale log10(argument(value)), or kBelowKneeDb for the values below the knee
// bound, whose logarithms are not needed. The argument raises a value to its floor, argument(0).
template <bool Kernel>
ORVANE_VECTOR_INLINE void DetectorLevels(const double* value, double belowKnee, double (*argument)(double),
                                         double scale, double* level, int samples) {
    static_assert(kBelowKneeDb == -std::numeric_limits<double>::infinity());
    const double floor = argument(0.0);
    if constexpr (Kernel)
        FlooredLevels(value, floor, belowKnee, scale, level, samples);
    else
        for (int i = 0; i < samples; ++i) level[i] = kernels::FlooredLevel(value[i], floor, belowKnee, scale);
}

// Output stage of frames 2 i and 2 i + 1 (mix, output gain, Delta and Active) with their level-match
// gains g, and the frames' output peaks.
template <bool Moving, bool CoefficientsMove>
ORVANE_VECTOR_INLINE void OutputPair(const SpanPlan& p, const double* x, const double* wet, V4 g, double* y,
                                     double* outputPeak, int i) {
    const V4 zero = Splat4(0.0);
    const V4 yv =
        OutputSample(Load4(x + 4 * i), Load4(wet + 4 * i), g, PairOf<CoefficientsMove>(p.outputGain, 2 * i),
                     PairOf<Moving>(p.mix, 2 * i), PairOf<Moving>(p.delta, 2 * i), PairOf<Moving>(p.active, 2 * i));
    Store4(y + 4 * i, yv);
    const V4 a = Abs(yv);
    const V4 peak = Max(Max(zero, Channel0(a)), Channel1(a));
    outputPeak[2 * i] = peak[0], outputPeak[2 * i + 1] = peak[2];
}

// Deferred (with Moving): the controls are stepped in the detector pass, and the coefficients rest.
template <bool Moving, bool Kernel, bool Deferred = false>
ORVANE_VECTOR_INLINE void StereoStages(CompressorCore::State& state, SpanPlan& p, const double* const* in,
                                       double* const* out, int count, FrameMeters* meters) {
    constexpr bool kCoefficientsMove = Moving && !Deferred;
    // Two frames per vector; an odd count's last pair is completed with a silent frame whose results
    // are dropped.
    const int pairs = (count + 1) / 2;
    const int samples = 2 * count;
    const V4 zero = Splat4(0.0);
    alignas(32) double x[2 * kMax], xd[2 * kMax];
    alignas(32) double inputPeak[kMax + 1], outputPeak[kMax + 1], reductionPeak[kMax + 1];

    // Input and detectors, both channels at once, a pair of frames per pass: the sanitised samples, their
    // peak and the detector input of both frames, then each frame's detector steps, whose chain of
    // dependent operations hides the pair's other work. Every input frame is read here, before any output
    // frame is written.
    for (int f = 0; f < count; ++f) x[2 * f] = in[0][f], x[2 * f + 1] = in[1][f];
    if (count & 1) x[samples] = x[samples + 1] = 0.0;
    alignas(32) double meanSquare[2 * kMax], peakHold[2 * kMax];
    {
        V2 lp = {state.channels[0].hpfLowpass, state.channels[1].hpfLowpass};
        V2 ms = {state.channels[0].meanSquare, state.channels[1].meanSquare};
        V2 ph = {state.channels[0].peakHold, state.channels[1].peakHold};
        const V2 e = Splat2(p.rms);
        const ControlSteps steps = p.steps;
        V4 lanes[ControlSteps::kVectors];
        M4 snapped = {};
        bool stepped[ControlSteps::kVectors] = {};
        if constexpr (Deferred)
            for (int j = 0; j < ControlSteps::kVectors; ++j) lanes[j] = p.lanes[j], stepped[j] = steps.AnyMoves(j);
        // The pair's input, then a frame's detector steps (and, deferred, the next frame's control steps).
        auto input = [&](int i) __attribute__((always_inline)) {
            const V4 raw = Load4(x + 4 * i);
            const V4 s = SanitiseSample(raw);
            Store4(x + 4 * i, s);
            Store4(xd + 4 * i, DetectorInput(s));
            const V4 a = Abs(s);
            const V4 peak = Max(Max(zero, Channel0(a)), Channel1(a));
            inputPeak[2 * i] = peak[0], inputPeak[2 * i + 1] = peak[2];
        };
        auto detect = [&](int f) __attribute__((always_inline)) {
            if constexpr (Deferred) {
                if (f + 1 < count) {
                    if (stepped[0]) StepVector<true, 0>(steps, lanes[0], snapped, p.controls, f + 1);
                    if (stepped[1]) StepVector<true, 1>(steps, lanes[1], snapped, p.controls, f + 1);
                    if (stepped[2]) StepVector<true, 2>(steps, lanes[2], snapped, p.controls, f + 1);
                    if (stepped[3]) StepVector<true, 3>(steps, lanes[3], snapped, p.controls, f + 1);
                }
            }
            const int pf = kCoefficientsMove ? f : 0;
            const V2 hp = Splat2(p.highPass[pf]);
            const V2 r = Splat2(p.release[pf]);
            const V2 xv = Load2(xd + 2 * f);
            lp = DetectorLowpass(lp, xv, hp);
            const V2 h = xv - lp;
            ms = RmsDetector(ms, h, e);
            ph = PeakDetector(ph, h, r);
            Store2(meanSquare + 2 * f, ms);
            Store2(peakHold + 2 * f, ph);
        };
        for (int i = 0; i < count / 2; ++i) {
            input(i);
            detect(2 * i);
            detect(2 * i + 1);
        }
        if (count & 1) {
            input(count / 2);
            detect(count - 1);
        }
        state.channels[0].hpfLowpass = lp[0], state.channels[1].hpfLowpass = lp[1];
        state.channels[0].meanSquare = ms[0], state.channels[1].meanSquare = ms[1];
        state.channels[0].peakHold = ph[0], state.channels[1].peakHold = ph[1];
        if constexpr (Deferred) p.FinishDeferred(state, count, lanes, snapped);
    }

    // Detector levels in dB.
    alignas(32) double rmsLevel[2 * kMax], peakLevel[2 * kMax];
    DetectorLevels<Kernel>(meanSquare, p.rmsBelowKnee, RmsLogArgument, 10.0, rmsLevel, samples);
    DetectorLevels<Kernel>(peakHold, p.peakBelowKnee, PeakLogArgument, 20.0, peakLevel, samples);
    if (count & 1) rmsLevel[samples] = rmsLevel[samples + 1] = peakLevel[samples] = peakLevel[samples + 1] = 0.0;

    // Static curve; each frame's reductions side by side as the followers take them: peak of channels 0
    // and 1, then RMS of channels 0 and 1.
    alignas(32) double reductions[4 * kMax];
    for (int i = 0; i < pairs; ++i) {
        const V4 T = PairOf<Moving>(p.threshold, 2 * i);
        const V4 S = PairOf<kCoefficientsMove>(p.slope, 2 * i);
        const V4 K = PairOf<Moving>(p.knee, 2 * i);
        const V4 peakReduction = StaticCurve(Load4(peakLevel + 4 * i) - T, S, K);
        const V4 rmsReduction = StaticCurve(Load4(rmsLevel + 4 * i) - T, S, K);
        Store4(reductions + 8 * i, __builtin_shuffle(peakReduction, rmsReduction, M4{0, 1, 4, 5}));
        Store4(reductions + 8 * i + 4, __builtin_shuffle(peakReduction, rmsReduction, M4{2, 3, 6, 7}));
    }

    // Envelopes: CLEAN and GLUE of both channels in one vector, stored as they are, the slow GLUE follower
    // in another.
    alignas(32) double envelopes[4 * kMax + 4], glueSlow[2 * kMax];
    {
        ChannelState& c0 = state.channels[0];
        ChannelState& c1 = state.channels[1];
        V4 y = {c0.envClean, c1.envClean, c0.envGlue, c1.envGlue};
        V2 slow = {c0.envGlueSlow, c1.envGlueSlow};
        for (int f = 0; f < count; ++f) {
            const int pf = kCoefficientsMove ? f : 0;
            const V4 ca = Splat4(p.attack[pf]), cr = Splat4(p.release[pf]);
            const V2 ca2 = Splat2(p.attack[pf]), cs2 = Splat2(p.slowRelease[pf]);
            y = FollowEnvelope(y, Load4(reductions + 4 * f), ca, cr);
            slow = FollowEnvelope(slow, Load2(reductions + 4 * f + 2), ca2, cs2);
            Store4(envelopes + 4 * f, y);
            Store2(glueSlow + 2 * f, slow);
        }
        c0.envClean = y[0], c1.envClean = y[1], c0.envGlue = y[2], c1.envGlue = y[3];
        c0.envGlueSlow = slow[0], c1.envGlueSlow = slow[1];
    }
    if (count & 1) {
        Store4(envelopes + 4 * count, zero);
        glueSlow[samples] = glueSlow[samples + 1] = 0.0;
    }

    // Mode blend, stereo link, the frame's gain reduction and the gains' exponents.
    alignas(32) double exponent[2 * kMax];
    for (int i = 0; i < pairs; ++i) {
        const V4 first = Load4(envelopes + 8 * i), second = Load4(envelopes + 8 * i + 4);
        const V4 cl = __builtin_shuffle(first, second, M4{0, 1, 4, 5});
        const V4 gl = __builtin_shuffle(first, second, M4{2, 3, 6, 7});
        const V4 reduction = BlendModes(cl, GlueReduction(gl, Load4(glueSlow + 4 * i)), PairOf<Moving>(p.mode, 2 * i));
        const V4 r0 = Channel0(reduction), r1 = Channel1(reduction);
        const V4 strongest = r1 > r0 ? r1 : r0;
        const V4 linked = LinkReduction(reduction, strongest, PairOf<Moving>(p.link, 2 * i));
        const V4 peak = Max(Max(zero, Channel0(linked)), Channel1(linked));
        reductionPeak[2 * i] = peak[0], reductionPeak[2 * i + 1] = peak[2];
        Store4(exponent + 4 * i, ReductionExponent(linked));
    }

    // Gains.
    alignas(32) double gain[2 * kMax];
    Powers<Kernel>(exponent, gain, samples);
    if (count & 1) gain[samples] = gain[samples + 1] = 1.0;

    // Wet samples, the dry and wet power sums (channel 0 first) and the level match's running power means
    // (dry, wet and gate side by side, stored apart), a pair of frames per pass: the means' chain of
    // dependent operations hides the pair's other work. The last quad of frames is completed with
    // closed-gate means.
    alignas(32) double wet[2 * kMax];
    alignas(32) double dryMean[kMax + 3], wetMean[kMax + 3], gateMean[kMax + 3];
    {
        // The three means side by side, the gate's twice.
        V4 m = {state.dryPower, state.wetPower, state.gatePower, state.gatePower};
        const V4 k = {p.slow, p.slow, p.gate, p.gate};
        for (int i = 0; i < pairs; ++i) {
            const V4 xv = Load4(x + 4 * i);
            const V4 w = xv * Load4(gain + 4 * i);
            Store4(wet + 4 * i, w);
            const V4 tx = PowerSumTerm(xv, 2), tw = PowerSumTerm(w, 2);
            const V4 dry = (zero + Channel0(tx)) + Channel1(tx);
            const V4 wt = (zero + Channel0(tw)) + Channel1(tw);
            m = TrackPowerMean(m, __builtin_shuffle(dry, wt, M4{0, 4, 0, 0}), k);
            dryMean[2 * i] = m[0], wetMean[2 * i] = m[1], gateMean[2 * i] = m[2];
            if (2 * i + 1 < count) {
                m = TrackPowerMean(m, __builtin_shuffle(dry, wt, M4{2, 6, 2, 2}), k);
                dryMean[2 * i + 1] = m[0], wetMean[2 * i + 1] = m[1], gateMean[2 * i + 1] = m[2];
            }
        }
        state.dryPower = m[0], state.wetPower = m[1], state.gatePower = m[2];
        for (int f = count; f < count + 3; ++f) dryMean[f] = wetMean[f] = 1.0, gateMean[f] = 0.0;
    }

    // Level match: correction targets, the correction and the level-match gain.
    double target[kMax];
    {
        alignas(32) double quotient[kMax + 3], ratio[kMax];
        for (int i = 0; i < count; i += 4) Store4(quotient + i, Load4(dryMean + i) / Load4(wetMean + i));
        // While the signal plays, every frame's gate is open and the logarithms are taken in place; the
        // means past the last frame are closed-gate ones.
        // A lane's mask is -1 where open, 0 where closed: the mask plus 1 counts the closed ones.
        M4 closedLanes = {};
        for (int i = 0; i < count; i += 4)
            closedLanes += (M4)LevelMatchGateOpen(Load4(dryMean + i), Load4(wetMean + i), Load4(gateMean + i)) + 1;
        const long long closed = (closedLanes[0] + closedLanes[1]) + (closedLanes[2] + closedLanes[3]);
        if (closed == (4 - count % 4) % 4) {
            Logarithms<Kernel>(quotient, count);
            for (int f = 0; f < count; ++f) target[f] = LevelMatchClamp(10 * quotient[f]);
        } else {
            int open[kMax];
            int openCount = 0;
            for (int f = 0; f < count; ++f) {
                target[f] = 0.0;
                open[openCount] = f;
                ratio[openCount] = quotient[f];
                openCount += LevelMatchGateOpen(dryMean[f], wetMean[f], gateMean[f]);
            }
            Logarithms<Kernel>(ratio, openCount);
            for (int j = 0; j < openCount; ++j) target[open[j]] = LevelMatchClamp(10 * ratio[j]);
        }
    }
    // The correction and the level-match exponents, then the gains and the output stage. While Level
    // Match is off in every frame, the gains are expected to be 1 (every exponent +-0, as it is while the
    // correction is finite): the output stage then runs in the correction's pass, whose chain of dependent
    // operations hides it, the exponents are taken four frames at a time after it, and the output stage
    // runs again with the gains if an exponent is not 0 after all.
    alignas(32) double gm[kMax + 3];
    alignas(32) double y[2 * kMax];
    double matchDb = state.matchDb;
    bool raised = false;
    const bool levelMatchOff = p.levelMatch[0] == 0.0 && !(Moving && p.Moves(Core::kCtlLevelMatch));
    if (levelMatchOff) {
        alignas(32) double correction[kMax + 3];
        const V4 one = Splat4(1.0);
        for (int i = 0; i < pairs; ++i) {
            correction[2 * i] = matchDb = TrackCorrection(matchDb, target[2 * i], p.slow);
            if (2 * i + 1 < count)
                correction[2 * i + 1] = matchDb = TrackCorrection(matchDb, target[2 * i + 1], p.slow);
            OutputPair<Moving, kCoefficientsMove>(p, x, wet, one, y, outputPeak, i);
        }
        for (int f = count; f < count + 3; ++f) correction[f] = 0.0;
        // A resting control has frame 0's value in every frame.
        const V4 levelMatch = Splat4(p.levelMatch[0]);
        M4 nonZero = {};
        for (int i = 0; i < count; i += 4) {
            const V4 exponent = LevelMatchExponent(Load4(correction + i), levelMatch);
            Store4(gm + i, exponent);
            nonZero |= exponent != zero;
        }
        raised = (nonZero[0] | nonZero[1] | nonZero[2] | nonZero[3]) != 0;
    } else {
        for (int f = 0; f < count; ++f) {
            matchDb = TrackCorrection(matchDb, target[f], p.slow);
            gm[f] = LevelMatchExponent(matchDb, p.levelMatch[Moving ? f : 0]);
            raised |= gm[f] != 0.0;
        }
    }
    state.matchDb = matchDb;
    if (!levelMatchOff || raised) {
        // With Level Match off every exponent is +-0, whose power is 1 exactly.
        if (!raised)
            for (int f = 0; f < count; ++f) gm[f] = 1.0;
        else
            Powers<Kernel>(gm, gm, count);
        if (count & 1) gm[count] = 1.0;
        for (int i = 0; i < pairs; ++i)
            OutputPair<Moving, kCoefficientsMove>(p, x, wet, V4{gm[2 * i], gm[2 * i], gm[2 * i + 1], gm[2 * i + 1]}, y,
                                                  outputPeak, i);
    }
    for (int f = 0; f < count; ++f) {
        out[0][f] = y[2 * f], out[1][f] = y[2 * f + 1];
        meters[f] = FrameMeters{inputPeak[f], outputPeak[f], reductionPeak[f]};
    }
}

void RunBaseline(CompressorCore::State& state, SpanPlan& p, const double* const* in, double* const* out, int count,
                 FrameMeters* meters) {
    if (p.deferred)
        StereoStages<true, false, true>(state, p, in, out, count, meters);
    else if (p.moving)
        StereoStages<true, false>(state, p, in, out, count, meters);
    else
        StereoStages<false, false>(state, p, in, out, count, meters);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void RunAvx2(CompressorCore::State& state, SpanPlan& p, const double* const* in,
                                             double* const* out, int count, FrameMeters* meters) {
    if (p.deferred)
        StereoStages<true, true, true>(state, p, in, out, count, meters);
    else if (p.moving)
        StereoStages<true, true>(state, p, in, out, count, meters);
    else
        StereoStages<false, true>(state, p, in, out, count, meters);
}
#else
void RunAvx2(CompressorCore::State& state, SpanPlan& p, const double* const* in, double* const* out, int count,
             FrameMeters* meters) {
    RunBaseline(state, p, in, out, count, meters);
}
#endif

}  // namespace

bool CompressorCore::Supports(EVectorPath path) {
    if (path == EVectorPath::Baseline) return true;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();  // a core may be built by a static constructor, before the CPU model is read
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

void RunStereoSpan(CompressorCore::State& state, SpanPlan& plan, const double* const* in, double* const* out, int count,
                   FrameMeters* meters, CompressorCore::EVectorPath path) {
    if (path == CompressorCore::EVectorPath::Avx2)
        RunAvx2(state, plan, in, out, count, meters);
    else
        RunBaseline(state, plan, in, out, count, meters);
}

}  // namespace orvane
