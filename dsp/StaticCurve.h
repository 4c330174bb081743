#pragma once
// Static compression curve: gain reduction in dB (a positive number) for an
// overshoot o = level - threshold, with a quadratic soft knee of width K
// centred on the threshold:
//   S * (o + K/2)^2 / (2K)   when K > 0 and -K/2 < o < K/2
//   0                        when o <= -K/2
//   max(S * o, 0)            otherwise
// with the slope S = 1 - 1/R.

#include <algorithm>

namespace orvane {

inline double CurveSlope(double ratio) {
    return 1 - 1 / ratio;
}

// Plain branches: the region an overshoot falls in changes only as fast as
// the detectors move, so they predict well, and above the knee the division
// stays off the signal's dependency chain (faster here than a branch-free
// select of both pieces).
inline double StaticCurve(double overshoot, double slope, double knee) {
    const double o = overshoot;
    const double S = slope;
    const double K = knee;
    if (K > 0 && -K / 2 < o && o < K / 2) return S * ((o + K / 2) * (o + K / 2)) / (2 * K);
    if (o <= -K / 2) return 0.0;
    return std::max(S * o, 0.0);
}

}  // namespace orvane
