#pragma once
// The plan of a span of frames: control smoothing and coefficients (the first stages of each frame, before the signal).

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/CoefficientCache.h"
#include "dsp/CompressorCore.h"
#include "dsp/ControlSteps.h"
#include "dsp/Exponentials.h"
#include "dsp/KneeExtremes.h"
#include "dsp/Lanewise.h"

namespace orvane {

constexpr int kSpanPlanFrames = CompressorCore::kMaxSpan;

// What the frames of a span take from their smoothed controls: coefficients and control values. The
// targets, the sample rate and the smoothing factors are constant within a span, and a smoothing step
// is a function of the slot's value alone, so a slot that one step leaves bit-identical is a fixed
// point for the rest of the span. If every slot is, the span is settled: frame 0's values serve every
// frame (moving is false) and nothing is recomputed. Otherwise only the moving slots are stepped,
// frame by frame, and only the coefficients whose inputs changed are recomputed.
struct SpanPlan {
    using Core = CompressorCore;

    SpanPlan() = default;
    // The named columns point into the plan itself.
    SpanPlan(const SpanPlan&) = delete;
    SpanPlan& operator=(const SpanPlan&) = delete;

    bool moving;
    unsigned movingSlots;  // bit i: slot i moves within the span
    // Detector values whose levels are certainly at or below every frame's knee (CoefficientCache), 0 for none.
    double peakBelowKnee, rmsBelowKnee;
    double rms, slow, gate;  // depend on the sample rate alone
    double highPass[kSpanPlanFrames], release[kSpanPlanFrames], attack[kSpanPlanFrames], slowRelease[kSpanPlanFrames];
    double slope[kSpanPlanFrames], outputGain[kSpanPlanFrames];
    // Every slot's smoothed value, frame by frame: one block, so that a smoothing step stores all slots
    // of a frame from one base address.
    double controls[Core::kNumControls][kSpanPlanFrames];
    // The control values that the signal takes as they are.
    double* const threshold = controls[Core::kCtlThreshold];
    double* const knee = controls[Core::kCtlKnee];
    double* const mode = controls[Core::kCtlMode];
    double* const link = controls[Core::kCtlStereoLink];
    double* const levelMatch = controls[Core::kCtlLevelMatch];
    double* const mix = controls[Core::kCtlMix];
    double* const delta = controls[Core::kCtlDelta];
    double* const active = controls[Core::kCtlActive];

    // Deferred: only the controls that the signal takes as they are move (the coefficients rest), and
    // their frames 1..count-1 are left to the stereo span, which steps them frame by frame in its
    // detector pass (they are first needed after it): the steps' latency then hides behind the
    // detectors'. steps and lanes are those of frame 0.
    bool deferred;
    ControlSteps steps;
    V4 lanes[ControlSteps::kVectors];

    bool Moves(int slot) const { return (movingSlots >> slot & 1u) != 0; }

    // The end of a deferred span's steps, which left the lanes of its last frame in last: the full steps
    // again if a slot snapped, the resting slots' values, the last frame's values into the state, and
    // the knee bounds if threshold or knee moved.
    ORVANE_LANEWISE void FinishDeferred(CompressorCore::State& state, int count, V4 (&last)[ControlSteps::kVectors],
                                        M4 snapped) {
        if ((snapped[0] | snapped[1] | snapped[2] | snapped[3]) != 0) {
            for (int j = 0; j < ControlSteps::kVectors; ++j) last[j] = lanes[j];
            StepFrames<false>(steps, last, controls, count);
        } else {
            FillRestingSlots(steps, controls, count);
        }
        ControlSteps::Store(last, state.smoothed);
        if ((count & 1) != 0 && count < kSpanPlanFrames)
            for (double* a : controls) a[count] = a[count - 1];
        if (Moves(Core::kCtlThreshold) || Moves(Core::kCtlKnee)) {
            double edgeDb, magnitudeDb;
            KneeExtremes(threshold, knee, count, edgeDb, magnitudeDb);
            CoefficientCache::KneeBounds(edgeDb, magnitudeDb, peakBelowKnee, rmsBelowKnee);
        }
    }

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

    // Frame f's control values.
    void TakeControls(const CompressorCore::State& state, int f) {
        for (int i = 0; i < Core::kNumControls; ++i) controls[i][f] = state.smoothed[i];
    }

    // The coefficients of frames first..first+n-1 whose controls move, from their controls' values: each
    // takes its exponentials for the whole run at once. Always inlined, so that the loops take the
    // instruction set of the caller.
    ORVANE_LANEWISE void RunCoefficients(double fs, int first, int n, bool kernels) {
        const int end = first + n;
        const double* releaseMs = controls[Core::kCtlRelease];
        const double* ratio = controls[Core::kCtlRatio];
        const double* outputDb = controls[Core::kCtlOutput];
        if (Moves(Core::kCtlDetectorHpf))
            RunExponentials<HighPassExponent>(fs, controls[Core::kCtlDetectorHpf], highPass, first, n, kernels);
        if (Moves(Core::kCtlRelease)) {
            RunExponentials<ReleaseExponent>(fs, releaseMs, release, first, n, kernels);
            RunExponentials<SlowReleaseExponent>(fs, releaseMs, slowRelease, first, n, kernels);
        }
        if (Moves(Core::kCtlAttack))
            RunExponentials<AttackExponent>(fs, controls[Core::kCtlAttack], attack, first, n, kernels);
        if (Moves(Core::kCtlRatio))
            for (int f = first; f < end; ++f) slope[f] = CurveSlope(ratio[f]);
        if (Moves(Core::kCtlOutput)) {
            if (kernels) {
                double exponent[kSpanPlanFrames];
                for (int f = first; f < end; ++f) exponent[f] = OutputGainExponent(outputDb[f]);
                PowersOfTen(exponent + first, outputGain + first, n);
            } else {
                for (int f = first; f < end; ++f) outputGain[f] = OutputGain(outputDb[f]);
            }
        }
    }

    // The cache takes the coefficients of frame f whose controls move: those RunCoefficients gave, the
    // formulas' own bits for the controls' values. Its Update then recomputes none of them.
    void SeedCache(const CompressorCore::State& state, CoefficientCache& k, int f) const {
        if (!k.valid || CoefficientCache::Bits(state.sampleRate) != k.fsBits) return;
        auto seed = [&](int slot, uint64_t& bits) {
            if (!Moves(slot)) return false;
            bits = CoefficientCache::Bits(controls[slot][f]);
            return true;
        };
        if (seed(Core::kCtlDetectorHpf, k.highPassHzBits)) k.highPass = highPass[f];
        if (seed(Core::kCtlRelease, k.releaseMsBits)) k.release = release[f], k.slowRelease = slowRelease[f];
        if (seed(Core::kCtlAttack, k.attackMsBits)) k.attack = attack[f];
        if (seed(Core::kCtlRatio, k.ratioBits)) k.slope = slope[f];
        if (seed(Core::kCtlOutput, k.outputDbBits)) k.outputGain = outputGain[f];
    }

    // The coefficients of frames 0..count-1 whose controls rest: those of frame last (a control at rest
    // has the same bits in every frame).
    ORVANE_LANEWISE void KeepRestingCoefficients(int last, int count) {
        auto keep = [last, count](double* a) { FillFrames(a, a[last], count); };
        if (!Moves(Core::kCtlDetectorHpf)) keep(highPass);
        if (!Moves(Core::kCtlRelease)) keep(release), keep(slowRelease);
        if (!Moves(Core::kCtlAttack)) keep(attack);
        if (!Moves(Core::kCtlRatio)) keep(slope);
        if (!Moves(Core::kCtlOutput)) keep(outputGain);
    }

    // out[f] = e^ExponentOf(fs, value[f]) over frames first..first+n-1.
    template <double (*ExponentOf)(double, double)>
    ORVANE_LANEWISE static void RunExponentials(double fs, const double* value, double* out, int first, int n,
                                                bool kernels) {
        const int end = first + n;
        double exponent[kSpanPlanFrames];
        for (int f = first; f < end; ++f) exponent[f] = ExponentOf(fs, value[f]);
        if (kernels)
            Exponentials(exponent + first, out + first, n);
        else
            for (int f = first; f < end; ++f) out[f] = Exponential(exponent[f]);
    }

    void CopyFrame(int from, int to) {
        for (double* a : {highPass, release, attack, slowRelease, slope, outputGain}) a[to] = a[from];
        for (double* a : controls) a[to] = a[from];
    }

    // Control smoothing and coefficients of count (1..kMax) frames; kernels: through the four-lane
    // kernels (the same bits as the scalar calls). stereoSpan: the span runs through the stereo span,
    // which can take the deferred steps.
    void Plan(CompressorCore::State& state, CoefficientCache& coefficients, int count, bool kernels, bool stereoSpan);
};

}  // namespace orvane
