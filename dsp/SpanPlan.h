#pragma once
// The plan of a span of frames: control smoothing and coefficients (steps 2 and 3 of each frame).

#include <bit>

#include "dsp/CoefficientCache.h"
#include "dsp/CompressorCore.h"
#include "dsp/ControlSmoothing.h"

namespace orvane {

constexpr int kSpanPlanFrames = CompressorCore::kMaxSpan;

// One smoothing step of one control slot: Active and Delta ramp linearly, all other slots smooth
// exponentially.
inline double StepControl(const CompressorCore& core, int slot, double value) {
    if (slot == CompressorCore::kCtlActive || slot == CompressorCore::kCtlDelta)
        return RampLinear(value, core.target[slot], core.rampStep);
    return SmoothExponential(value, core.target[slot], core.smoothingCoeff);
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

    void Take(CompressorCore& core, int f) {
        const double* sm = core.smoothed;
        CoefficientCache& k = core.coefficients;
        k.Update(core.sampleRate, sm[CompressorCore::kCtlDetectorHpf], sm[CompressorCore::kCtlRelease],
                 sm[CompressorCore::kCtlAttack], sm[CompressorCore::kCtlRatio], sm[CompressorCore::kCtlOutput]);
        highPass[f] = k.highPass;
        release[f] = k.release;
        attack[f] = k.attack;
        slowRelease[f] = k.slowRelease;
        slope[f] = k.slope;
        outputGain[f] = k.outputGain;
        threshold[f] = sm[CompressorCore::kCtlThreshold];
        knee[f] = sm[CompressorCore::kCtlKnee];
        mode[f] = sm[CompressorCore::kCtlMode];
        link[f] = sm[CompressorCore::kCtlStereoLink];
        levelMatch[f] = sm[CompressorCore::kCtlLevelMatch];
        mix[f] = sm[CompressorCore::kCtlMix];
        delta[f] = sm[CompressorCore::kCtlDelta];
        active[f] = sm[CompressorCore::kCtlActive];
    }

    void CopyFrame(int from, int to) {
        for (double* a : {highPass, release, attack, slowRelease, threshold, slope, knee, mode, link, outputGain,
                          levelMatch, mix, delta, active})
            a[to] = a[from];
    }

    // Control smoothing and coefficients of count (1..kMax) frames (steps 2 and 3 of each frame).
    void Plan(CompressorCore& core, int count) {
        // Frame 0's step of every slot tells which slots move.
        unsigned movingSlots = 0;
        double* sm = core.smoothed;
        const double* target = core.target;
        const double coeff = core.smoothingCoeff, ramp = core.rampStep;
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
        Take(core, 0);
        if (moving) {
            for (int f = 1; f < count; ++f) {
                for (unsigned m = movingSlots; m != 0; m &= m - 1) {
                    const int i = std::countr_zero(m);
                    core.smoothed[i] = StepControl(core, i, core.smoothed[i]);
                }
                Take(core, f);
            }
            // An odd count's last pair of frames is completed with a copy of the last frame.
            if ((count & 1) != 0 && count < kSpanPlanFrames) CopyFrame(count - 1, count);
        }
        constexpr unsigned kKneeSlots = 1u << CompressorCore::kCtlThreshold | 1u << CompressorCore::kCtlKnee;
        if ((movingSlots & kKneeSlots) == 0) {
            core.coefficients.UpdateKneeBounds(core.smoothed[CompressorCore::kCtlThreshold],
                                               core.smoothed[CompressorCore::kCtlKnee]);
            peakBelowKnee = core.coefficients.peakBelowKnee;
            rmsBelowKnee = core.coefficients.rmsBelowKnee;
        } else {
            peakBelowKnee = rmsBelowKnee = 0.0;
        }
        rms = core.coefficients.rms;
        slow = core.coefficients.slow;
        gate = core.coefficients.gate;
    }
};

}  // namespace orvane
