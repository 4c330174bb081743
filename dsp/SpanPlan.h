#pragma once
// The plan of a span of frames: control smoothing and coefficients (the first stages of each frame, before the signal).

#include <algorithm>
#include <cmath>

#include "dsp/CoefficientCache.h"
#include "dsp/CompressorCore.h"
#include "dsp/Exponentials.h"

namespace orvane {

constexpr int kSpanPlanFrames = CompressorCore::kMaxSpan;

// What the frames of a span take from their smoothed controls: coefficients and control values. The
// targets, the sample rate and the smoothing factors are constant within a span, and a smoothing step
// is a function of the slot's value alone, so a slot that one step leaves bit-identical is a fixed
// point for the rest of the span. If every slot is, the span is settled: frame 0's values serve every
// frame (moving is false) and nothing is recomputed. Otherwise only the moving slots are stepped,
// frame by frame, and only the coefficients whose inputs changed are recomputed.
struct SpanPlan {
    bool moving;
    // Detector values whose levels are certainly at or below every frame's knee (CoefficientCache), 0 for none.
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
    void Plan(CompressorCore::State& state, CoefficientCache& coefficients, int count, bool kernels);
};

}  // namespace orvane
