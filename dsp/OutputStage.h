#pragma once
// Output stage: parallel mix, output gain, delta audition and the Active
// (bypass) crossfade, per channel.

#include <cmath>

#include "dsp/Exponentials.h"
#include "dsp/FiniteValue.h"

namespace orvane {

// The output gain is 10 to this power.
inline double OutputGainExponent(double outputDb) {
    return outputDb / 20.0;
}

inline double OutputGain(double outputDb) {
    return PowerOfTen(OutputGainExponent(outputDb));
}

// x: sanitised dry sample, w: wet sample, gm: level-match gain, go: output
// gain, M: mix, D: delta, A: active. Active exactly 0 passes x unchanged; a
// non-finite result is written as 0.
template <class T>
ORVANE_LANEWISE T OutputSample(T x, Like<T> w, Like<T> gm, Like<T> go, Like<T> M, Like<T> D, Like<T> A) {
    const T mixed = x + M * (gm * w - x);
    const T processed = go * mixed;
    const T deltaSignal = x - w;
    const T auditioned = processed + D * (deltaSignal - processed);
    const T y = A == Splat<T>(0.0) ? x : x + A * (auditioned - x);
    return FiniteOrZero(y);
}

}  // namespace orvane
