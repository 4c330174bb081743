#include "dsp/SpanPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The smoothing steps of a moving span are written once with the compiler's generic vector types and
// compiled twice, for the baseline instruction set and for AVX2, as the stereo stages are.

namespace orvane {
namespace {

// Frames 1..count-1 of a moving span: the smoothing steps, then the moving coefficients of every frame
// at once, the last frame's through the cache (which keeps them for the next span), and, if the
// threshold or the knee move, their extremes.
ORVANE_LANEWISE void MovingFrames(SpanPlan& plan, CompressorCore::State& state, CoefficientCache& coefficients,
                                  int count, bool kernels, double& edgeDb, double& magnitudeDb) {
    const ControlSteps steps(state, plan.movingSlots);
    V4 lanes[ControlSteps::kVectors];
    ControlSteps::Load(state.smoothed, lanes);
    constexpr unsigned kRampSlots = 1u << CompressorCore::kCtlActive | 1u << CompressorCore::kCtlDelta;
    StepAllFrames(steps, lanes, plan.controls, count, (plan.movingSlots & kRampSlots) != 0);
    ControlSteps::Store(lanes, state.smoothed);
    plan.RunCoefficients(state.sampleRate, 0, count, kernels);
    plan.SeedCache(state, coefficients, count - 1);
    plan.TakeCoefficients(state, coefficients, count - 1);
    plan.KeepRestingCoefficients(count - 1, count);
    if (plan.Moves(CompressorCore::kCtlThreshold) || plan.Moves(CompressorCore::kCtlKnee))
        KneeExtremes(plan.threshold, plan.knee, count, edgeDb, magnitudeDb);
}

void MovingFramesBaseline(SpanPlan& plan, CompressorCore::State& state, CoefficientCache& coefficients, int count,
                          double& edgeDb, double& magnitudeDb) {
    MovingFrames(plan, state, coefficients, count, false, edgeDb, magnitudeDb);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void MovingFramesAvx2(SpanPlan& plan, CompressorCore::State& state,
                                                      CoefficientCache& coefficients, int count, double& edgeDb,
                                                      double& magnitudeDb) {
    MovingFrames(plan, state, coefficients, count, true, edgeDb, magnitudeDb);
}
#else
void MovingFramesAvx2(SpanPlan& plan, CompressorCore::State& state, CoefficientCache& coefficients, int count,
                      double& edgeDb, double& magnitudeDb) {
    MovingFrames(plan, state, coefficients, count, true, edgeDb, magnitudeDb);
}
#endif

}  // namespace

void SpanPlan::Plan(CompressorCore::State& state, CoefficientCache& coefficients, int count, bool kernels,
                    bool stereoSpan) {
    // Frame 0's step of every slot tells which slots move.
    movingSlots = 0;
    double* sm = state.smoothed;
    const double* target = state.target;
    const double coeff = state.smoothingCoeff, ramp = state.rampStep;
    double stepped0[CompressorCore::kNumControls];
    for (int i = 0; i < CompressorCore::kCtlActive; ++i) stepped0[i] = SmoothExponential(sm[i], target[i], coeff);
    stepped0[CompressorCore::kCtlLevelMatch] =
        SmoothExponential(sm[CompressorCore::kCtlLevelMatch], target[CompressorCore::kCtlLevelMatch], coeff);
    stepped0[CompressorCore::kCtlActive] =
        RampLinear(sm[CompressorCore::kCtlActive], target[CompressorCore::kCtlActive], ramp);
    stepped0[CompressorCore::kCtlDelta] =
        RampLinear(sm[CompressorCore::kCtlDelta], target[CompressorCore::kCtlDelta], ramp);
    for (int i = 0; i < CompressorCore::kNumControls; ++i) {
        const bool moves = CoefficientCache::Bits(stepped0[i]) != CoefficientCache::Bits(sm[i]);
        movingSlots |= static_cast<unsigned>(moves) << i;
        sm[i] = stepped0[i];
    }
    moving = movingSlots != 0;
    TakeControls(state, 0);
    // Frame 0's knee edge and magnitude; all frames' extremes if threshold or knee move.
    double edgeDb = threshold[0] - knee[0] / 2;
    double magnitudeDb = std::fabs(threshold[0]) + std::fabs(knee[0]);
    constexpr unsigned kSignalSlots = 1u << CompressorCore::kCtlThreshold | 1u << CompressorCore::kCtlKnee |
                                      1u << CompressorCore::kCtlMode | 1u << CompressorCore::kCtlStereoLink |
                                      1u << CompressorCore::kCtlMix | 1u << CompressorCore::kCtlLevelMatch;
    deferred = moving && count > 1 && stereoSpan && (movingSlots & ~kSignalSlots) == 0;
    if (deferred) {
        steps = ControlSteps(state, movingSlots);
        ControlSteps::Load(state.smoothed, lanes);
    }
    // A single frame (frame-by-frame processing) needs nothing beyond frame 0.
    if (moving && count > 1 && !deferred) {
        if (kernels)
            MovingFramesAvx2(*this, state, coefficients, count, edgeDb, magnitudeDb);
        else
            MovingFramesBaseline(*this, state, coefficients, count, edgeDb, magnitudeDb);
        // An odd count's last pair of frames is completed with a copy of the last frame.
        if ((count & 1) != 0 && count < kSpanPlanFrames) CopyFrame(count - 1, count);
    } else {
        TakeCoefficients(state, coefficients, 0);
    }
    constexpr unsigned kKneeSlots = 1u << CompressorCore::kCtlThreshold | 1u << CompressorCore::kCtlKnee;
    if ((movingSlots & kKneeSlots) == 0) {
        coefficients.UpdateKneeBounds(state.smoothed[CompressorCore::kCtlThreshold],
                                      state.smoothed[CompressorCore::kCtlKnee]);
        peakBelowKnee = coefficients.peakBelowKnee;
        rmsBelowKnee = coefficients.rmsBelowKnee;
    } else if (!deferred) {
        // Bounds that hold for every frame of the span: those of its lowest knee edge, with the margin
        // of its largest magnitudes. A value that is not a number stays one and gives no bound.
        CoefficientCache::KneeBounds(edgeDb, magnitudeDb, peakBelowKnee, rmsBelowKnee);
    }
    rms = coefficients.rms;
    slow = coefficients.slow;
    gate = coefficients.gate;
}

}  // namespace orvane
