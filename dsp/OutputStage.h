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
inline double OutputSample(double x, double w, double gm, double go, double M, double D, double A) {
    double y;
    if (A == 0) {
        y = x;
    } else {
        const double mixed = x + M * (gm * w - x);
        const double processed = go * mixed;
        const double deltaSignal = x - w;
        const double auditioned = processed + D * (deltaSignal - processed);
        y = x + A * (auditioned - x);
    }
    return FiniteOrZero(y);
}

}  // namespace orvane
