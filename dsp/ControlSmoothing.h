#pragma once
// Control smoothing: how the core's smoothed controls follow their targets,
// one step per sample frame. Written without branches on the values, once for
// a double and for vectors of controls side by side; the results are the same
// as the plain if/else form, bit for bit.

#include "dsp/FiniteValue.h"
#include "dsp/Lanewise.h"

namespace orvane {

// Closer than this a control is on its target: an exponential never arrives by
// itself, and a control at rest lets a span of frames reuse its coefficients.
constexpr double kSnapDistance = 1e-10;

// The one-pole step itself, before the snap.
template <class T>
ORVANE_LANEWISE T ExponentialStep(T smoothed, Like<T> target, Like<T> smoothingCoeff) {
    return smoothed + (target - smoothed) * smoothingCoeff;
}

// Whether a step that moved to this value snaps to its target.
template <class T>
ORVANE_LANEWISE auto SnapsToTarget(T moved, Like<T> target) {
    return Abs(moved - target) < Splat<T>(kSnapDistance);
}

// Exponential (one-pole) smoothing of a continuous control: smoothed +=
// (target - smoothed) * smoothingCoeff; a value that lands within kSnapDistance
// of its target snaps to it exactly. A target that is not finite leaves the smoothed
// value unchanged.
template <class T>
ORVANE_LANEWISE T SmoothExponential(T smoothed, Like<T> target, Like<T> smoothingCoeff) {
    const T moved = ExponentialStep(smoothed, target, smoothingCoeff);
    const T snapped = SnapsToTarget(moved, target) ? target : moved;
    return IsFiniteValue(target) ? snapped : smoothed;
}

// Linear ramp: the smoothed value moves towards the target by (target -
// smoothed) clamped to -rampStep .. +rampStep and so ends on the target
// exactly. A difference that is not a number (a NaN target) leaves the
// smoothed value unchanged.
template <class T>
ORVANE_LANEWISE T RampLinear(T smoothed, Like<T> target, Like<T> rampStep) {
    T step = target - smoothed;
    step = step < -rampStep ? -rampStep : step;
    step = step > rampStep ? rampStep : step;
    return step == step ? smoothed + step : smoothed;
}

}  // namespace orvane
