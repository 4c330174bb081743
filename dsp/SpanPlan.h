#pragma once
// The plan of a span of frames: control smoothing and coefficients (the first stages of each frame, before the signal).

#include <algorithm>
#include <bit>
#include <cmath>

#include "dsp/CoefficientCache.h"
#include "dsp/CompressorCore.h"
#include "dsp/ControlSmoothing.h"
#include "dsp/Exponentials.h"

namespace orvane {

constexpr int kSpanPlanFrames = CompressorCore::kMaxSpan;

// One smoothing step of one control slot: Active and Delta ramp linearly, all other slots smooth
// exponentially.
inline double StepControl(const CompressorCore::State& state, int slot, double value) {
    if (slot == CompressorCore::kCtlActive || slot == CompressorCore::kCtlDelta)
        return RampLinear(value, state.target[slot], state.rampStep);
    return SmoothExponential(value, state.target[slot], state.smoothingCoeff);
}

inline bool SameBits(double a, double b) {
    return CoefficientCache::Bits(a) == CoefficientCache::Bits(b);
}

// What the frames of a span take from their smoothed controls: coefficients and control values. The
// targets, the sample rate and the smoothing factors are constant within a span, and a smoothing step
// is a function of the slot's value alone, so a slot that one step leaves bit-identical is a fixed
// point for the rest of the span. If every slot is, the span is settled: frame 0's values serve every
// frame (moving is false) and nothing is recomputed. Otherwise only the moving slots are stepped,
// frame by frame, and only the coefficients whose inputs changed are recomputed.
struct SpanPlan {
    bool moving;
    // CoefficientCache::peakBelowKnee and rmsBelowKnee while threshold and knee rest, else 0.
    double peakBelowKnee, rmsBelowKnee;
    double rms, slow, gate;  // depend on the sample rate alone
    double highPass[kSpanPlanFrames], release[kSpanPlanFrames], attack[kSpanPlanFrames], slowRelease[kSpanPlanFrames];
    double threshold[kSpanPlanFrames], slope[kSpanPlanFrames], knee[kSpanPlanFrames], mode[kSpanPlanFrames],
        link[kSpanPlanFrames], outputGain[kSpanPlanFrames];
    double levelMatch[kSpanPlanFrames], mix[kSpanPlanFrames], delta[kSpanPlanFrames], active[kSpanPlanFrames];

    // Frame f's coefficients through the cache, which then holds them.
    void TakeCoefficients(const CompressorCore::State& state, CoefficientCache& k, int f) {
        const double* sm = state.smoothed;
        k.Update(state.sampleRate, sm[CompressorCore::kCtlDetectorHpf], sm[CompressorCore::kCtlRelease],
                 sm[CompressorCore::kCtlAttack], sm[CompressorCore::kCtlRatio], sm[CompressorCore::kCtlOutput]);
        highPass[f] = k.highPass;
        release[f] = k.release;
        attack[f] = k.attack;
        slowRelease[f] = k.slowRelease;
        slope[f] = k.slope;
        outputGain[f] = k.outputGain;
    }

    // Frame f's control values that the signal takes as they are.
    void TakeControls(const CompressorCore::State& state, int f) {
        const double* sm = state.smoothed;
        threshold[f] = sm[CompressorCore::kCtlThreshold];
        knee[f] = sm[CompressorCore::kCtlKnee];
        mode[f] = sm[CompressorCore::kCtlMode];
        link[f] = sm[CompressorCore::kCtlStereoLink];
        levelMatch[f] = sm[CompressorCore::kCtlLevelMatch];
        mix[f] = sm[CompressorCore::kCtlMix];
        delta[f] = sm[CompressorCore::kCtlDelta];
        active[f] = sm[CompressorCore::kCtlActive];
    }

    // The coefficients of frames first..first+n-1 from their controls' values (inputs[slot][f]): those
    // whose controls move take their exponentials for the whole run at once, the others keep frame 0's.
    void RunCoefficients(double fs, unsigned movingSlots, const double (*inputs)[kSpanPlanFrames], int first, int n,
                         bool kernels) {
        auto moves = [movingSlots](int slot) { return (movingSlots >> slot & 1u) != 0; };
        const int end = first + n;
        // out[f] = e^exponentOf(fs, value[f]) over the run.
        auto exponentials = [&](double (*exponentOf)(double, double), const double* value, double* out) {
            double exponent[kSpanPlanFrames];
            for (int f = first; f < end; ++f) exponent[f] = exponentOf(fs, value[f]);
            if (kernels)
                Exponentials(exponent + first, out + first, n);
            else
                for (int f = first; f < end; ++f) out[f] = Exponential(exponent[f]);
        };
        auto keep = [first, end](double* a) { std::fill(a + first, a + end, a[0]); };
        const double* releaseMs = inputs[CompressorCore::kCtlRelease];
        const double* ratio = inputs[CompressorCore::kCtlRatio];
        const double* outputDb = inputs[CompressorCore::kCtlOutput];
        if (moves(CompressorCore::kCtlDetectorHpf))
            exponentials(HighPassExponent, inputs[CompressorCore::kCtlDetectorHpf], highPass);
        else
            keep(highPass);
        if (moves(CompressorCore::kCtlRelease)) {
            exponentials(ReleaseExponent, releaseMs, release);
            exponentials(SlowReleaseExponent, releaseMs, slowRelease);
        } else {
            keep(release);
            keep(slowRelease);
        }
        if (moves(CompressorCore::kCtlAttack))
            exponentials(AttackExponent, inputs[CompressorCore::kCtlAttack], attack);
        else
            keep(attack);
        if (moves(CompressorCore::kCtlRatio)) {
            for (int f = first; f < end; ++f) slope[f] = CurveSlope(ratio[f]);
        } else {
            keep(slope);
        }
        if (moves(CompressorCore::kCtlOutput)) {
            if (kernels) {
                double exponent[kSpanPlanFrames];
                for (int f = first; f < end; ++f) exponent[f] = OutputGainExponent(outputDb[f]);
                PowersOfTen(exponent + first, outputGain + first, n);
            } else {
                for (int f = first; f < end; ++f) outputGain[f] = OutputGain(outputDb[f]);
            }
        } else {
            keep(outputGain);
        }
    }

    void CopyFrame(int from, int to) {
        for (double* a : {highPass, release, attack, slowRelease, threshold, slope, knee, mode, link, outputGain,
                          levelMatch, mix, delta, active})
            a[to] = a[from];
    }

    // Control smoothing and coefficients of count (1..kMax) frames; kernels: through the four-lane
    // kernels (the same bits as the scalar calls).
    void Plan(CompressorCore::State& state, CoefficientCache& coefficients, int count, bool kernels) {
        // Frame 0's step of every slot tells which slots move.
        unsigned movingSlots = 0;
        double* sm = state.smoothed;
        const double* target = state.target;
        const double coeff = state.smoothingCoeff, ramp = state.rampStep;
        double stepped[CompressorCore::kNumControls];
        for (int i = 0; i < CompressorCore::kCtlActive; ++i) stepped[i] = SmoothExponential(sm[i], target[i], coeff);
        stepped[CompressorCore::kCtlLevelMatch] =
            SmoothExponential(sm[CompressorCore::kCtlLevelMatch], target[CompressorCore::kCtlLevelMatch], coeff);
        stepped[CompressorCore::kCtlActive] =
            RampLinear(sm[CompressorCore::kCtlActive], target[CompressorCore::kCtlActive], ramp);
        stepped[CompressorCore::kCtlDelta] =
            RampLinear(sm[CompressorCore::kCtlDelta], target[CompressorCore::kCtlDelta], ramp);
        for (int i = 0; i < CompressorCore::kNumControls; ++i) {
            movingSlots |= static_cast<unsigned>(!SameBits(stepped[i], sm[i])) << i;
            sm[i] = stepped[i];
        }
        moving = movingSlots != 0;
        TakeCoefficients(state, coefficients, 0);
        TakeControls(state, 0);
        if (moving) {
            double inputs[CompressorCore::kNumControls][kSpanPlanFrames];
            for (int f = 1; f < count; ++f) {
                for (unsigned m = movingSlots; m != 0; m &= m - 1) {
                    const int i = std::countr_zero(m);
                    inputs[i][f] = state.smoothed[i] = StepControl(state, i, state.smoothed[i]);
                }
                TakeControls(state, f);
            }
            // Frames 1 to count - 2 at once; the last one through the cache, which keeps it for the next span.
            if (count > 2) RunCoefficients(state.sampleRate, movingSlots, inputs, 1, count - 2, kernels);
            if (count > 1) TakeCoefficients(state, coefficients, count - 1);
            // An odd count's last pair of frames is completed with a copy of the last frame.
            if ((count & 1) != 0 && count < kSpanPlanFrames) CopyFrame(count - 1, count);
        }
        constexpr unsigned kKneeSlots = 1u << CompressorCore::kCtlThreshold | 1u << CompressorCore::kCtlKnee;
        if ((movingSlots & kKneeSlots) == 0) {
            coefficients.UpdateKneeBounds(state.smoothed[CompressorCore::kCtlThreshold],
                                          state.smoothed[CompressorCore::kCtlKnee]);
            peakBelowKnee = coefficients.peakBelowKnee;
            rmsBelowKnee = coefficients.rmsBelowKnee;
        } else {
            peakBelowKnee = rmsBelowKnee = 0.0;
        }
        rms = coefficients.rms;
        slow = coefficients.slow;
        gate = coefficients.gate;
    }
};

}  // namespace orvane
