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

// One smoothing step of every control slot at once: slot i in lane i % 4 of vector i / 4, lanes past
// the last slot at rest at 0. Active and Delta ramp linearly, all other slots smooth exponentially.
class ControlSteps {
public:
    static constexpr int kVectors = 4;
    static constexpr int kLanes = 4 * kVectors;

    ControlSteps(const CompressorCore::State& state, unsigned movingSlots)
        : coeff(Splat<V4>(state.smoothingCoeff)), ramp(Splat<V4>(state.rampStep)) {
        Load(state.target, target);
        // Masks built in registers: element stores read back as vectors would stall the loads.
        const M4 slots = {static_cast<long long>(movingSlots), static_cast<long long>(movingSlots),
                          static_cast<long long>(movingSlots), static_cast<long long>(movingSlots)};
        for (int j = 0; j < kVectors; ++j) {
            const M4 bits = M4{1, 2, 4, 8} << (4 * j);
            moves[j] = (M4)((slots & bits) != 0);
            anyMoves[j] = (movingSlots >> 4 * j & 15u) != 0;
        }
    }

    static void Load(const double* slots, V4 (&lanes)[kVectors]) {
        for (int j = 0; j < 3; ++j) std::memcpy(&lanes[j], slots + 4 * j, sizeof(V4));
        lanes[3] = V4{slots[12], 0, 0, 0};
    }

    static void Store(const V4 (&lanes)[kVectors], double* slots) {
        for (int j = 0; j < 3; ++j) std::memcpy(slots + 4 * j, &lanes[j], sizeof(V4));
        slots[12] = lanes[3][0];
    }

    // Whether a slot of vector j moves; a vector none of whose slots moves is a fixed point of its step.
    bool AnyMoves(int j) const { return anyMoves[j]; }

    // One step of vector J.
    template <int J>
    ORVANE_LANEWISE void Step(V4& lane) const {
        if constexpr (J == 2) {
            const V4 smoothed = SmoothExponential(lane, target[2], coeff);
            const V4 ramped = RampLinear(lane, target[2], ramp);
            lane = M4{0, 0, -1, 0} ? ramped : smoothed;
        } else if constexpr (J == 3) {
            lane = RampLinear(lane, target[3], ramp);
        } else {
            lane = SmoothExponential(lane, target[J], coeff);
        }
    }

    // The same step while no ramped slot moves and no moving slot snaps: a moving slot's target is
    // finite (a step towards any other leaves the slot as it is), so the step is then the bare
    // one-pole step, and the snap's test leaves the chain from frame to frame. A lane that would have
    // snapped is marked in snapped, and the steps from then on are not the smoothing's.
    template <int J>
    ORVANE_LANEWISE void StepUnsnapped(V4& lane, M4& snapped) const {
        const V4 moved = ExponentialStep(lane, target[J], coeff);
        snapped |= (M4)SnapsToTarget(moved, target[J]) & moves[J];
        lane = moves[J] ? moved : lane;
    }

private:
    static_assert(CompressorCore::kNumControls <= kLanes);
    // The ramped slots' lanes, as Step selects them.
    static_assert(CompressorCore::kCtlActive == 10 && CompressorCore::kCtlDelta == 12 &&
                  CompressorCore::kNumControls == 13);

    V4 target[kVectors];
    M4 moves[kVectors];
    V4 coeff, ramp;
    bool anyMoves[kVectors];
};

// Frame f of vector J: its step and its slots' values.
template <bool Unsnapped, int J>
ORVANE_LANEWISE void StepVector(const ControlSteps& s, V4& lane, M4& snapped, double (*controls)[kSpanPlanFrames],
                                int f) {
    if constexpr (Unsnapped)
        s.StepUnsnapped<J>(lane, snapped);
    else
        s.Step<J>(lane);
    for (int k = 0; k < 4 && 4 * J + k < CompressorCore::kNumControls; ++k) controls[4 * J + k][f] = lane[k];
}

// Frames 1..count-1 of every slot into controls[slot][frame]. Only the vectors with a moving slot are
// stepped; the others are fixed points, and their slots keep frame 0's values. Unsnapped: the steps
// of StepUnsnapped, and false if a moving slot snapped (controls and lanes are then not the
// smoothing's). Steps and lanes are copied in, so that they stay in registers while the frames are
// stored.
template <bool Unsnapped>
ORVANE_LANEWISE bool StepFrames(const ControlSteps& steps, V4 (&lanes)[ControlSteps::kVectors],
                                double (*controls)[kSpanPlanFrames], int count) {
    const ControlSteps s = steps;
    V4 v[ControlSteps::kVectors] = {lanes[0], lanes[1], lanes[2], lanes[3]};
    M4 snapped = {};
    const bool any0 = s.AnyMoves(0), any1 = s.AnyMoves(1), any2 = s.AnyMoves(2), any3 = s.AnyMoves(3);
    for (int f = 1; f < count; ++f) {
        if (any0) StepVector<Unsnapped, 0>(s, v[0], snapped, controls, f);
        if (any1) StepVector<Unsnapped, 1>(s, v[1], snapped, controls, f);
        if (any2) StepVector<Unsnapped, 2>(s, v[2], snapped, controls, f);
        if (any3) StepVector<Unsnapped, 3>(s, v[3], snapped, controls, f);
    }
    // Frame 0's values into the slots of the vectors left at rest, which the signal takes frame by frame
    // (the coefficients' controls are read only while they move), from frame 0 in whole vectors.
    constexpr unsigned kPerFrameSlots =
        ~(1u << CompressorCore::kCtlRatio | 1u << CompressorCore::kCtlAttack | 1u << CompressorCore::kCtlRelease |
          1u << CompressorCore::kCtlDetectorHpf | 1u << CompressorCore::kCtlOutput);
    const int filled = std::min((count + 3) & ~3, kSpanPlanFrames);
    for (int i = 0; i < CompressorCore::kNumControls; ++i)
        if (!s.AnyMoves(i / 4) && (kPerFrameSlots >> i & 1u) != 0)
            std::fill(controls[i], controls[i] + filled, controls[i][0]);
    for (int j = 0; j < ControlSteps::kVectors; ++j) lanes[j] = v[j];
    return (snapped[0] | snapped[1] | snapped[2] | snapped[3]) == 0;
}

// The frames by the unsnapped steps where they apply, else (or if a slot snapped) by the full steps.
ORVANE_LANEWISE void StepAllFrames(const ControlSteps& steps, V4 (&lanes)[ControlSteps::kVectors],
                                   double (*controls)[kSpanPlanFrames], int count, bool ramps) {
    if (!ramps) {
        V4 unsnapped[ControlSteps::kVectors] = {lanes[0], lanes[1], lanes[2], lanes[3]};
        if (StepFrames<true>(steps, unsnapped, controls, count)) {
            for (int j = 0; j < ControlSteps::kVectors; ++j) lanes[j] = unsnapped[j];
            return;
        }
    }
    StepFrames<false>(steps, lanes, controls, count);
}

// v where it is lower than lowest or not a number, else lowest; and the same for higher.
template <class T>
ORVANE_LANEWISE T LowerOrNan(T v, Like<T> lowest) {
    return (v < lowest) | (v != v) ? v : lowest;
}
template <class T>
ORVANE_LANEWISE T HigherOrNan(T v, Like<T> highest) {
    return (v > highest) | (v != v) ? v : highest;
}

ORVANE_LANEWISE V4 Load4(const double* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The lowest knee edge and the largest magnitude (|threshold| + |knee|) of frames 0..count-1, four
// frames side by side. A value that is not a number stays one; which of two equal zeros or of two NaNs
// is kept does not change the bounds drawn from them.
ORVANE_LANEWISE void KneeExtremes(const double* threshold, const double* knee, int count, double& edgeDb,
                                  double& magnitudeDb) {
    auto edgeOf = [](auto t, auto k) { return t - k / 2; };
    auto magnitudeOf = [](auto t, auto k) { return Abs(t) + Abs(k); };
    double edge = edgeOf(threshold[0], knee[0]);
    double magnitude = magnitudeOf(threshold[0], knee[0]);
    int f = 1;
    if (count >= 5) {
        V4 edges = Splat<V4>(edge), magnitudes = Splat<V4>(magnitude);
        for (; f + 4 <= count; f += 4) {
            const V4 t = Load4(threshold + f), k = Load4(knee + f);
            edges = LowerOrNan(edgeOf(t, k), edges);
            magnitudes = HigherOrNan(magnitudeOf(t, k), magnitudes);
        }
        for (int j = 0; j < 4; ++j) {
            edge = LowerOrNan(edges[j], edge);
            magnitude = HigherOrNan(magnitudes[j], magnitude);
        }
    }
    for (; f < count; ++f) {
        edge = LowerOrNan(edgeOf(threshold[f], knee[f]), edge);
        magnitude = HigherOrNan(magnitudeOf(threshold[f], knee[f]), magnitude);
    }
    edgeDb = edge;
    magnitudeDb = magnitude;
}

// Frames 1..count-1 of a moving span: the smoothing steps, then the last frame's coefficients through
// the cache (which keeps them for the next span), the other frames' coefficients at once and, if the
// threshold or the knee move, their extremes.
ORVANE_LANEWISE void MovingFrames(SpanPlan& plan, CompressorCore::State& state, CoefficientCache& coefficients,
                                  int count, bool kernels, double& edgeDb, double& magnitudeDb) {
    const ControlSteps steps(state, plan.movingSlots);
    V4 lanes[ControlSteps::kVectors];
    ControlSteps::Load(state.smoothed, lanes);
    constexpr unsigned kRampSlots = 1u << CompressorCore::kCtlActive | 1u << CompressorCore::kCtlDelta;
    StepAllFrames(steps, lanes, plan.controls, count, (plan.movingSlots & kRampSlots) != 0);
    ControlSteps::Store(lanes, state.smoothed);
    plan.TakeCoefficients(state, coefficients, count - 1);
    plan.RunCoefficients(state.sampleRate, 0, count - 1, kernels);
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
    this->movingSlots = movingSlots;
    moving = movingSlots != 0;
    TakeControls(state, 0);
    // Frame 0's knee edge and magnitude; all frames' extremes if threshold or knee move.
    double edgeDb = threshold[0] - knee[0] / 2;
    double magnitudeDb = std::fabs(threshold[0]) + std::fabs(knee[0]);
    // A single frame (frame-by-frame processing) needs nothing beyond frame 0.
    if (moving && count > 1) {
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
    } else {
        // Bounds that hold for every frame of the span: those of its lowest knee edge, with the margin
        // of its largest magnitudes. A value that is not a number stays one and gives no bound.
        CoefficientCache::KneeBounds(edgeDb, magnitudeDb, peakBelowKnee, rmsBelowKnee);
    }
    rms = coefficients.rms;
    slow = coefficients.slow;
    gate = coefficients.gate;
}

}  // namespace orvane
