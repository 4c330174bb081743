#pragma once
// Static compression curve: gain reduction in dB (a positive number) for an
// overshoot o = level - threshold, with a quadratic soft knee of width K
// centred on the threshold:
//   S * (o + K/2)^2 / (2K)   when K > 0 and -K/2 < o < K/2
//   0                        when o <= -K/2
//   max(S * o, 0)            otherwise
// with the slope S = 1 - 1/R.

#include "dsp/Lanewise.h"

#include <type_traits>

namespace orvane {

inline double CurveSlope(double ratio) {
    return 1 - 1 / ratio;
}

// The three pieces are selected, lane by lane for vectors.
template <class T>
ORVANE_LANEWISE T StaticCurve(T overshoot, Like<T> slope, Like<T> knee) {
    const T o = overshoot;
    const T S = slope;
    const T K = knee;
    const T zero = Splat<T>(0.0);
    const T halfKnee = K / 2.0;
    const T negHalfKnee = -K / 2.0;
    const T t = o + halfKnee;
    const T inKneePiece = S * (t * t) / (2.0 * K);
    const T above = Max(S * o, zero);
    const T belowOrAbove = o <= negHalfKnee ? zero : above;
    if constexpr (std::is_same_v<T, double>)
        return (K > 0 && negHalfKnee < o && o < halfKnee) ? inKneePiece : belowOrAbove;
    else
        return ((K > zero) & (negHalfKnee < o) & (o < halfKnee)) ? inKneePiece : belowOrAbove;
}

}  // namespace orvane
