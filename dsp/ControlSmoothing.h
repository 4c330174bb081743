#pragma once
// Control smoothing: how the core's smoothed controls follow their targets,
// one step per sample frame. Written without branches on the values, so the
// thirteen slots cost a handful of vector operations; the results are the
// same as the plain if/else form, bit for bit.

#include <cmath>

#include "dsp/FiniteValue.h"

namespace orvane {

// Closer than this a control is on its target: an exponential never arrives by
// itself, and a control at rest lets a span of frames reuse its coefficients.
constexpr double kSnapDistance = 1e-10;

// Exponential (one-pole) smoothing of a continuous control: smoothed +=
// (target - smoothed) * smoothingCoeff; a value that lands within kSnapDistance
// of its target snaps to it exactly. A target that is not finite leaves the smoothed
// value unchanged.
inline double SmoothExponential(double smoothed, double target, double smoothingCoeff)
{
  const double moved = smoothed + (target - smoothed) * smoothingCoeff;
  const double snapped = std::fabs(moved - target) < kSnapDistance ? target : moved;
  return IsFiniteValue(target) ? snapped : smoothed;
}

// Linear ramp: the smoothed value moves towards the target by (target -
// smoothed) clamped to -rampStep .. +rampStep and so ends on the target
// exactly. A difference that is not a number (a NaN target) leaves the
// smoothed value unchanged.
inline double RampLinear(double smoothed, double target, double rampStep)
{
  double step = target - smoothed;
  step = step < -rampStep ? -rampStep : step;
  step = step > rampStep ? rampStep : step;
  return step == step ? smoothed + step : smoothed;
}

}  // namespace orvane
