#pragma once
// The smoothing steps of a moving span's controls, all slots side by side: slot i in lane i % 4 of
// vector i / 4. Written with the compiler's generic vector types and always inlined, so that they
// take the instruction set of the pass they run in.

#include <algorithm>
#include <cstring>

#include "dsp/CompressorCore.h"
#include "dsp/ControlSmoothing.h"
#include "dsp/Lanewise.h"

namespace orvane {

// One smoothing step of every control slot at once: slot i in lane i % 4 of vector i / 4, lanes past
// the last slot at rest at 0. Active and Delta ramp linearly, all other slots smooth exponentially.
class ControlSteps {
public:
    static constexpr int kVectors = 4;
    static constexpr int kLanes = 4 * kVectors;

    ControlSteps() = default;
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

    V4 target[kVectors] = {};
    M4 moves[kVectors] = {};
    V4 coeff = {}, ramp = {};
    bool anyMoves[kVectors] = {};
};

// Frame f of vector J: its step and its slots' values.
template <bool Unsnapped, int J>
ORVANE_LANEWISE void StepVector(const ControlSteps& s, V4& lane, M4& snapped,
                                double (*controls)[CompressorCore::kMaxSpan], int f) {
    if constexpr (Unsnapped)
        s.StepUnsnapped<J>(lane, snapped);
    else
        s.Step<J>(lane);
    for (int k = 0; k < 4 && 4 * J + k < CompressorCore::kNumControls; ++k) controls[4 * J + k][f] = lane[k];
}

// Frames 0..count-1 of a plan's column (and up to fifteen after them, within the column) to one value,
// sixteen at a time.
ORVANE_LANEWISE void FillFrames(double* column, double value, int count) {
    static_assert(CompressorCore::kMaxSpan % 16 == 0);
    const V4 v = Splat<V4>(value);
    for (int f = 0; f < count; f += 16)
        for (int j = 0; j < 16; j += 4) std::memcpy(column + f + j, &v, sizeof v);
}

// Frame 0's values into the slots of the vectors left at rest, which the signal takes frame by frame
// (the coefficients' controls are read only while they move), from frame 0 in whole vectors.
ORVANE_LANEWISE void FillRestingSlots(const ControlSteps& s, double (*controls)[CompressorCore::kMaxSpan], int count) {
    constexpr unsigned kPerFrameSlots =
        ~(1u << CompressorCore::kCtlRatio | 1u << CompressorCore::kCtlAttack | 1u << CompressorCore::kCtlRelease |
          1u << CompressorCore::kCtlDetectorHpf | 1u << CompressorCore::kCtlOutput);
    for (int i = 0; i < CompressorCore::kNumControls; ++i)
        if (!s.AnyMoves(i / 4) && (kPerFrameSlots >> i & 1u) != 0) FillFrames(controls[i], controls[i][0], count);
}

// Frames 1..count-1 of every slot into controls[slot][frame]. Only the vectors with a moving slot are
// stepped; the others are fixed points, and their slots keep frame 0's values. Unsnapped: the steps
// of StepUnsnapped, and false if a moving slot snapped (controls and lanes are then not the
// smoothing's). Steps and lanes are copied in, so that they stay in registers while the frames are
// stored.
template <bool Unsnapped>
ORVANE_LANEWISE bool StepFrames(const ControlSteps& steps, V4 (&lanes)[ControlSteps::kVectors],
                                double (*controls)[CompressorCore::kMaxSpan], int count) {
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
    FillRestingSlots(s, controls, count);
    for (int j = 0; j < ControlSteps::kVectors; ++j) lanes[j] = v[j];
    return (snapped[0] | snapped[1] | snapped[2] | snapped[3]) == 0;
}

// The frames by the unsnapped steps where they apply, else (or if a slot snapped) by the full steps.
ORVANE_LANEWISE void StepAllFrames(const ControlSteps& steps, V4 (&lanes)[ControlSteps::kVectors],
                                   double (*controls)[CompressorCore::kMaxSpan], int count, bool ramps) {
    if (!ramps) {
        V4 unsnapped[ControlSteps::kVectors] = {lanes[0], lanes[1], lanes[2], lanes[3]};
        if (StepFrames<true>(steps, unsnapped, controls, count)) {
            for (int j = 0; j < ControlSteps::kVectors; ++j) lanes[j] = unsnapped[j];
            return;
        }
    }
    StepFrames<false>(steps, lanes, controls, count);
}

}  // namespace orvane
