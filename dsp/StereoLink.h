#pragma once
// Stereo link and gain: the channels' reductions pulled towards the
// strongest one, then turned into linear gains.

#include <cmath>

#include "dsp/Exponentials.h"
#include "dsp/Lanewise.h"

namespace orvane {

// Strongest reduction of the frame; with one channel, channel 0's.
inline double StrongestReduction(const double* reduction, int numChannels) {
    return (numChannels == 2 && reduction[1] > reduction[0]) ? reduction[1] : reduction[0];
}

// Linked reduction: link 0 keeps the channel's own, link 1 takes the strongest.
template <class T>
ORVANE_LANEWISE T LinkReduction(T reduction, Like<T> strongest, Like<T> link) {
    return reduction + (strongest - reduction) * link;
}

// Linear gain for a reduction in dB: 10^(-G/20), 10 to this power.
template <class T>
ORVANE_LANEWISE T ReductionExponent(T reductionDb) {
    return -reductionDb / 20.0;
}

inline double ReductionToGain(double reductionDb) {
    return PowerOfTen(ReductionExponent(reductionDb));
}

}  // namespace orvane
