#include "dsp/SpanPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/ControlSmoothing.h"
#include "dsp/Lanewise.h"

// The smoothing steps of a moving span are written once with the compiler's generic vector types and
// compiled twice, for the baseline instruction set and for AVX2, as the stereo stages are.

namespace orvane {
namespace {

// One smoothing step of every control slot at once: slot i in lane i of four vectors, lanes past the
// last slot at rest at 0. Active and Delta ramp linearly, all other slots smooth exponentially.
class ControlSteps {
public:
    static constexpr int kVectors = 4;
    static constexpr int kLanes = 4 * kVectors;

    explicit ControlSteps(const CompressorCore::State& state)
        : coeff(Splat<V4>(state.smoothingCoeff)), ramp(Splat<V4>(state.rampStep)) {
        Load(state.target, target);
    }

    static void Load(const double* slots, V4 (&lanes)[kVectors]) {
        double padded[kLanes] = {};
        std::copy(slots, slots + CompressorCore::kNumControls, padded);
        std::memcpy(lanes, padded, sizeof padded);
    }

    static void Store(const V4 (&lanes)[kVectors], double* slots) {
        double padded[kLanes];
        std::memcpy(padded, lanes, sizeof padded);
        std::copy(padded, padded + CompressorCore::kNumControls, slots);
    }

    ORVANE_LANEWISE void Step(V4 (&lanes)[kVectors]) const {
        lanes[0] = SmoothExponential(lanes[0], target[0], coeff);
        lanes[1] = SmoothExponential(lanes[1], target[1], coeff);
        const V4 smoothed = SmoothExponential(lanes[2], target[2], coeff);
        const V4 ramped = RampLinear(lanes[2], target[2], ramp);
        lanes[2] = M4{0, 0, -1, 0} ? ramped : smoothed;
        lanes[3] = RampLinear(lanes[3], target[3], ramp);
    }

private:
    static_assert(CompressorCore::kNumControls <= kLanes);
    // The ramped slots' lanes, as Step selects them.
    static_assert(CompressorCore::kCtlActive == 10 && CompressorCore::kCtlDelta == 12 &&
                  CompressorCore::kNumControls == 13);

    V4 target[kVectors];
    V4 coeff, ramp;
};

// Frames 1..count-1 of every slot: slot i of frame f in lane i % 4 of stepped[f][i / 4]. Steps and
// lanes are copied in, so that they stay in registers while the frames are stored.
ORVANE_LANEWISE void StepFrames(const ControlSteps& steps, V4 (&lanes)[ControlSteps::kVectors],
                                V4 (*stepped)[ControlSteps::kVectors], int count) {
    const ControlSteps s = steps;
    V4 v[ControlSteps::kVectors] = {lanes[0], lanes[1], lanes[2], lanes[3]};
    for (int f = 1; f < count; ++f) {
        s.Step(v);
        for (int j = 0; j < ControlSteps::kVectors; ++j) stepped[f][j] = v[j];
    }
    for (int j = 0; j < ControlSteps::kVectors; ++j) lanes[j] = v[j];
}

void StepFramesBaseline(const ControlSteps& steps, V4 (&lanes)[ControlSteps::kVectors],
                        V4 (*stepped)[ControlSteps::kVectors], int count) {
    StepFrames(steps, lanes, stepped, count);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void StepFramesAvx2(const ControlSteps& steps, V4 (&lanes)[ControlSteps::kVectors],
                                                    V4 (*stepped)[ControlSteps::kVectors], int count) {
    StepFrames(steps, lanes, stepped, count);
}
#else
void StepFramesAvx2(const ControlSteps& steps, V4 (&lanes)[ControlSteps::kVectors],
                    V4 (*stepped)[ControlSteps::kVectors], int count) {
    StepFrames(steps, lanes, stepped, count);
}
#endif

}  // namespace

void SpanPlan::Plan(CompressorCore::State& state, CoefficientCache& coefficients, int count, bool kernels) {
    // Frame 0's step of every slot tells which slots move.
    unsigned movingSlots = 0;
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
    TakeCoefficients(state, coefficients, 0);
    TakeControls(state, 0);
    // A single frame (frame-by-frame processing) needs nothing beyond frame 0.
    if (moving && count > 1) {
        // Every slot is stepped (a resting slot is a fixed point of its step), frame after frame,
        // then the moving ones are gathered into the plan's columns.
        const ControlSteps steps(state);
        V4 lanes[ControlSteps::kVectors];
        ControlSteps::Load(state.smoothed, lanes);
        V4 stepped[kSpanPlanFrames][ControlSteps::kVectors];
        if (kernels)
            StepFramesAvx2(steps, lanes, stepped, count);
        else
            StepFramesBaseline(steps, lanes, stepped, count);
        ControlSteps::Store(lanes, state.smoothed);
        double inputs[CompressorCore::kNumControls][kSpanPlanFrames];
        double* columns[CompressorCore::kNumControls];
        for (int i = 0; i < CompressorCore::kNumControls; ++i) columns[i] = inputs[i];
        // Controls that the signal takes as they are.
        columns[CompressorCore::kCtlThreshold] = threshold;
        columns[CompressorCore::kCtlKnee] = knee;
        columns[CompressorCore::kCtlMode] = mode;
        columns[CompressorCore::kCtlStereoLink] = link;
        columns[CompressorCore::kCtlLevelMatch] = levelMatch;
        columns[CompressorCore::kCtlMix] = mix;
        columns[CompressorCore::kCtlDelta] = delta;
        columns[CompressorCore::kCtlActive] = active;
        for (int i = 0; i < CompressorCore::kNumControls; ++i) {
            double* column = columns[i];
            if ((movingSlots >> i & 1u) != 0)
                for (int f = 1; f < count; ++f) column[f] = stepped[f][i / 4][i % 4];
            else if (column != inputs[i])
                std::fill(column + 1, column + count, column[0]);
        }
        // Frames 1 to count - 2 at once; the last one through the cache, which keeps it for the next span.
        if (count > 2) RunCoefficients(state.sampleRate, movingSlots, inputs, 1, count - 2, kernels);
        TakeCoefficients(state, coefficients, count - 1);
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
        // Bounds that hold for every frame of the span: those of its lowest knee edge, with the margin
        // of its largest magnitudes. A value that is not a number stays one and gives no bound.
        double edgeDb = threshold[0] - knee[0] / 2;
        double magnitudeDb = std::fabs(threshold[0]) + std::fabs(knee[0]);
        for (int f = 1; f < count; ++f) {
            const double e = threshold[f] - knee[f] / 2;
            const double m = std::fabs(threshold[f]) + std::fabs(knee[f]);
            edgeDb = e < edgeDb || e != e ? e : edgeDb;
            magnitudeDb = m > magnitudeDb || m != m ? m : magnitudeDb;
        }
        CoefficientCache::KneeBounds(edgeDb, magnitudeDb, peakBelowKnee, rmsBelowKnee);
    }
    rms = coefficients.rms;
    slow = coefficients.slow;
    gate = coefficients.gate;
}

}  // namespace orvane
