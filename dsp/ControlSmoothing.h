#pragma once
// Control smoothing: how the core's smoothed controls follow their targets,
// one step per sample frame. Written without branches on the values, so the
// thirteen slots cost a handful of vector operations; the results are the
// same as the plain if/else form, bit for bit.

#include <cmath>

#include "dsp/FiniteValue.h"

namespace orvane {

// Exponential (one-pole) smoothing of a continuous control: smoothed +=
// (target - smoothed) * smoothingCoeff; a value that lands within 1e-10 of its
// target snaps to it exactly. A target that is not finite leaves the smoothed
// value unchanged.
inline double SmoothExponential(double smoothed, double target, double smoothingCoeff)
{
  const double moved = smoothed + (target - smoothed) * smoothingCoeff;
  const double snapped = std::fabs(moved - target) < 1e-10 ? target : moved;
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
